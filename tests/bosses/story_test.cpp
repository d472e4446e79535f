// The intro movie: the gliding sorcerer, the skip button, the end, and the race between
// the two ways out (one load, one event).
#include <gtest/gtest.h>

#include "bosses/story.hpp"
#include "flow/loading.hpp"
#include "platform/services.hpp"
#include "tests/support/scenario.hpp"

namespace vb::test {
namespace {

constexpr int kMovie = 38;

// Runs the movie scene on a bare Runtime with silent audio. The recorder goes in before the scene
// loads, so events are caught from its first frame, and the destructor takes it out because it
// dies before the runtime.
struct Movie {
    Movie() {
        store.SetInt("FirstTime", 1);
        store.SetInt("musicBit", 1);
        store.SetInt("sfxBit", 1);
        rt = std::make_unique<Runtime>(store, audio, 1);
        SetupGame(*rt);
        previous = rt->services().analytics;
        rt->services().analytics = &events;
        rt->LoadSceneNow(kMovie);
        rt->Frame(1 / 60.f);
    }
    ~Movie() { rt->services().analytics = previous; }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) rt->Frame(1 / 60.f);
    }
    // Stops at the first frame on which another scene is active and tells whether that happened
    // within the limit, by default 400 frames or nearly seven seconds.
    bool Left(int frames = 400) {
        for (int i = 0; i < frames && rt->activeSceneIndex() == kMovie; ++i) rt->Frame(1 / 60.f);
        return rt->activeSceneIndex() != kMovie;
    }
    int Loads() {
        auto* l = rt->scene().FindObjectOfType<LoadingController>();
        return l && l->busy() ? 1 : 0;
    }
    MemoryStore store;
    SilentAudio audio{DataDir() + "/sounds"};
    std::unique_ptr<Runtime> rt;
    RecordingAnalytics events;
    Analytics* previous = nullptr;
};

TEST(IntroMovie, SkippingRemovesTheButtonAtOnceStopsTheMusicAndLeavesForTheMenu) {
    Movie m;
    EXPECT_EQ(m.audio.PlayCount("music_intro"), 1) << "the movie has its music";
    Widget* skip = m.rt->scene().ui().Find("ButtonSkip");
    ASSERT_TRUE(skip && skip->active);
    ASSERT_TRUE(m.rt->scene().ui().ClickButton("ButtonSkip"));
    EXPECT_FALSE(skip->active) << "gone at once";
    EXPECT_FALSE(m.rt->scene().ui().ClickButton("ButtonSkip")) << "it cannot be pressed twice";
    EXPECT_EQ(m.events.events, (std::vector<RecordingAnalytics::Event>{{"Intro_Movie", "Skip", "Skip_intro"}}));
    // Checked before Left, while the movie scene and its music object still exist.
    auto* music = m.rt->scene().FindByName("MusicIntro")->GetComponent<AudioSource>();
    EXPECT_FALSE(music->isPlaying());
    ASSERT_TRUE(m.Left());
    EXPECT_EQ(m.rt->activeSceneIndex(), 0);
}

// A player without a mouse skips too: the keyboard's Return, the pause key (Escape, the
// pad's Start) and the pad's A press the skip button, once.
TEST(IntroMovie, ReturnThePauseKeyOrThePadsASkipsTheMovie) {
    for (const char* key : {"return", kPauseControl, "pad a"}) {
        SCOPED_TRACE(key);
        Movie m;
        // Half a second without input shows that the skip comes from the key and not from the
        // movie itself.
        m.Frames(30);
        ASSERT_EQ(m.rt->activeSceneIndex(), kMovie) << "no key, no skip";
        m.rt->input().TapKey(key);
        m.Frames(1);
        Widget* skip = m.rt->scene().ui().Find("ButtonSkip");
        // The widget may be switched off or already gone with its scene; both count as pressed.
        EXPECT_TRUE(!skip || !skip->active) << "the button went as if clicked";
        // A second tap while the load is under way must not log a second event.
        m.rt->input().TapKey(key);
        m.Frames(1);
        EXPECT_EQ(m.events.events, (std::vector<RecordingAnalytics::Event>{{"Intro_Movie", "Skip", "Skip_intro"}}));
        ASSERT_TRUE(m.Left()) << "long before the movie's end";
        EXPECT_EQ(m.rt->activeSceneIndex(), 0);
    }
}

