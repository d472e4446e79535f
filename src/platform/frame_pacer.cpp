#include "platform/frame_pacer.hpp"

#include <algorithm>
#include <chrono>
#include <thread>

namespace vb {

FramePacer::FramePacer(std::function<int64_t()> now, std::function<void(int64_t)> sleepUntil)
    : now_(std::move(now)), sleepUntil_(std::move(sleepUntil)) {
    SetTargetFps(60);
}

void FramePacer::SetTargetFps(int fps) {
    if (fps == fps_ && period_ != 0) return;
    fps_ = fps;
    period_ = fps > 0 ? 1'000'000'000LL / fps : 0;
    // A new rate starts its schedule at the next frame.
    if (started_) due_ = lastWake_ + period_;
}

double FramePacer::Wait() {
    int64_t now = now_();
    if (!started_) {
        started_ = true;
        lastWake_ = now;
        due_ = now + period_;
        return 0;
    }
    if (period_ > 0) {
        // Under a vertical sync that holds, the present has already waited.
        int64_t wakeAt = vsync_ ? due_ - period_ / 2 : due_;
        // Woken early (a signal), the pacer sleeps again: a bounded number of times,
        // each a real sleep.
        for (int tries = 0; now < wakeAt && tries < 4; ++tries) {
            sleepUntil_(vsync_ ? due_ : wakeAt);
            ++sleeps_;
            now = now_();
        }
        if (vsync_ || now - due_ > period_) {
            // Following the display (or fallen behind): the schedule starts from now.
            due_ = now + period_;
        } else {
            due_ += period_;
        }
    }
    double dt = static_cast<double>(now - lastWake_) * 1e-9;
    lastWake_ = now;
    return std::min(dt, kLongestFrame);
}

FramePacer SystemFramePacer() {
    using Clock = std::chrono::steady_clock;
    return FramePacer(
        [] { return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count()); },
        [](int64_t at) { std::this_thread::sleep_until(Clock::time_point(std::chrono::nanoseconds(at))); });
}

}  // namespace vb
