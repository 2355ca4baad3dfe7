#include "platform/core/routine.h"

#include <algorithm>

#include "platform/core/world.h"

namespace eng {

namespace {

// Blocks are kept by size class (multiples of 64 bytes); a freed block holds the next free one.
// A class without a free block is given one cut from a large piece of memory, so that a kind of
// routine first started in play (a frog turning into a bomb ten seconds in) takes no allocation
// either: only a new piece is allocated, once every 64 KiB of routines.
constexpr std::size_t kClassBytes = 64;
constexpr std::size_t kClasses = 64; // up to 4 KiB; larger frames go to the heap each time
constexpr std::size_t kPieceBytes = 64 * 1024;
struct FreeBlock {
    FreeBlock* next;
};
FreeBlock* freeBlocks[kClasses] = {};
// What is left of the piece blocks are cut from.
char* pieceLeft = nullptr;
std::size_t pieceBytesLeft = 0;

std::size_t sizeClass(std::size_t size) {
    return (size + kClassBytes - 1) / kClassBytes;
}

void* cutBlock(std::size_t bytes) {
    if (pieceBytesLeft < bytes) {
        // The rest of the old piece goes to the free lists, a block of the largest class it holds
        // at a time, so that nothing is lost.
        while (pieceBytesLeft >= kClassBytes) {
            const std::size_t c = std::min(pieceBytesLeft / kClassBytes, kClasses - 1);
            auto* b = reinterpret_cast<FreeBlock*>(pieceLeft);
            b->next = freeBlocks[c];
            freeBlocks[c] = b;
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

void* takeRoutineMemory(std::size_t size) {
    const std::size_t c = sizeClass(size);
    if (c >= kClasses) return ::operator new(size);
    if (FreeBlock* b = freeBlocks[c]) {
        freeBlocks[c] = b->next;
        return b;
    }
    return cutBlock(c * kClassBytes);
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
