#include "platform/base/blocks.h"

#include <algorithm>

namespace eng {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeepBlocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kKeepBlocks = false;
#else
constexpr bool kKeepBlocks = true;
#endif
#else
constexpr bool kKeepBlocks = true;
#endif

// Blocks are kept by size class (multiples of 16 bytes); a freed block holds the next free one.
// Larger ones go to the heap each time. A class without a free block is given one cut from a
// large piece of memory, so that a size first met in play (a kind of routine a frog starts ten
// seconds in) takes no allocation either: only a new piece is allocated, once every 64 KiB.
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

std::size_t sizeClass(std::size_t size) {
    return (size + kClassBytes - 1) / kClassBytes;
}

void keep(void* block, std::size_t c) {
    auto* b = static_cast<FreeBlock*>(block);
    b->next = freeBlocks[c];
    freeBlocks[c] = b;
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
    }
    void* block = pieceLeft;
    pieceLeft += bytes;
    pieceBytesLeft -= bytes;
    return block;
}

} // namespace

void* takeBlock(std::size_t size) {
    const std::size_t c = sizeClass(size);
    if (!kKeepBlocks || c >= kClasses) return ::operator new(size);
    if (FreeBlock* b = freeBlocks[c]) {
        freeBlocks[c] = b->next;
        return b;
    }
    return cutBlock(c * kClassBytes);
}

void giveBlock(void* block, std::size_t size) noexcept {
    const std::size_t c = sizeClass(size);
    if (!kKeepBlocks || c >= kClasses) {
        ::operator delete(block);
        return;
    }
    keep(block, c);
}

} // namespace eng
