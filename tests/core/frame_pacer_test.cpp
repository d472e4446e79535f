// Frame pacing on a clock the test drives: the loop sleeps to its deadlines, holds its
// rate on average, never hurries after a stall and never watches the clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/frame_pacer.hpp"

namespace vb {
namespace {

constexpr int64_t kMs = 1'000'000;

struct FakeTime {
    int64_t now = 1000 * kMs;
    int reads = 0;
    int64_t oversleep = 0;   // how late each sleep wakes
    int earlyWakes = 0;      // sleeps that come back at once, as a signal would
    std::vector<int64_t> presents;
    FramePacer pacer{[this] {
                         ++reads;
                         return now;
                     },
                     [this](int64_t at) {
                         if (earlyWakes > 0) {
                             --earlyWakes;
                             return;
                         }
                         if (at > now) now = at + oversleep;
                     }};
    // One frame of `work` nanoseconds, its present, then the wait.
    double Frame(int64_t work) {
        now += work;
        presents.push_back(now);
        return pacer.Wait();
    }
};

struct RateCase {
    const char* what;
    int fps;
    int64_t minWork, maxWork, oversleep;
};

TEST(FramePacer, HoldsTheTargetRateOnAverageWithoutWatchingTheClock) {
    const RateCase cases[] = {
        {"steady light frames", 60, 3 * kMs, 3 * kMs, 0},
        {"frames of every length up to one period", 60, 0, 16 * kMs, 0},
        {"a sleep that wakes late", 60, 1 * kMs, 8 * kMs, kMs / 2},
        {"a lower rate", 30, 2 * kMs, 20 * kMs, kMs / 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeTime t;
        t.oversleep = c.oversleep;
        t.pacer.SetTargetFps(c.fps);
        std::mt19937 rng(7);
        std::uniform_int_distribution<int64_t> work(c.minWork, c.maxWork);
        t.Frame(0);
        const int frames = 1200;
        int64_t start = t.now;
        int readsBefore = t.reads;
        long sleepsBefore = t.pacer.sleeps();
        for (int i = 0; i < frames; ++i) t.Frame(work(rng));
        double seconds = static_cast<double>(t.now - start) * 1e-9;
        double rate = frames / seconds;
        EXPECT_NEAR(rate, c.fps, c.fps * 0.01);
        // Each frame reads the clock before and after at most one sleep.
        EXPECT_LE(t.reads - readsBefore, 2 * frames);
        EXPECT_LE(t.pacer.sleeps() - sleepsBefore, frames);
    }
}

TEST(FramePacer, AStallIsClampedAndNotMadeUpByHurriedFrames) {
    FakeTime t;
    t.Frame(0);
    for (int i = 0; i < 10; ++i) t.Frame(2 * kMs);
    double dt = t.Frame(1000 * kMs);
    EXPECT_DOUBLE_EQ(dt, FramePacer::kLongestFrame);
    // After the stall every frame still takes its whole period: no burst to catch up.
    size_t mark = t.presents.size();
    for (int i = 0; i < 20; ++i) t.Frame(2 * kMs);
    for (size_t i = mark + 1; i < t.presents.size(); ++i) EXPECT_GE(t.presents[i] - t.presents[i - 1], 1'000'000'000 / 60 - 1);
}

TEST(FramePacer, ReturnsTheRealTimeOfEachFrame) {
    FakeTime t;
    t.Frame(0);
    double dt = t.Frame(2 * kMs);
    EXPECT_NEAR(dt, 1.0 / 60, 1e-6);
    // A frame longer than its period is not slept after, and reports what it took.
    dt = t.Frame(25 * kMs);
    EXPECT_NEAR(dt, 0.025 + 0.0, 2e-3);
}

TEST(FramePacer, UnderAHoldingVsyncItDoesNotSleepButStandsInWhenTheSyncDoesNot) {
    FakeTime t;
    t.pacer.SetVsync(true);
    t.Frame(0);
    // The present itself waited for the refresh: the frames come a period apart.
    for (int i = 0; i < 30; ++i) t.Frame(1'000'000'000 / 60);
    EXPECT_EQ(t.pacer.sleeps(), 0);
    // A present that returns at once (a hidden window) is paced by sleeping.
    int64_t start = t.now;
    for (int i = 0; i < 60; ++i) t.Frame(kMs);
    EXPECT_NEAR(static_cast<double>(t.now - start) * 1e-9, 1.0, 0.02);
    EXPECT_GE(t.pacer.sleeps(), 59);
}

TEST(FramePacer, UnpacedLoopsNeverSleep) {
    FakeTime t;
    t.pacer.SetTargetFps(0);
    for (int i = 0; i < 10; ++i) t.Frame(kMs);
    EXPECT_EQ(t.pacer.sleeps(), 0);
}

TEST(FramePacer, AnEarlyWakeSleepsAgain) {
    FakeTime t;
    t.Frame(0);
    t.earlyWakes = 2;
    int64_t before = t.now;
    t.Frame(kMs);
    EXPECT_EQ(t.now - before, 1'000'000'000 / 60);
    EXPECT_EQ(t.pacer.sleeps(), 3);
}

}  // namespace
}  // namespace vb
