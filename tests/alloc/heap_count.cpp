// Every heap allocation of the process is counted, so a test or a benchmark can report its own.
#include "alloc/heap_count.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include <malloc.h>

namespace {
// Routes the replaced global operator new and delete through two helpers that keep process-wide
// totals around malloc and free. Two totals only grow, so a caller subtracts an earlier reading;
// the third also falls on release.
std::atomic<uint64_t> gAllocations{0};
std::atomic<uint64_t> gAllocatedBytes{0};
std::atomic<uint64_t> gBytesInUse{0};

void* counted(std::size_t size) {
    // Counted before malloc runs, so a failed request counts too.
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    gAllocatedBytes.fetch_add(size, std::memory_order_relaxed);
    // malloc(0) may return null, which would pass for failure here, so a zero-size request takes
    // one byte.
    if (void* p = std::malloc(size ? size : 1)) {
        // The usable size, not the requested one, because release can ask for it again from the
        // pointer alone and subtract the same amount.
        gBytesInUse.fetch_add(malloc_usable_size(p), std::memory_order_relaxed);
        return p;
    }
    throw std::bad_alloc();
}

void release(void* p) noexcept {
    if (!p) return;
    // Must come before free, after which the block can't be measured.
    gBytesInUse.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
    std::free(p);
}
} // namespace

uint64_t heapAllocationsSoFar() {
    return gAllocations.load(std::memory_order_relaxed);
}

uint64_t heapBytesSoFar() {
    return gAllocatedBytes.load(std::memory_order_relaxed);
}

uint64_t heapBytesInUse() {
    return gBytesInUse.load(std::memory_order_relaxed);
}

void* operator new(std::size_t size) {
    return counted(size);
}
void* operator new[](std::size_t size) {
    return counted(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // An exception leaving a noexcept function would end the process, so bad_alloc becomes null.
    try {
        return counted(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return counted(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    release(p);
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
// The size passed is ignored: it may be smaller than the usable size that was added.
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    release(p);
}