TEST(IntroMovie, AtItsEndTheMovieLeavesForTheMenuOnItsOwn) {
    Movie m;
    auto* movie = m.rt->scene().FindObjectOfType<IntroMovie>();
    ASSERT_NE(movie, nullptr);
    // Stops about half a second short of the end: a movie of 10 s would run 570 frames here. Left
    // then covers the remainder and the load.
    m.Frames(static_cast<int>(movie->length * 60) - 30);
    EXPECT_EQ(m.rt->activeSceneIndex(), kMovie) << "still playing";
    EXPECT_FALSE(m.rt->scene().ui().Find("MovieCaption")->text.empty()) << "the story is told in lines";
    ASSERT_TRUE(m.Left());
    EXPECT_EQ(m.rt->activeSceneIndex(), 0);
    EXPECT_EQ(m.events.events, (std::vector<RecordingAnalytics::Event>{{"Intro_Movie", "End", "End_intro"}}));
}

// Both ways out in the same frame: whichever comes first leaves, the other does nothing.
TEST(IntroMovie, TheSkipAndTheEndStartOneLoadBetweenThem) {
    // Both orders are tried, since each way out has to shut off the other.
    for (bool skipFirst : {true, false}) {
        SCOPED_TRACE(skipFirst ? "skip, then the end" : "the end, then the skip");
        Movie m;
        auto* movie = m.rt->scene().FindObjectOfType<IntroMovie>();
        auto* skip = m.rt->scene().FindObjectOfType<SkipButton>();
        ASSERT_TRUE(movie && skip);
        GameObject* finish = movie->finish.get();
        ASSERT_NE(finish, nullptr);
        // The Ref turns empty when the button is destroyed, which a plain pointer would not show.
        Ref<SkipButton> skipRef(skip);
        if (skipFirst) {
            // Called directly, with no frame before the end is switched on, so both ways out fall
            // in the same frame.
            skip->Click_MainMenu(skip->lvl);
            finish->SetActive(true);
        } else {
            finish->SetActive(true);
            m.Frames(1);  // its creation step ran: the skip button is gone
            EXPECT_FALSE(skipRef) << "the end removed the skip button";
            // EXPECT does not stop the test, so the guard keeps a failed check from calling
            // through an empty reference.
            if (skipRef) skipRef->Click_MainMenu(skipRef->lvl);
        }
        m.Frames(1);
        EXPECT_EQ(m.events.Count("Intro_Movie"), 1) << "one of the two";
        ASSERT_TRUE(m.Left());
        EXPECT_EQ(m.rt->activeSceneIndex(), 0);
        // Counted again after the load, to catch an event logged late by the losing side.
        EXPECT_EQ(m.events.Count("Intro_Movie"), 1);
    }
}

TEST(IntroMovie, TheSorcererGlidesExactlyOntoHisPointAndOneAlreadyThereStays) {
    Movie m;
    auto* mage = m.rt->scene().FindObjectOfType<EvilMage>();
    ASSERT_NE(mage, nullptr);
    Vec3 end = mage->pos;
    Vec3 start = mage->gameObject().position();
    m.Frames(30);
    Vec3 now = mage->gameObject().position();
    // Half a second at moveSpeed, signed by the direction: the quotient is 1 to the right and -1
    // to the left, so a speed of 2 leftward gives -1. He must not start at his point's own x, or
    // this divides zero by zero.
    EXPECT_NEAR((now - start).x, mage->moveSpeed * 0.5f * (end - start).x / std::fabs((end - start).x), 0.05f)
        << "at its speed, toward the point";
    // Calling Update alone moves him while the rest of the scene stands still, so the movie cannot
    // end on the way; 3600 calls are the limit.
    for (int i = 0; i < 60 * 60 && mage->gameObject().position() != end; ++i) mage->Update();
    EXPECT_EQ(mage->gameObject().position(), end) << "it stops exactly on its point";
    // One more update with no distance left must neither overshoot nor shift him.
    mage->Update();
    EXPECT_EQ(mage->gameObject().position(), end);
}

}  // namespace
}  // namespace vb::test
