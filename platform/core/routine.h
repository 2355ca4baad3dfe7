#pragma once
// Timed routines as C++20 coroutines. A routine belongs to one object; it waits in scaled
// seconds (`co_await wait(0.5f)`) and ends when its object is destroyed or deactivated.
// A routine may await another routine, which then runs to its end first.
#include <coroutine>
#include <cstddef>
#include <exception>
#include <utility>

#include "platform/base/blocks.h"

namespace eng {

struct RoutineState; // the scheduler's record of one running routine (see world.h)

class Routine {
  public:
    struct promise_type {
        RoutineState* state = nullptr;
        std::coroutine_handle<promise_type> parent;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
        // A routine started in play (a rest, a blink, a death) takes the frame an earlier one
        // gave back.
        ENG_MADE_FROM_BLOCKS
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    Handle handle() const { return handle_; }
    Handle release() { return std::exchange(handle_, {}); }

    // Awaiting a routine runs it inside the current one.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() const {
        if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
    }

  private:
    Handle handle_;
};

// Suspends the routine for `seconds` of scaled game time (at least until the next pass).
struct Wait {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
inline Wait wait(float seconds) {
    return Wait{seconds};
}

} // namespace eng
