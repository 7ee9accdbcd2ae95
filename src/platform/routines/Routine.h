#pragma once
// Resumable routines: C++20 coroutines run by a component's runner or by the shared scheduler.
//
//   Routine Blink(Renderer* r) {
//       for (;;) {
//           r->set_enabled(!r->enabled());
//           co_await Seconds{0.5f};
//       }
//   }
//   StartRoutine(this, Blink(renderer));            // ends when this component is disabled
//   RoutineScheduler::Instance().Run(Blink(renderer), owner);  // runs on across scene loads
//
// Where each wait resumes in the frame (see Engine.h):
//   NextFrame, Seconds, Until, While, a RoutineHandle  -> step 5 (routines), never in the frame
//                                                         the wait began in
//   EndOfFrame                                         -> step 9, after rendering; the same frame
//                                                         when awaited before step 9
//   another Routine (co_await Other())                 -> runs at once inside this one; this one
//                                                         goes on the moment it ends
// Until/While test their condition at once and do not suspend when it already holds; after that
// it is re-checked once per frame in step 5. A routine that throws is ended with an error line.

#include <concepts>
#include <coroutine>
#include <type_traits>
#include <cstdint>
#include <utility>

namespace arbook {

class RoutinePool;

// Names one started routine. Stays valid (and reads as not running) after the routine ends.
struct RoutineHandle {
    uint32_t slot = 0;
    uint32_t generation = 0;  // 0: no routine
    explicit operator bool() const { return generation != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

enum class RoutineWait : uint8_t { None, NextFrame, EndOfFrame, Seconds, Condition, Handle };

// Resume at step 5 of the next frame.
struct NextFrame {};
// Resume at step 9 of this frame, after rendering.
struct EndOfFrame {};
// Resume at step 5 of the first later frame whose engine time reaches now + seconds.
struct Seconds {
    float seconds = 0;
};
// Resume once `pred()` is true.
template <std::predicate F>
struct Until {
    // g++ 12 destroys the temporaries of a co_await expression more than once, so a predicate that
    // owns something (a shared_ptr, a Ref, a string) would release it twice. Capture plain values
    // and pointers (`this`, or a local that outlives the wait) instead.
    static_assert(std::is_trivially_destructible_v<F>, "Until's predicate must be trivially destructible");
    F pred;
};
// Resume once `pred()` is false.
template <std::predicate F>
struct While {
    static_assert(std::is_trivially_destructible_v<F>, "While's predicate must be trivially destructible");
    F pred;
};
template <class F> Until(F) -> Until<F>;
template <class F> While(F) -> While<F>;

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        RoutinePool* pool = nullptr;
        uint32_t slot = 0;
        std::coroutine_handle<> parent;  // the routine that co_awaits this one, if any

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(Handle h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        // Waits. Each parks the routine in its pool; the pool resumes it at the wait's place.
        auto await_transform(NextFrame) { return Park{this, RoutineWait::NextFrame}; }
        auto await_transform(EndOfFrame) { return Park{this, RoutineWait::EndOfFrame}; }
        auto await_transform(Seconds s) { return Park{this, RoutineWait::Seconds, s.seconds}; }
        template <class F>
        auto await_transform(Until<F>& w) { return Condition<F, true>{this, &w.pred}; }
        template <class F>
        auto await_transform(Until<F>&& w) { return Condition<F, true>{this, &w.pred}; }
        template <class F>
        auto await_transform(While<F>& w) { return Condition<F, false>{this, &w.pred}; }
        template <class F>
        auto await_transform(While<F>&& w) { return Condition<F, false>{this, &w.pred}; }
        auto await_transform(RoutineHandle h) { return AwaitHandle{this, h}; }
        auto await_transform(Routine&& child) { return Nested{this, child.Release()}; }
        auto await_transform(Routine& child) { return Nested{this, child.Release()}; }
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Routine() { Reset(); }

    // True while this object still owns a coroutine that has not been handed to a runner.
    bool valid() const { return static_cast<bool>(handle_); }
    // For the pool: gives up ownership of the coroutine frame.
    Handle Release() { return std::exchange(handle_, {}); }

private:
    explicit Routine(Handle h) : handle_(h) {}
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }

    struct Park {
        promise_type* promise;
        RoutineWait wait;
        float seconds = 0;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<>) const noexcept;
        void await_resume() const noexcept {}
    };

    template <class F, bool Want>
    struct Condition {
        promise_type* promise;
        F* pred;
        static bool Test(void* p) { return static_cast<bool>((*static_cast<F*>(p))()) == Want; }
        bool await_ready() const { return Test(pred); }
        void await_suspend(std::coroutine_handle<>) const noexcept { ParkCondition(promise, &Test, pred); }
        void await_resume() const noexcept {}
    };

    struct AwaitHandle {
        promise_type* promise;
        RoutineHandle awaited;
        bool await_ready() const noexcept;
        void await_suspend(std::coroutine_handle<>) const noexcept;
        void await_resume() const noexcept {}
    };

    // Owns the awaited routine's frame; it goes with the awaiting frame.
    struct Nested {
        promise_type* promise;
        std::coroutine_handle<promise_type> child;
        Nested(promise_type* p, std::coroutine_handle<promise_type> c) : promise(p), child(c) {}
        Nested(Nested&& o) noexcept : promise(o.promise), child(std::exchange(o.child, {})) {}
        Nested(const Nested&) = delete;
        ~Nested() {
            if (child) child.destroy();
        }
        bool await_ready() const noexcept { return !child; }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume() const noexcept {}
    };

    static void ParkCondition(promise_type* p, bool (*test)(void*), void* context) noexcept;

    Handle handle_;
};

}  // namespace arbook
