#include "platform/base/blocks.h"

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
// Larger ones go to the heap each time.
constexpr std::size_t kClassBytes = 16;
constexpr std::size_t kClasses = 256; // up to 4 KiB
struct FreeBlock {
    FreeBlock* next;
};
thread_local FreeBlock* freeBlocks[kClasses] = {};

std::size_t sizeClass(std::size_t size) {
    return (size + kClassBytes - 1) / kClassBytes;
}

} // namespace

void* takeBlock(std::size_t size) {
    const std::size_t c = sizeClass(size);
    if (!kKeepBlocks || c >= kClasses) return ::operator new(size);
    if (FreeBlock* b = freeBlocks[c]) {
        freeBlocks[c] = b->next;
        return b;
    }
    return ::operator new(c* kClassBytes);
}

void giveBlock(void* block, std::size_t size) noexcept {
    const std::size_t c = sizeClass(size);
    if (!kKeepBlocks || c >= kClasses) {
        ::operator delete(block);
        return;
    }
    auto* b = static_cast<FreeBlock*>(block);
    b->next = freeBlocks[c];
    freeBlocks[c] = b;
}

} // namespace eng
