// The input state the game polls: axis sources and per-frame key edges.
#include <gtest/gtest.h>

#include "platform/input.hpp"

namespace vb {
namespace {

TEST(InputAxis, LargestMagnitudeAcrossSourcesWins) {
    struct Case {
        const char* label;
        float keyboard, pad, touch, expected;
    } cases[] = {
        {"nothing held", 0, 0, 0, 0},
        {"keyboard alone", -1, 0, 0, -1},
        {"stick beats a weaker touch", 0, 0.9f, -0.3f, 0.9f},
        {"negative beats a smaller positive", 0.2f, -0.7f, 0, -0.7f},
        {"touch alone, the keyboard let go", 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        Input in;
        // A source's new value must replace its old one. If the 1 lingered, "nothing held" would
        // read 1 instead of 0.
        in.SetAxis("Horizontal", "keyboard", 1);  // stale value overwritten below
        in.SetAxis("Horizontal", "keyboard", c.keyboard);
        in.SetAxis("Horizontal", "gamepad", c.pad);
        in.SetAxis("Horizontal", "touch", c.touch);
        EXPECT_FLOAT_EQ(in.GetAxisRaw("Horizontal"), c.expected) << c.label;
        // An axis that no source has set reads 0.
        EXPECT_FLOAT_EQ(in.GetAxisRaw("Vertical"), 0) << c.label;
    }
}

struct Frame {
    bool down, held, up;
};

// The frame number only labels a failure; the caller moves time on with EndFrame.
void ExpectKey(const Input& in, const char* key, Frame f, int frame) {
    EXPECT_EQ(in.GetKeyDown(key), f.down) << "frame " << frame;
    EXPECT_EQ(in.GetKey(key), f.held) << "frame " << frame;
    EXPECT_EQ(in.GetKeyUp(key), f.up) << "frame " << frame;
}

TEST(InputKeys, HeldKeyHasOneDownAndOneUpFrame) {
    Input in;
    in.KeyDown("m");
    ExpectKey(in, "m", {true, true, false}, 0);
    // EndFrame drops the down edge but leaves the key held.
    in.EndFrame();
    in.KeyDown("m");  // auto-repeat while held
    ExpectKey(in, "m", {false, true, false}, 1);
    in.EndFrame();
    in.KeyUp("m");
    // In the frame of the release the key already reads as not held, so up and held do not overlap
    // here.
    ExpectKey(in, "m", {false, false, true}, 2);
    in.EndFrame();
    ExpectKey(in, "m", {false, false, false}, 3);
    in.KeyUp("m");  // an up without a down reports nothing
    ExpectKey(in, "m", {false, false, false}, 3);
}

TEST(InputKeys, PressAndReleaseWithinOneFrameStillShowTheDown) {
    Input in;
    in.KeyDown("o");
    in.KeyUp("o");
    // Both edges show although the key is no longer held, so a quick press is not lost on code
    // that polls once a frame.
    ExpectKey(in, "o", {true, false, true}, 0);
    in.EndFrame();
    ExpectKey(in, "o", {false, false, false}, 1);
}

TEST(InputKeys, TappedKeyIsDownOneFrameAndUpTheNext) {
    Input in;
    // A tap needs no KeyUp: the first EndFrame turns it into a release, and the second clears
    // that.
    in.TapKey("i");
    ExpectKey(in, "i", {true, true, false}, 0);
    in.EndFrame();
    ExpectKey(in, "i", {false, false, true}, 1);
    in.EndFrame();
    ExpectKey(in, "i", {false, false, false}, 2);
}

TEST(InputKeys, ClearAllForgetsKeysAndAxes) {
    Input in;
    in.KeyDown("p");
    in.TapKey("m");
    in.SetAxis("Horizontal", "touch", -1);
    in.ClearAll();
    ExpectKey(in, "p", {false, false, false}, 0);
    // A tap leaves a release due in the next frame. Checking "m" after EndFrame shows that
    // ClearAll dropped this as well, not just the keys held now.
    in.EndFrame();
    ExpectKey(in, "m", {false, false, false}, 1);
    EXPECT_FLOAT_EQ(in.GetAxisRaw("Horizontal"), 0);
}

}  // namespace
}  // namespace vb
