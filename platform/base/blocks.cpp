#include "platform/base/blocks.h"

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
// Larger ones go to the heap each time. Under the address sanitizer a kept block is poisoned
// until it is taken again, so that a use after it was freed is still caught; all but the link,
// which the leak checker follows from the lists to every kept block.
constexpr std::size_t kClassBytes = 16;
constexpr std::size_t kClasses = 256; // up to 4 KiB
struct FreeBlock {
    FreeBlock* next;
};
thread_local FreeBlock* freeBlocks[kClasses] = {};

// At least one class's bytes: a block holds the link to the next one.
std::size_t sizeClass(std::size_t size) {
    return size == 0 ? 1 : (size + kClassBytes - 1) / kClassBytes;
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
    return ::operator new(c* kClassBytes);
}

void giveBlock(void* block, std::size_t size) noexcept {
    const std::size_t c = sizeClass(size);
    if (c >= kClasses) {
        ::operator delete(block);
        return;
    }
    auto* b = static_cast<FreeBlock*>(block);
    b->next = freeBlocks[c];
    freeBlocks[c] = b;
    ENG_POISON(b + 1, c * kClassBytes - sizeof(FreeBlock));
}

} // namespace eng
