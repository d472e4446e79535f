// Timed sequences: their waits on the game and the real clock, per frame and per
// step, and their end with their owner.
#include <deque>

#include "tests/core/core_fixture.hpp"

namespace vb::coretest {
namespace {

using ::testing::ElementsAre;

// Counts how often a sequence body got past a wait, and whether its frame was freed.
struct Tally {
    int resumed = 0;
    int finished = 0;
    int freed = 0;
    std::vector<long> frames;  // frame count at each resume
};

// Sits as a local in a sequence body, so its destructor runs both when the body returns and when a
// suspended coroutine is destroyed halfway. It keeps a plain pointer, so the tally must outlive
// the coroutine.
struct FreedGuard {
    Tally* t;
    ~FreedGuard() { ++t->freed; }
};

// The wait factory is taken by value and so lives in the coroutine's own frame, which lets callers
// pass a temporary lambda. It is called anew on each pass, giving every wait a fresh object. The
// tally is held by reference and must outlive the sequence.
Sequence Repeat(Tally& t, std::function<WaitBase()> wait, int times = 1000000) {
    FreedGuard guard{&t};
    for (int i = 0; i < times; ++i) {
        co_await wait();
        ++t.resumed;
        t.frames.push_back(Clock().frameCount);
    }
    ++t.finished;
}

// Tallies outlive the runtime: sequences still running at the end of a test are freed
// with it, and their guards count into a tally then.
struct TallyKeeper {
    // A deque leaves its elements in place when it grows at the end, so references handed out by
    // NewTally stay valid when a test asks for more.
    std::deque<Tally> tallies;
};

// Bases are destroyed in reverse order, so TallyKeeper has to come first in the list: CoreFixture
// then goes before the tallies do. Swapped, the last guards would count into destroyed tallies.
class SequenceTest : public TallyKeeper, public CoreFixture {
protected:
    Probe& owner = Spawn("owner");
    Tally& NewTally() { return tallies.emplace_back(); }
};

struct SecondsCase {
    const char* what;
    bool realTime;
    float timeScale;
    float seconds;
    int frames;  // frames of 0.02 s until the sequence resumes; 0 for never (in 50)
};

class SequenceSeconds : public SequenceTest, public ::testing::WithParamInterface<SecondsCase> {};

TEST_P(SequenceSeconds, ResumeOnTheirClock) {
    const auto& c = GetParam();
    rt.time().timeScale = c.timeScale;
    Tally& t = NewTally();
    float s = c.seconds;
    bool real = c.realTime;
    owner.StartSequence(Repeat(t, [=] { return real ? WaitForSecondsRealtime(s) : WaitForSeconds(s); }, 1));
    int frames = 0;
    // The limit of 50 frames ends the loop for a wait that never comes due, which the check below
    // reports as 0.
    while (t.resumed == 0 && frames < 50) {
        Step();
        ++frames;
    }
    EXPECT_EQ(t.resumed == 0 ? 0 : frames, c.frames) << c.what;
}

INSTANTIATE_TEST_SUITE_P(SequenceClocks, SequenceSeconds,
    ::testing::Values(SecondsCase{"game seconds", false, 1, 0.055f, 3}, SecondsCase{"game seconds at half speed", false, 0.5f, 0.055f, 6},
                      SecondsCase{"game seconds when time stands", false, 0, 0.055f, 0},
                      SecondsCase{"real seconds at half speed", true, 0.5f, 0.055f, 3},
                      SecondsCase{"real seconds when time stands", true, 0, 0.055f, 3},
                      SecondsCase{"a whole number of steps", false, 1, 0.1f, 5},
                      SecondsCase{"a whole number of real frames", true, 1, 0.1f, 5}));

TEST_F(SequenceTest, NextFrameResumesOncePerFrameFromTheFollowingFrame) {
    Tally& t = NewTally();
    owner.onUpdate = [&] {
        // Started during frame 1's Update, the sequence must not resume later in that same frame;
        // its first resume is in frame 2. The frame check keeps the later updates from starting
        // more of them.
        if (rt.time().frameCount == 1) owner.StartSequence(Repeat(t, [] { return NextFrame(); }));
    };
    Step(4);
    EXPECT_THAT(t.frames, ElementsAre(2, 3, 4));
}

TEST_F(SequenceTest, NextFixedStepResumesOncePerStep) {
    Tally& t = NewTally();
    owner.StartSequence(Repeat(t, [] { return NextFixedStep(); }));
    rt.Frame(0.06f);  // three steps
    EXPECT_EQ(t.resumed, 3);
    // At time scale 0 a frame runs no fixed steps, so a sequence waiting on them stays where it
    // is.
    rt.time().timeScale = 0;
    rt.Frame(0.06f);
    EXPECT_EQ(t.resumed, 3);
}

TEST_F(SequenceTest, NextFixedStepFromAStepWaitsForTheNextStep) {
    Tally& t = NewTally();
    std::vector<long> steps;
    bool started = false;
    owner.onFixedUpdate = [&] {
        if (started) return;
        started = true;
        // The lambda captures nothing and gets its data as parameters because the closure is a
        // temporary that is gone after this statement. Parameters are kept in the coroutine frame,
        // while captures would dangle after the first wait.
        owner.StartSequence([](Tally& t, std::vector<long>& steps) -> Sequence {
            for (int i = 0; i < 2; ++i) {
                co_await NextFixedStep();
                steps.push_back(Clock().fixedStepCount);
            }
            ++t.finished;
        }(t, steps));
    };
    Step(3);
    EXPECT_THAT(steps, ElementsAre(2, 3));
}

TEST_F(SequenceTest, WaitUntilResumesInTheFrameTheConditionHolds) {
    bool open = false;
    Tally& t = NewTally();
    owner.StartSequence(Repeat(t, [&] { return WaitUntil([&] { return open; }); }, 1));
    Step(5);
    EXPECT_EQ(t.resumed, 0);
    // The condition turns true in Update and the sequence resumes within that one Step, so the
    // condition has to be tested after the behaviours' updates.
    owner.onUpdate = [&] { open = true; };
    Step();
    EXPECT_EQ(t.resumed, 1);
    EXPECT_EQ(t.finished, 1);
    EXPECT_EQ(t.freed, 1);
    EXPECT_EQ(scene().sequenceCount(), 0u);
}

TEST_F(SequenceTest, RunsAtOnceUpToItsFirstWait) {
    std::vector<std::string> seen;
    owner.StartSequence([](std::vector<std::string>& seen) -> Sequence {
        seen.push_back("before");
        co_await NextFrame();
        seen.push_back("after");
    }(seen));
    EXPECT_THAT(seen, ElementsAre("before"));
    Step();
    EXPECT_THAT(seen, ElementsAre("before", "after"));
}

TEST_F(SequenceTest, EndsWithItsOwner) {
    Tally& t = NewTally();
    owner.StartSequence(Repeat(t, [] { return NextFrame(); }));
    Step(2);
    int before = t.resumed;
    scene().Destroy(&owner.gameObject());
    Step(4);  // removed at the end of the first of these frames
    EXPECT_EQ(t.resumed, before);
    // The body was suspended in its endless loop and could not return, so a count of 1 shows that
    // the coroutine frame itself was destroyed.
    EXPECT_EQ(t.freed, 1);
    EXPECT_EQ(scene().sequenceCount(), 0u);
}

TEST_F(SequenceTest, OwnerRemovedInAFrameGetsNoMoreResumesInIt) {
    Tally& t = NewTally();
    owner.StartSequence(Repeat(t, [] { return NextFrame(); }));
    Step(2);
    ASSERT_EQ(t.resumed, 2);
    Probe& killer = Spawn("killer");
    // Destroy is called from inside the frame here, after the owner's sequence has begun its wait
    // but before this frame's resume. The count therefore stays at 2 instead of reaching 3.
    killer.onUpdate = [&] { scene().Destroy(&owner.gameObject()); };
    Step();
    // Removed in this frame's Update: like its behaviours, its sequence does no more work.
    EXPECT_EQ(t.resumed, 2);
}

TEST_F(SequenceTest, StopSequenceFromOutsideAndFromInside) {
    Tally& outside = NewTally();
    Tally& inside = NewTally();
    SequenceId id = owner.StartSequence(Repeat(outside, [] { return NextFrame(); }));
    SequenceId self;
    // The id is passed by reference because the body starts running before StartSequence has
    // returned it. It is read only after the first wait, when the assignment is done; a copy would
    // hold the unset id.
    self = owner.StartSequence([](Probe& owner, Tally& t, SequenceId& self) -> Sequence {
        FreedGuard g{&t};
        for (;;) {
            co_await NextFrame();
            // A coroutine may only be destroyed while suspended, so the body runs on from this
            // call to its next wait and must be freed after that, not inside StopSequence.
            if (++t.resumed == 2) owner.StopSequence(self);
        }
    }(owner, inside, self));
    Step(2);
    owner.StopSequence(id);
    Step(5);
    EXPECT_EQ(outside.resumed, 2);
    EXPECT_EQ(outside.freed, 1);
    EXPECT_EQ(inside.resumed, 2);
    EXPECT_EQ(inside.freed, 1);
}

TEST_F(SequenceTest, StopAllEndsEveryOneOfTheOwner) {
    Tally& a = NewTally();
    Tally& b = NewTally();
    Tally& other = NewTally();
    Probe& second = Spawn("second");
    owner.StartSequence(Repeat(a, [] { return NextFrame(); }));
    // Due after 0.01 s, this would resume in the first 0.02 s frame, so a count of 0 shows that
    // timed waits are stopped as well.
    owner.StartSequence(Repeat(b, [] { return WaitForSeconds(0.01f); }));
    second.StartSequence(Repeat(other, [] { return NextFrame(); }));
    owner.StopAllSequences();
    Step(3);
    EXPECT_EQ(a.resumed + b.resumed, 0);
    EXPECT_EQ(a.freed + b.freed, 2);
    EXPECT_EQ(other.resumed, 3);
}

TEST_F(SequenceTest, SequenceStartedInsideAnother) {
    std::vector<std::string> seen;
    owner.StartSequence([](Probe& owner, std::vector<std::string>& seen) -> Sequence {
        seen.push_back("outer 1");
        co_await NextFrame();
        owner.StartSequence([](std::vector<std::string>& seen) -> Sequence {
            seen.push_back("inner 1");
            co_await NextFrame();
            seen.push_back("inner 2");
        }(seen));
        seen.push_back("outer 2");
        co_await NextFrame();
        seen.push_back("outer 3");
    }(owner, seen));
    Step(4);
    // The inner sequence runs up to its first wait inside the outer one's StartSequence call,
    // hence "inner 1" before "outer 2". In the next frame the outer resumes first although it
    // began its wait later: the order is that of starting.
    EXPECT_THAT(seen, ElementsAre("outer 1", "inner 1", "outer 2", "outer 3", "inner 2"));
    EXPECT_EQ(scene().sequenceCount(), 0u);
}

}  // namespace
}  // namespace vb::coretest
