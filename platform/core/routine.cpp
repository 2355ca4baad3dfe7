/*
 * Hands control from a routine to the one it awaits and back, keeping `current` in their shared
 * record on the innermost, where a wait also sets the wake time.
 */
#include "platform/core/routine.h"

#include "platform/core/world.h"

namespace eng {

std::coroutine_handle<>
Routine::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    if (p.parent) {
        // Back to the routine that awaited this one.
        if (p.state) p.state->current = p.parent;
        return p.parent;
    }
    // Only a routine with no parent marks the record done; the no-op handle returns control to the
    // resumer.
    if (p.state) p.state->done = true;
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
    promise_type& child = handle_.promise();
    child.parent = parent;
    // Without the parent's record, a wait inside the child would set no wake time.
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
