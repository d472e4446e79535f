#pragma once
// Timed sequences: routines that run across frames, written as C++20 coroutines.
//
//   Sequence Flash() {
//       while (running) { Tint(red); co_await WaitForSeconds(0.3f); ... }
//   }
//   StartSequence(Flash());
//
// A sequence runs at once up to its first wait, and is resumed by the runtime when the
// wait is over: game seconds and conditions are checked after the frame's behaviours,
// real seconds likewise, fixed-step waits after the physics step's behaviours. It is
// owned by the behaviour that started it and destroyed with it.
#include <coroutine>
#include <functional>
#include <utility>

namespace vb {

enum class WaitKind { None, GameSeconds, RealSeconds, NextFrame, NextFixedStep, Condition };

struct WaitState {
    WaitKind kind = WaitKind::None;
    double until = 0;
    std::function<bool()> condition;
};

class Sequence {
public:
    struct promise_type {
        WaitState wait;
        Sequence get_return_object() { return Sequence{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { throw; }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : h_(h) {}
    Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Sequence() {
        if (h_) h_.destroy();
    }
    Handle Release() { return std::exchange(h_, {}); }
    explicit operator bool() const { return static_cast<bool>(h_); }

private:
    Handle h_;
};

class SequenceId {
public:
    SequenceId() = default;
    explicit SequenceId(unsigned long v) : v_(v) {}
    unsigned long value() const { return v_; }
    explicit operator bool() const { return v_ != 0; }
    bool operator==(const SequenceId&) const = default;

private:
    unsigned long v_ = 0;
};

// Awaitables. Each records what the sequence waits for in its promise.
struct WaitBase {
    WaitState state;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) { h.promise().wait = std::move(state); }
    void await_resume() const noexcept {}
};

// Seconds of the scaled game clock.
WaitBase WaitForSeconds(float seconds);
// Seconds of real time, unaffected by the time scale.
WaitBase WaitForSecondsRealtime(float seconds);
WaitBase NextFrame();
WaitBase NextFixedStep();
WaitBase WaitUntil(std::function<bool()> condition);
inline WaitBase WaitWhile(std::function<bool()> condition) {
    return WaitUntil([c = std::move(condition)] { return !c(); });
}

}  // namespace vb
