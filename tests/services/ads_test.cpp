// Rewarded videos: the desktop video over a held game, paying once and only when
// watched; the game's handler and its analytics per placement; the end screen's
// double gold through a real video.
#include <gtest/gtest.h>

#include "platform/desktop/rewarded_videos.hpp"
#include "platform/log.hpp"
#include "progression/service_hooks.hpp"
#include "platform/overlay.hpp"
#include "services/ads_manager.hpp"
#include "tests/flow/map_fixture.hpp"

namespace vb::test {
namespace {

const char* kRun = R"(
#                              #
#                              #
#    P       X                 #
################################
)";

// A map with its systems and the desktop video service in place of the quiet default.
struct VideoGame : FlowGame {
    explicit VideoGame(float seconds = 2.f, std::function<void(MemoryStore&)> prepare = SeasonedPlayer)
        : FlowGame(FlowMap(kRun, {{'X', "ExitZone"}}), std::move(prepare)),
          videos(*DefaultServices().mainLoop, screens, [this] { return enabled; }, seconds) {
        auto& sv = s().rt().services();
        sv.ads = &videos;
        sv.screens = &screens;
        sv.analytics = &analytics;
        sv.network = &network;
        listener = videos.Subscribe([this](const AdEvent& e) { heard.push_back(e.kind); });
        s().Steps(1);
    }
    ~VideoGame() {
        // The scene's objects let go of the video service as they go: before it does.
        s().rt().scene().DestroyAll();
        videos.Unsubscribe(listener);
        auto& sv = s().rt().services();
        sv.ads = DefaultServices().ads;
        sv.screens = nullptr;
        sv.analytics = DefaultServices().analytics;
        sv.network = DefaultServices().network;
    }
    // Real seconds of frames while the video plays (the game itself holds still).
    void Seconds(float t) { s().Steps(static_cast<int>(t * 50 + 0.5f)); }
    void ReachExitAndCount() {
        s().SetInput(1);
        ASSERT_TRUE(s().StepUntil([] { return PopupMap::MyInstance()->victory; }, 300));
        s().SetInput(0);
        ASSERT_TRUE(s().StepUntil([] { return EndMap::MyInstance()->x2True; }, 1000));
    }
    bool enabled = true;
    OverlayScreens screens;
    DesktopRewardedVideos videos;
    RecordingAnalytics analytics;
    FixedNetwork network{true};
    std::vector<AdEventKind> heard;
    int listener = 0;
};

using K = AdEventKind;

TEST(RewardedVideo, PaysOnlyWhenWatchedToTheEndAndOnce) {
    struct Case {
        const char* what;
        float closeAfter;  // seconds before the player closes it
        int paid;
        std::vector<AdEventKind> events;
    } cases[] = {
        {"watched", 2.5f, 1, {K::Opened, K::Rewarded, K::Closed}},
        {"closed at once", 0.f, 0, {K::Opened, K::Closed}},
        {"closed a moment early", 1.5f, 0, {K::Opened, K::Closed}},
    };
    for (auto& c : cases) {
        VideoGame g(2.f);
        int paid = 0;
        ASSERT_TRUE(ShowRewardedVideo(&g.videos, "CoinsX2Rewarded", [&] { ++paid; }));
        g.s().Steps(1);
        ASSERT_TRUE(g.screens.Covering()) << c.what;
        EXPECT_TRUE(g.widget("AdClose").activeInHierarchy());
        g.Seconds(c.closeAfter);
        ASSERT_TRUE(g.Click("AdClose")) << c.what;
        g.s().Steps(3);
        EXPECT_FALSE(g.screens.Covering()) << c.what;
        EXPECT_EQ(g.s().rt().scene().ui().Find("AdOverlay"), nullptr) << "the video's widgets are gone";
        EXPECT_EQ(paid, c.paid) << c.what;
        EXPECT_EQ(g.heard, c.events) << c.what;
    }
}

// A player without a mouse leaves the video as one with a mouse does: the focus takes
// its Close button, and the back key presses it.
TEST(RewardedVideo, TheKeyboardAndThePadLeaveItAsTheCloseButtonDoes) {
    struct Case {
        const char* what;
        float watch;
        std::vector<const char*> keys;
        int paid;
    } cases[] = {
        {"escape before the end", 0.5f, {"escape"}, 0},
        {"backspace after the end", 2.5f, {"backspace"}, 1},
        {"the pad's B after the end", 2.5f, {"pad b"}, 1},
        {"the arrows and Return", 2.5f, {"down", "up", "return"}, 1},
        {"the d-pad and A before the end", 0.5f, {"pad down", "pad a"}, 0},
    };
    for (auto& c : cases) {
        VideoGame g(2.f);
        int paid = 0;
        ASSERT_TRUE(ShowRewardedVideo(&g.videos, "CoinsX2Rewarded", [&] { ++paid; }));
        g.s().Steps(1);
        ASSERT_TRUE(g.screens.Covering()) << c.what;
        g.Seconds(c.watch);
        for (const char* k : c.keys) {
            g.s().rt().input().TapKey(k);
            g.s().Steps(1);
        }
        g.s().Steps(2);
        EXPECT_FALSE(g.screens.Covering()) << c.what;
        EXPECT_EQ(paid, c.paid) << c.what;
        // The keys went to the video, not to the game under it.
        EXPECT_EQ(g.s().rt().time().timeScale, 1.f) << c.what << ": nothing paused";
    }
}

TEST(RewardedVideo, TheGameHoldsStillUnderTheVideo) {
    VideoGame g(2.f);
    g.s().SetInput(1);
    g.s().Steps(10);
    Vec3 before = g.s().hero().gameObject().position();
    double clock = g.s().rt().time().time;
    long steps = g.s().rt().time().fixedStepCount;
    ShowRewardedVideo(&g.videos, "ChestReward", [] {});
    g.Seconds(1);
    EXPECT_EQ(g.s().hero().gameObject().position().x, before.x) << "no step ran under the video";
    EXPECT_EQ(g.s().rt().time().time, clock);
    EXPECT_EQ(g.s().rt().time().fixedStepCount, steps);
    // Nothing beneath can be pressed: the video's panel catches the pointer.
    g.s().rt().scene().ui().Layout(1280, 720);
    g.s().rt().scene().ui().PointerDown(-1, {60, 660});
    EXPECT_EQ(g.widget("PadMove").pressedBy, 0);
    g.s().rt().scene().ui().PointerUp(-1, {60, 660});
    ASSERT_TRUE(g.Click("AdClose"));
    g.s().Steps(2);
    EXPECT_GT(g.s().hero().gameObject().position().x, before.x) << "the game runs on after the video";
}

TEST(RewardedVideo, WhatCannotShowFailsAndPaysNothing) {
    VideoGame g(1.f);
    int paid = 0;
    g.enabled = false;
    EXPECT_FALSE(g.videos.IsAvailable("ChestReward"));
    LogCapture log;
    EXPECT_FALSE(ShowRewardedVideo(&g.videos, "ChestReward", [&] { ++paid; }));
    EXPECT_TRUE(log.Contains("Rewarded video is not available"));
    // Shown regardless (a screen that did not ask first): the service refuses it.
    g.videos.Show("ChestReward", [&] { ++paid; });
    g.s().Steps(2);
    EXPECT_FALSE(g.screens.Covering());
    EXPECT_EQ(g.heard, (std::vector<AdEventKind>{K::ShowFailed}));
    // One at a time: a second video asked for while one plays fails on its own.
    g.enabled = true;
    g.heard.clear();
    g.videos.Show("ChestReward", [&] { ++paid; });
    g.videos.Show("FortuneRewarded", [&] { paid += 10; });
    g.Seconds(1.5f);
    ASSERT_TRUE(g.Click("AdClose"));
    g.s().Steps(2);
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(g.heard, (std::vector<AdEventKind>{K::Opened, K::ShowFailed, K::Rewarded, K::Closed}));
}

// A service that reports what a test tells it to, as a real one might: twice, late,
// after the close, for a video it never showed.
class ScriptedVideos : public RewardedVideoService {
public:
    using RewardedVideoService::RewardedVideoService;
    bool IsAvailable(const std::string&) override { return true; }
    bool StartVideo(uint64_t video, const std::string&, std::string&) override {
        last = video;
        ReportOpened(video);
        return true;
    }
    bool Playing() const override { return false; }
    void Rewarded(uint64_t v) { ReportRewarded(v); }
    void Closed(uint64_t v) { ReportClosed(v); }
    uint64_t last = 0;
};

TEST(RewardedVideo, ARewardReportedTwiceOrAfterTheClosePaysOnce) {
    MainLoopQueue loop;
    ScriptedVideos ads(loop);
    int a = 0, b = 0;
    ads.Show("ChestReward", [&] { ++a; });
    uint64_t first = ads.last;
    ads.Rewarded(first);
    ads.Rewarded(first);
    EXPECT_EQ(a, 0) << "nothing is paid off the main loop";
    loop.Drain();
    EXPECT_EQ(a, 1);
    ads.Show("ChestReward", [&] { ++b; });
    ads.Closed(ads.last);
    ads.Rewarded(ads.last);  // some services report the reward after the close
    ads.Rewarded(999);       // a video it never showed
    loop.Drain();
    EXPECT_EQ(b, 1);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(ads.rewardsPaid(), 2);
}

TEST(RewardedVideo, DoubleGoldAtTheEndScreenThroughAWatchedVideo) {
    struct Case {
        const char* what;
        float watch;
        int gold;
        bool logged;
    } cases[] = {{"watched", 2.5f, 80, true}, {"closed early", 0.5f, 40, false}};
    for (auto& c : cases) {
        VideoGame g(2.f, [](MemoryStore& st) {
            SeasonedPlayer(st);
            st.SetInt("MyGold", 100);
        });
        g.tally().ChangeScoreCoins(40);
        g.ReachExitAndCount();
        ASSERT_TRUE(g.Click("X2Button"));
        g.s().Steps(1);
        ASSERT_TRUE(g.screens.Covering());
        g.Seconds(c.watch);
        ASSERT_TRUE(g.Click("AdClose"));
        g.s().Steps(3);
        EXPECT_EQ(g.tally().scoreGold, c.gold) << c.what;
        EXPECT_EQ(g.store.GetInt("MyGold"), 100 + c.gold) << c.what;
        EXPECT_FALSE(g.widget("X2Button").usable) << "one video per end screen";
        std::vector<RecordingAnalytics::Event> expected;
        if (c.logged) expected = {{"reward_video", "stage_id", "1-1"}, {"reward_video", "ad_scene", "CoinsX2Rewarded"}};
        // The map drawn for the test stands at scene index -1: it reports as map 1-1.
        std::vector<RecordingAnalytics::Event> videos;
        for (auto& e : g.analytics.events)
            if (e.name == "reward_video") videos.push_back(e);
        EXPECT_EQ(videos, expected) << c.what;
    }
}

// The daily gift of the menu, as the handler reaches it.
class GiftProbe : public DailyGiftHost {
public:
    VB_COMPONENT(GiftProbe)
    void OnRewardedVideoClosed() override { ++closed; }
    void AfterSignIn(bool) override {}
    int closed = 0;
};

TEST(AdsHandler, EachPlacementLogsItsEventsAndAnyCloseResetsTheGift) {
    struct Case {
        const char* placement;
        std::vector<RecordingAnalytics::Event> events;
    } cases[] = {
        {"GiftGoldRewarded",
         {{"gold_gain", "stage_id", "2-3"}, {"gold_gain", "gold_gain_value", "200"}, {"gold_gain", "gold_gain_source", "iaa"},
          {"reward_video", "stage_id", "2-3"}, {"reward_video", "ad_scene", "GiftGoldRewarded"}}},
        {"ChestReward", {{"reward_video", "stage_id", "2-3"}, {"reward_video", "ad_scene", "ChestReward"}}},
        {"FortuneRewarded", {{"Fortune_Rewarded", "User use spinAd", ""}}},
        {"LifeBoostRewarded", {{"LifeBoost_Rewarded", "User use lifeboostAd", ""}}},
        {"ElixirBoostRewarded", {{"ElixirBoost_Rewarded", "User use elixirboostAd", ""}}},
        {"QuiverBoostRewarded", {{"QuiveryBoost_Rewarded", "User use quiveryboostAd", ""}}},
        {"SomethingElse", {}},
        {"chestreward", {}},
    };
    for (auto& c : cases) {
        VideoGame g(0.2f, [](MemoryStore& st) {
            SeasonedPlayer(st);
            st.SetInt("lvlAt", 17);
        });
        auto& probe = g.s().rt().scene().CreateObject("Gift").AddComponent<GiftProbe>();
        ASSERT_NE(AdsManager::MyInstance(), nullptr);
        AdsManager::MyInstance()->giftCoins = true;
        g.analytics.events.clear();
        bool paid = false;
        g.videos.Show(c.placement, [&] {
            EXPECT_EQ(g.analytics.events, c.events) << "the events come before the reward";
            paid = true;
        });
        g.Seconds(0.5f);
        ASSERT_TRUE(g.Click("AdClose"));
        g.s().Steps(2);
        EXPECT_TRUE(paid);
        EXPECT_EQ(g.analytics.events, c.events) << c.placement;
        EXPECT_EQ(probe.closed, 1) << c.placement;
        EXPECT_EQ(AdsManager::MyInstance()->giftCoins, std::string(c.placement) != "GiftGoldRewarded") << c.placement;
    }
}

TEST(AdsHandler, OneHandlerForTheRunAcrossScenes) {
    VideoGame g;
    AdsManager* first = AdsManager::MyInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->gameObject().persistent);
    EXPECT_EQ(first->gameObject().parent(), nullptr) << "it stands on its own to be carried over";
    // The next scene's own copy gives way to the one carried over.
    g.s().rt().LoadSceneFileNow(g.s().rt().scene().file);
    g.s().Steps(2);
    EXPECT_EQ(AdsManager::MyInstance(), first);
    EXPECT_EQ(g.s().rt().scene().FindObjectsOfType<AdsManager>().size(), 1u);
}

}  // namespace
}  // namespace vb::test

namespace vb::test {
namespace {

TEST(RewardedVideo, AListenerMayStopAfterItsServiceIsGone) {
    MainLoopQueue loop;
    std::function<void()> stop;
    int heard = 0;
    {
        ScriptedVideos ads(loop);
        stop = ads.StopListening(ads.Subscribe([&](const AdEvent&) { ++heard; }));
        ads.Show("ChestReward", [] {});
        loop.Drain();
        EXPECT_EQ(heard, 1);
        ads.Show("ChestReward", [] {});
        stop();
        loop.Drain();
        EXPECT_EQ(heard, 1) << "stopped while the service lives";
    }
    stop();  // the service is gone: nothing to do, nothing touched
    loop.Clear();
}

}  // namespace
}  // namespace vb::test
