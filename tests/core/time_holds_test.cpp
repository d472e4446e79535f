// The one owner of the time scale: the hit stop, a slow motion, the pause and outside
// overlays each hold their own scale, the game runs at the lowest, and none undoes another.
#include <gtest/gtest.h>

#include "platform/time.hpp"

namespace vb {
namespace {

// One call on Time. Release ignores the scale and ReleaseAll ignores both other fields, so the
// rows fill them with anything.
struct Op {
    enum Kind { Hold, Release, ReleaseAll } kind;
    TimeHold who;
    float scale;
};

TEST(TimeHolds, TheGameRunsAtTheLowestHoldAndEachReleaseOnlyItsOwn) {
    // The expected scale and step are those after the last call. The scale is the lowest hold, or
    // 1 with none; the step is 0.02 times the slow motion's scale alone. A slow motion of 0.5 with
    // a hit stop of 0.1 gives scale 0.1 and step 0.01. The step follows the slow motion even under
    // a pause: 0.9 gives 0.018 at scale 0.
    struct Case {
        const char* what;
        std::vector<Op> ops;
        float scale;
        float step;
    } cases[] = {
        {"nothing held", {}, 1.f, 0.02f},
        {"a hit stop keeps the standard step", {{Op::Hold, TimeHold::HitStop, 0.1f}}, 0.1f, 0.02f},
        {"a slow motion stretches the step with it", {{Op::Hold, TimeHold::SlowMotion, 0.25f}}, 0.25f, 0.005f},
        {"a hit stop inside a slow motion is the lower",
         {{Op::Hold, TimeHold::SlowMotion, 0.5f}, {Op::Hold, TimeHold::HitStop, 0.1f}},
         0.1f,
         0.01f},
        {"the hit stop's end gives the slow motion back, not full speed",
         {{Op::Hold, TimeHold::SlowMotion, 0.5f}, {Op::Hold, TimeHold::HitStop, 0.1f}, {Op::Release, TimeHold::HitStop, 0}},
         0.5f,
         0.01f},
        {"a pause during a slow motion holds still",
         {{Op::Hold, TimeHold::SlowMotion, 0.3f}, {Op::Hold, TimeHold::Pause, 0}},
         0.f,
         0.006f},
        {"the slow motion climbing on while paused stays paused",
         {{Op::Hold, TimeHold::SlowMotion, 0.3f}, {Op::Hold, TimeHold::Pause, 0}, {Op::Hold, TimeHold::SlowMotion, 0.9f}},
         0.f,
         0.018f},
        {"closing the pause leaves the slow motion where it was",
         {{Op::Hold, TimeHold::SlowMotion, 0.3f}, {Op::Hold, TimeHold::Pause, 0}, {Op::Release, TimeHold::Pause, 0}},
         0.3f,
         0.006f},
        {"a slow motion that ends leaves a pause paused",
         {{Op::Hold, TimeHold::Pause, 0}, {Op::Hold, TimeHold::SlowMotion, 0.3f}, {Op::Release, TimeHold::SlowMotion, 0}},
         0.f,
         0.02f},
        {"an overlay over the game holds it too",
         {{Op::Hold, TimeHold::Overlay, 0}, {Op::Release, TimeHold::Pause, 0}},
         0.f,
         0.02f},
        {"leaving ends every hold: scale 1, standard step",
         {{Op::Hold, TimeHold::SlowMotion, 0.2f}, {Op::Hold, TimeHold::Pause, 0}, {Op::Hold, TimeHold::HitStop, 0.1f},
          {Op::ReleaseAll, TimeHold::Pause, 0}},
         1.f,
         0.02f},
        {"scales out of range are held at the ends",
         {{Op::Hold, TimeHold::HitStop, 3.f}, {Op::Hold, TimeHold::SlowMotion, -1.f}},
         0.f,
         0.02f * Time::kMinStepShare},
    };
    for (const auto& c : cases) {
        Time t;
        for (const auto& op : c.ops) {
            // A second Hold by the same holder replaces its first, as when the slow motion climbs
            // from 0.3 to 0.9. Holds are limited to 0 to 1, so 3 counts as 1 and -1 as 0; the step
            // keeps a lower limit of its own and does not reach zero.
            if (op.kind == Op::Hold) t.Hold(op.who, op.scale);
            else if (op.kind == Op::Release) t.Release(op.who);
            else t.ReleaseAll();
        }
        EXPECT_FLOAT_EQ(t.timeScale, c.scale) << c.what;
        EXPECT_FLOAT_EQ(t.fixedDeltaTime, c.step) << c.what;
    }
}

}  // namespace
}  // namespace vb
