#include "platform/core/routine.h"

#include "platform/core/world.h"

namespace eng {

namespace {

// Blocks are kept by size class (multiples of 64 bytes); a freed block holds the next free one.
constexpr std::size_t kClassBytes = 64;
constexpr std::size_t kClasses = 64; // up to 4 KiB; larger frames go to the heap each time
struct FreeBlock {
    FreeBlock* next;
};
FreeBlock* freeBlocks[kClasses] = {};

std::size_t sizeClass(std::size_t size) {
    return (size + kClassBytes - 1) / kClassBytes;
}

} // namespace

void* takeRoutineMemory(std::size_t size) {
    const std::size_t c = sizeClass(size);
    if (c >= kClasses) return ::operator new(size);
    if (FreeBlock* b = freeBlocks[c]) {
        freeBlocks[c] = b->next;
        return b;
    }
    return ::operator new(c* kClassBytes);
}

void giveRoutineMemory(void* block, std::size_t size) noexcept {
    const std::size_t c = sizeClass(size);
    if (c >= kClasses) {
        ::operator delete(block);
        return;
    }
    auto* b = static_cast<FreeBlock*>(block);
    b->next = freeBlocks[c];
    freeBlocks[c] = b;
}

std::coroutine_handle<>
Routine::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    if (p.parent) {
        // Back to the routine that awaited this one.
        if (p.state) p.state->current = p.parent;
        return p.parent;
    }
    if (p.state) p.state->done = true;
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
    promise_type& child = handle_.promise();
    child.parent = parent;
    child.state = parent.promise().state;
    if (child.state) child.state->current = handle_;
    return handle_;
}

void Wait::await_suspend(Routine::Handle h) const noexcept {
    RoutineState* s = h.promise().state;
    if (!s) return;
    s->current = h;
    s->wakeAt = s->world->time() + seconds;
}

} // namespace eng
