#pragma once
// Frame pacing: holds the loop to its target rate by sleeping, never by watching the
// clock. Deadlines follow a fixed schedule (one period after the other, not one period
// after each wake), so a sleep that wakes a little late does not make the next frame
// late too and the rate holds on average; a loop that falls more than a frame behind
// (a stall, a slow load) takes up the schedule from where it stands instead of
// racing to catch up.
//
// Where the display's vertical sync paces the presents, the pacer only stands in for
// it when it does not hold (a hidden window presents at once): a frame that comes back
// more than half a period early sleeps to its deadline, others go on at once.
#include <cstdint>
#include <functional>

namespace vb {

class FramePacer {
public:
    // `now` reads a monotonic clock in nanoseconds; `sleepUntil` sleeps until that
    // reading (it may wake a little late; it may also wake early, then the pacer sleeps
    // again, never spins).
    FramePacer(std::function<int64_t()> now, std::function<void(int64_t)> sleepUntil);

    // Frames a second; 0 or less runs unpaced.
    void SetTargetFps(int fps);
    int targetFps() const { return fps_; }
    // Vertical sync holds each present to the display's refresh.
    void SetVsync(bool paces) { vsync_ = paces; }
    bool vsync() const { return vsync_; }

    // Called once a frame after its present: sleeps until the next frame is due and
    // returns the seconds since the previous return, at most 0.25 so that a stall
    // never turns into one huge step.
    double Wait();

    // How many times the pacer has slept (for the tests and the frame statistics).
    long sleeps() const { return sleeps_; }

    static constexpr double kLongestFrame = 0.25;

private:
    std::function<int64_t()> now_;
    std::function<void(int64_t)> sleepUntil_;
    int fps_ = 60;
    bool vsync_ = false;
    int64_t period_ = 0;
    int64_t due_ = 0;       // the next deadline
    int64_t lastWake_ = 0;
    bool started_ = false;
    long sleeps_ = 0;
};

// The pacer on the process's monotonic clock and the system's sleep.
FramePacer SystemFramePacer();

}  // namespace vb
