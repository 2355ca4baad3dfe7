#include "platform/base/blocks.h"

#include <algorithm>

#if defined(__SANITIZE_ADDRESS__)
#define ENG_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENG_ASAN 1
#endif
#endif

#ifdef ENG_ASAN
#include <sanitizer/asan_interface.h>
#define ENG_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define ENG_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define ENG_POISON(p, n) ((void)(p), (void)(n))
#define ENG_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace eng {

namespace {

// Blocks are kept by size class (multiples of 16 bytes); a freed block holds the next free one.
// Larger ones go to the heap each time. A class without a free block is given one cut from a
// large piece of memory, so that a size first met in play (a kind of routine a frog starts ten
// seconds in) takes no allocation either: only a new piece is allocated, once every 64 KiB.
// Under the address sanitizer what is not in use (kept blocks, the rest of the piece) is
// poisoned, so that a use after a free is still caught; all but a kept block's link, which the
// leak checker follows from the lists to every kept block.
constexpr std::size_t kClassBytes = 16;
constexpr std::size_t kClasses = 256; // up to 4 KiB
constexpr std::size_t kPieceBytes = 64 * 1024;
struct FreeBlock {
    FreeBlock* next;
};
thread_local FreeBlock* freeBlocks[kClasses] = {};
// What is left of the piece blocks are cut from.
thread_local char* pieceLeft = nullptr;
thread_local std::size_t pieceBytesLeft = 0;

// At least one class's bytes: a block holds the link to the next one.
std::size_t sizeClass(std::size_t size) {
    return size == 0 ? 1 : (size + kClassBytes - 1) / kClassBytes;
}

void keep(void* block, std::size_t c) {
    auto* b = static_cast<FreeBlock*>(block);
    ENG_UNPOISON(b, sizeof(FreeBlock));
    b->next = freeBlocks[c];
    freeBlocks[c] = b;
    ENG_POISON(b + 1, c * kClassBytes - sizeof(FreeBlock));
}

void* cutBlock(std::size_t bytes) {
    if (pieceBytesLeft < bytes) {
        // The rest of the old piece is kept as free blocks, of the largest class it holds at a
        // time, so that nothing is lost.
        while (pieceBytesLeft >= kClassBytes) {
            const std::size_t c = std::min(pieceBytesLeft / kClassBytes, kClasses - 1);
            keep(pieceLeft, c);
            pieceLeft += c * kClassBytes;
            pieceBytesLeft -= c * kClassBytes;
        }
        pieceLeft = static_cast<char*>(::operator new(kPieceBytes));
        pieceBytesLeft = kPieceBytes;
        ENG_POISON(pieceLeft, kPieceBytes);
    }
    void* block = pieceLeft;
    ENG_UNPOISON(block, bytes);
    pieceLeft += bytes;
    pieceBytesLeft -= bytes;
    return block;
}

} // namespace

void* takeBlock(std::size_t size) {
    const std::size_t c = sizeClass(size);
    if (c >= kClasses) return ::operator new(size);
    if (FreeBlock* b = freeBlocks[c]) {
        ENG_UNPOISON(b + 1, c * kClassBytes - sizeof(FreeBlock));
        freeBlocks[c] = b->next;
        return b;
    }
    return cutBlock(c * kClassBytes);
}

void giveBlock(void* block, std::size_t size) noexcept {
    const std::size_t c = sizeClass(size);
    if (c >= kClasses) {
        ::operator delete(block);
        return;
    }
    keep(block, c);
}

} // namespace eng
