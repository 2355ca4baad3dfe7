#pragma once
// Small blocks of memory kept for reuse. What the world makes and frees by the thousand (objects,
// their parts and behaviours, the lists they hold, routines' frames) takes a block that an
// earlier one of its size gave back instead of going to the heap each time: a blast's flames
// come and go in a few frames. Blocks stay with the thread that freed them and never go back to
// the heap; under the address sanitizer a kept block cannot be read or written until it is taken
// again.
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace eng {

void* takeBlock(std::size_t size);
void giveBlock(void* block, std::size_t size) noexcept;

// A class's own `new` and `delete` from the blocks. A class with a virtual destructor frees the
// size of what was made, so one pair in a base serves every class derived from it.
#define ENG_MADE_FROM_BLOCKS                                                                       \
    static void* operator new(std::size_t size) {                                                  \
        return ::eng::takeBlock(size);                                                             \
    }                                                                                              \
    static void operator delete(void* p, std::size_t size) noexcept {                              \
        ::eng::giveBlock(p, size);                                                                 \
    }

// The same for the lists an object holds.
template <typename T> struct BlockAllocator {
    using value_type = T;
    BlockAllocator() = default;
    template <typename U> BlockAllocator(const BlockAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(takeBlock(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { giveBlock(p, n * sizeof(T)); }
    template <typename U> bool operator==(const BlockAllocator<U>&) const noexcept { return true; }
};

template <typename T> using BlockVector = std::vector<T, BlockAllocator<T>>;

} // namespace eng
