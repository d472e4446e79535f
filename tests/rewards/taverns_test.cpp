// Taverns on the real menu scene: the wheel's motion, the prize under the needle, the
// free and the rewarded spin, and a prize drawn but not collected when the game ends.
// The odds stay out of it: each spin's slowing rate is set or drawn from the seed.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/errors.hpp"
#include "progression/keys.hpp"
#include "progression/taverns.hpp"
#include "tests/support/menu_fixture.hpp"

namespace vb {
namespace {

using test::MenuGame;

// A menu game that keeps one tavern in view. A test opens the tavern, spins by SpinToPrize or by
// its own clicks and steps, then compares the wheel, the widgets and the store. Given a shared
// store, two games one after the other work on the same save.
struct Inn : MenuGame {
    explicit Inn(int n = 1, std::function<void(MemoryStore&)> prepare = {}, MemoryStore* shared = nullptr, uint64_t seed = 1)
        : MenuGame(std::move(prepare), shared, seed), n(n) {
        Steps(1);
    }
    // The tavern's number, counted from 1. It is part of the widget names, so with 3 name("Spin")
    // gives "Tavern3Spin".
    int n;
    std::string name(const char* part) { return "Tavern" + std::to_string(n) + part; }
    Tavern& tavern() { return *Tavern::Of(n); }
    Spinner& wheel() { return *tavern().spinner->GetComponent<Spinner>(); }
    void Open() {
        // The table counts from 0, so tavern 1 reads entry 0.
        ShowActOf(LvlManager::kTavernAt[n - 1]);
        // A failed ASSERT leaves only Open, not the test that called it; the test runs on with the
        // failure recorded.
        ASSERT_TRUE(Click("Tavern" + std::to_string(n)));
        Steps(1);
    }
    // Spins until the prize window shows; returns the steps the wheel turned.
    int SpinToPrize(const char* button = "Spin") {
        // EXPECT, since gtest's fatal ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(Click(name(button))) << button;
        // The limit of 2000 steps turns a wheel that never stops into a failed test instead of a
        // hang.
        int steps = 0;
        while (!Shown(name("Prize")) && steps < 2000) Steps(1), ++steps;
        EXPECT_TRUE(Shown(name("Prize"))) << "the wheel never stopped";
        return steps;
    }
    // The segment nearest the needle, worked out from where the objects stand.
    int PrizeUnderNeedle() {
        GameObject* needle = tavern().gameObject().Find("Needle");
        float best = 1e9f;
        int prize = 0;
        // Measured in x and y only, and without asking the tavern, so the result can check
        // pendingPrize independently. On a tie the earlier segment stays.
        for (auto& seg : wheel().segments()) {
            Vec3 p = seg.object->position(), q = needle->position();
            float d = std::hypot(p.x - q.x, p.y - q.y);
            if (d < best) best = d, prize = seg.prize;
        }
        return prize;
    }
};

TEST(FortuneWheel, SpeedsUpInAbout190StepsAndSlowsDownByItsRate) {
    struct Case {
        float reducer;
        // Bounds on the steps from full speed to standstill. Losing the rate at each step, a speed
        // of 20 lasts 20 / 0.4 = 50 steps or 20 / 0.05 = 400, and the bounds leave a little room
        // around both.
        int slowMin, slowMax;
    } cases[] = {{0.4f, 45, 55}, {0.05f, 390, 410}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.reducer);
        Inn g;
        g.Open();
        // Set before the click, so that the spin runs at this case's rate and not at one drawn
        // from the seed.
        g.wheel().reducer = c.reducer;
        ASSERT_TRUE(g.Click("Tavern1Spin"));
        int up = 0;
        while (!g.wheel().round1 && up < 1000) g.Steps(1), ++up;
        EXPECT_NEAR(up, 190, 3);
        // The step that reaches full speed already slows by the rate.
        EXPECT_NEAR(g.wheel().multiplier + c.reducer, 20, 0.2);
        int slow = 0;
        while (!g.wheel().isStoped && slow < 1000) g.Steps(1), ++slow;
        EXPECT_GE(slow, c.slowMin);
        EXPECT_LE(slow, c.slowMax);
        EXPECT_FALSE(g.Shown("Tavern1Back")) << "no way out while a free spin runs";
    }
}

TEST(FortuneWheel, CollectingPaysExactlyThePrizeUnderTheNeedle) {
    for (uint64_t seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(seed);
        // Starting with 7 gold tells a prize added to the wallet from one written over it: a prize
        // of 50 must leave 57.
        Inn g(1, [](MemoryStore& s) { s.SetInt("MyGold", 7); }, nullptr, seed);
        g.Open();
        g.SpinToPrize();
        int prize = g.PrizeUnderNeedle();
        EXPECT_EQ(g.tavern().pendingPrize(), prize);
        EXPECT_EQ(g.W("Tavern1PrizeText").text, "+" + std::to_string(prize));
        // The label drawn nearest the needle names the same prize.
        int top = 0;
        float best = 1e9f;
        for (int k = 0; k < 8; ++k) {
            // The label with the smallest offset.y counts as the one at the needle. Its text must
            // begin with a number, or stoi throws.
            Widget& l = g.W("Wheel1Prize" + std::to_string(k));
            if (l.offset.y < best) best = l.offset.y, top = std::stoi(l.text);
        }
        EXPECT_EQ(top, prize);
        // Read before Collect is clicked: the free spin is used up and counted by the spin itself,
        // not by the payment.
        EXPECT_EQ(g.store.GetInt("isGiftSpinTavern_1"), 1);
        EXPECT_EQ(g.store.GetInt("collectSpins"), 1);
        ASSERT_TRUE(g.Click("Tavern1Collect"));
        EXPECT_EQ(g.store.GetInt("MyGold"), 7 + prize);
        EXPECT_EQ(g.tavern().pendingPrize(), 0);
        // Called directly, past the button, so it is Collect itself that must refuse to pay twice.
        g.tavern().Collect();  // again: nothing more to pay
        g.Steps(2);
        EXPECT_EQ(g.store.GetInt("MyGold"), 7 + prize);
        EXPECT_TRUE(g.Shown("Tavern1SpinAds")) << "the rewarded spin is offered next";
        EXPECT_FALSE(g.Shown("Tavern1Spin"));
    }
}

TEST(FortuneWheel, TheSameSeedStopsOnTheSamePrize) {
    int prizes[2];
    for (int i = 0; i < 2; ++i) {
        // Each pass builds a new game, leaving the seed to decide the prize.
        Inn g(3, {}, nullptr, 42);
        g.Open();
        g.SpinToPrize();
        prizes[i] = g.tavern().pendingPrize();
    }
    EXPECT_EQ(prizes[0], prizes[1]);
}

TEST(FortuneWheel, TheRewardedSpinRunsOnceAndLocksTheTavern) {
    // With the free spin marked as used, the tavern opens on the rewarded one.
    Inn g(2, [](MemoryStore& s) { s.SetInt("isGiftSpinTavern_2", 1); });
    g.Open();
    EXPECT_TRUE(g.Shown("Tavern2SpinAds"));
    EXPECT_FALSE(g.Shown("Tavern2Spin"));
    EXPECT_EQ(g.W("Tavern2Hint").text, "One more spin for a video");
    ASSERT_TRUE(g.Click("Tavern2SpinAds"));
    EXPECT_EQ(g.ads.Count("FortuneRewarded"), 1);
    g.Steps(5);
    EXPECT_FALSE(g.wheel().readyAds) << "nothing turns before the video pays";
    // The argument is 2, yet spinAds, collectSpins and the analytics event must each come out at
    // one.
    g.ads.Reward(2);
    g.Steps(1);
    EXPECT_EQ(g.store.GetInt("spinAds"), 1);
    EXPECT_EQ(g.store.GetInt("collectSpins"), 1) << "one video, one spin";
    EXPECT_EQ(g.analytics.Count("Fortune_Rewarded"), 1);
    // SpinToPrize would click the button first, and this spin is already running, so the wait is
    // written out here.
    int steps = 0;
    while (!g.Shown("Tavern2Prize") && steps < 2000) g.Steps(1), ++steps;
    ASSERT_TRUE(g.Shown("Tavern2Prize"));
    // The paid spin is taken back and the tavern locked by the time the window shows, before
    // anything is collected.
    EXPECT_EQ(g.store.GetInt("spinAds"), 0);
    EXPECT_EQ(g.store.GetInt("spinsBlock2"), 1);
    EXPECT_EQ(g.store.GetInt("isGiftSpinAdsTavern_2"), 1);
    int prize = g.tavern().pendingPrize();
    EXPECT_EQ(prize, g.PrizeUnderNeedle());
    ASSERT_TRUE(g.Click("Tavern2Collect"));
    EXPECT_EQ(g.store.GetInt("MyGold"), prize);
    // Reopened, both spins are shut for good.
    ASSERT_TRUE(g.Click("Tavern2Back"));
    g.Open();
    g.Steps(2);
    EXPECT_FALSE(g.W("Tavern2Spin").usable);
    EXPECT_FALSE(g.W("Tavern2SpinAds").usable);
    EXPECT_FALSE(g.Click("Tavern2SpinAds"));
    EXPECT_EQ(g.W("Tavern2Hint").text, "This wheel has given all it will give");
}

TEST(FortuneWheel, WithoutAVideoTheRewardedSpinDoesNothing) {
    Inn g(1, [](MemoryStore& s) { s.SetInt("isGiftSpinTavern_1", 1); });
    g.ads.available = false;
    g.Open();
    ASSERT_TRUE(g.Click("Tavern1SpinAds"));
    // Longer than the 190 or so steps a wheel takes to reach full speed, so a spin started by
    // mistake would have time to show.
    g.Steps(300);
    EXPECT_TRUE(g.ads.shown.empty());
    EXPECT_EQ(g.store.GetInt("spinAds"), 0);
    EXPECT_FALSE(g.wheel().readyAds);
    EXPECT_FALSE(g.Shown("Tavern1Prize"));
}

// The prize is stored when the wheel stops: quitting before "Collect" keeps it, and it
// is paid once.
TEST(FortuneWheel, APrizeDrawnBeforeQuittingIsThereAtTheNextVisit) {
    // Declared outside the block so that it outlives the first game and hands its save to the
    // second.
    MemoryStore store;
    int prize;
    {
        Inn g(4, {}, &store);
        g.Open();
        ASSERT_TRUE(g.Click("Tavern4Spin"));
        // Waits for the wheel to stop, not for the window as SpinToPrize does, because the prize
        // must already be stored at this moment.
        ASSERT_TRUE(g.StepUntil([&] { return g.wheel().isStoped; }, 2000));
        prize = g.tavern().pendingPrize();
        ASSERT_GT(prize, 0);
        EXPECT_EQ(store.GetInt("isGiftSpinTavern_4"), 1) << "the spin is spent as it stops";
        EXPECT_FALSE(store.Dirty()) << "and it is on disk";
        // The game ends here, before the prize window even shows.
    }
    Inn g(4, {}, &store);
    g.Open();
    EXPECT_TRUE(g.Shown("Tavern4Prize"));
    EXPECT_EQ(g.W("Tavern4PrizeText").text, "+" + std::to_string(prize));
    ASSERT_TRUE(g.Click("Tavern4Collect"));
    EXPECT_EQ(store.GetInt("MyGold"), prize);
    EXPECT_TRUE(g.Shown("Tavern4SpinAds")) << "the free spin is not given again";
    EXPECT_FALSE(g.Shown("Tavern4Spin"));
    ASSERT_TRUE(g.Click("Tavern4Back"));
    // Opened once more after collecting: a prize already paid must not come back.
    g.Open();
    EXPECT_FALSE(g.Shown("Tavern4Prize"));
    EXPECT_EQ(store.GetInt("MyGold"), prize);
}

TEST(FortuneWheel, ASegmentNotNamedByAPrizeStopsTheLoad) {
    MemoryStore store;
    SilentAudio audio(DataDir() + "/sounds");
    Runtime rt(store, audio);
    SetupGame(rt);
    GameObject& wheel = rt.scene().CreateObject("Wheel");
    // A segment's prize is read from its object's name, so this child makes the wheel's data bad.
    rt.scene().CreateObject("fifty", &wheel);
    wheel.AddComponent<SpinnerOf<1>>();
    // Caught by hand, because both the object named in the error and its message are checked.
    try {
        rt.scene().Awaken(wheel);
        FAIL() << "a segment named \"fifty\" was taken";
    } catch (const DataError& e) {
        EXPECT_EQ(e.object(), "Wheel");
        EXPECT_NE(std::string(e.what()).find("\"fifty\" is not a whole number above 0"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace vb
