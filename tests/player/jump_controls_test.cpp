// The jump as each control gives it, played at the game's own frame rate (frames of
// 1/60 s over physics steps of 1/50 s): the keyboard's and gamepad's jump control
// jumps on its press and its release cuts the rise; the on-screen button jumps on its
// release.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/input.hpp"
#include "tests/support/scenario.hpp"

namespace vb::test {
namespace {

const char* kField = R"(
#                        #
#                        #
#                        #
#                        #
#                        #
#                        #
#                        #
#                        #
#          P             #
##########################
)";

constexpr float kFrame = 1.f / 60.f;

struct Jump {
    int takeOffFrame = -1;  // frames after the press until the hero rises
    float peak = 0;         // highest point above where he stood
};

// Presses on frame 0 and lets go `holdFrames` later (0: pressed and let go together).
Jump Play(const std::function<void(Scenario&)>& press, const std::function<void(Scenario&)>& release, int holdFrames) {
    Scenario s({kField});
    for (int i = 0; i < 30; ++i) s.rt().Frame(kFrame);
    float ground = s.hero().gameObject().position().y;
    Jump j;
    for (int f = 0; f < 120; ++f) {
        if (f == 0) press(s);
        if (f == holdFrames) release(s);
        s.rt().Frame(kFrame);
        float y = s.hero().gameObject().position().y - ground;
        if (j.takeOffFrame < 0 && s.hero().rb->velocity().y > 0.1f) j.takeOffFrame = f;
        j.peak = std::max(j.peak, y);
    }
    return j;
}

auto Hold(const char* control) {
    return [control](Scenario& s) { s.rt().input().KeyDown(control); };
}
auto LetGo(const char* control) {
    return [control](Scenario& s) { s.rt().input().KeyUp(control); };
}
auto PressButton(const char* name) {
    return [name](Scenario& s) { s.rt().scene().ui().PressButton(name); };
}
auto ReleaseButton(const char* name) {
    return [name](Scenario& s) { s.rt().scene().ui().ReleaseButton(name); };
}

TEST(JumpControls, TheJumpControlJumpsOnItsPressAndItsReleaseCutsTheRise) {
    Jump full = Play(Hold(kJumpControl), LetGo(kJumpControl), 90);
    ASSERT_GE(full.takeOffFrame, 0) << "the press never jumped";
    EXPECT_LE(full.takeOffFrame, 2) << "the jump waits for the next physics step, no more";
    EXPECT_GT(full.peak, 2.5f);
    struct Case {
        const char* what;
        int hold;
    } cases[] = {{"let go after a tenth of a second", 6}, {"let go at once", 0}, {"let go the next frame", 1}};
    for (auto c : cases) {
        Jump cut = Play(Hold(kJumpControl), LetGo(kJumpControl), c.hold);
        EXPECT_LE(cut.takeOffFrame, 2) << c.what;
        EXPECT_GT(cut.peak, 0.3f) << c.what << ": still a hop";
        EXPECT_LT(cut.peak, full.peak * 0.7f) << c.what << ": the release cut the rise";
    }
}

TEST(JumpControls, TheOnScreenButtonJumpsOnItsRelease) {
    Jump j = Play(PressButton("ButtonJump"), ReleaseButton("ButtonJump"), 20);
    EXPECT_GE(j.takeOffFrame, 20) << "a press of the button only readies the jump";
    EXPECT_LE(j.takeOffFrame, 22);
    EXPECT_GT(j.peak, 2.5f);
}

TEST(JumpControls, LettingGoWhileFallingLeavesTheFallAlone) {
    Scenario s({kField});
    for (int i = 0; i < 30; ++i) s.rt().Frame(kFrame);
    auto& in = s.rt().input();
    in.KeyDown(kJumpControl);
    // Up and past the top, the key still held.
    ASSERT_TRUE(s.StepUntil([&] { return s.hero().rb->velocity().y < -2.f; }, 200));
    float vy = s.hero().rb->velocity().y;
    in.KeyUp(kJumpControl);
    s.rt().Frame(kFrame);
    EXPECT_LT(s.hero().rb->velocity().y, vy + 0.01f) << "the fall was slowed";
}

}  // namespace
}  // namespace vb::test
