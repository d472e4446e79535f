// The daily gift on the real menu scene, with the time server answered by hand: the
// claim cycle, the countdown, server days, and servers that answer badly or not at all.
#include <algorithm>
#include <gtest/gtest.h>

#include "platform/log.hpp"
#include "progression/daily_gift.hpp"
#include "progression/keys.hpp"
#include "tests/support/menu_fixture.hpp"

namespace vb {
namespace {

using test::MenuGame;

struct Gift : MenuGame {
    explicit Gift(std::function<void(MemoryStore&)> prepare = {}, MemoryStore* shared = nullptr)
        : MenuGame(std::move(prepare), shared) {
        // An hour between claims, as the countdown's examples have it.
        daily().hours = 1;
        Steps(1);
        StartManager::MyInstance()->GiftInfo();  // the main menu's gift button
    }
    DailyReward& daily() { return *DailyReward::MyInstance(); }
    std::string state() { return daily().ReportState(); }
    std::string label() { return W("GiftTimeLabel").text; }
    bool claimable() { return W("GiftClaim").usable; }
    // The server answers the check in flight and the screen takes it in.
    void Answer(const std::string& body, int status = 200) {
        ASSERT_GT(http.InFlight(), 0u) << "no request to answer";
        ServerSays(body, status);
        Steps(2);
    }
    std::string timer() { return keys::Get(store, keys::giftTimer); }
    int32_t date() { return keys::Get(store, keys::giftDate); }
};

void ClaimedAt(MemoryStore& s, const char* time, int32_t date) {
    keys::Set(s, keys::giftTimer, time);
    keys::Set(s, keys::giftDate, date);
}

TEST(DailyGift, ANewPlayerClaimsOnceTheServerHasAnswered) {
    Gift g;
    EXPECT_EQ(g.state(), "checking");
    EXPECT_EQ(g.label(), "Checking");
    EXPECT_FALSE(g.claimable()) << "no claim before the server has spoken";
    EXPECT_EQ(g.http.sent.at(0).request.url, kDefaultTimeUrl);
    g.Answer("2024-05-01/10:00:00");
    EXPECT_EQ(g.state(), "claim");
    EXPECT_EQ(g.label(), "CLAIM");
    EXPECT_TRUE(g.claimable());
    EXPECT_TRUE(g.Shown("GiftInteraction")) << "the gift box floats while it can be claimed";
}

// Never claimed, the gift is there at any hour: half past midnight is no reason to wait
// for the rest of a countdown that was never started.
TEST(DailyGift, ANeverClaimedGiftIsThereJustAfterMidnight) {
    Gift g;
    g.Answer("2024-05-01/00:30:00");
    EXPECT_EQ(g.state(), "claim");
    EXPECT_EQ(g.timer(), "") << "nothing is stored before a claim";
}

TEST(DailyGift, WithoutAVideoTheGiftWaits) {
    Gift g;
    g.ads.available = false;
    g.Answer("2024-05-01/10:00:00");
    EXPECT_EQ(g.state(), "wait");
    EXPECT_EQ(g.label(), "WAIT...");
    EXPECT_FALSE(g.claimable());
    g.ads.available = true;
    g.Steps(1);
    EXPECT_TRUE(g.claimable());
}

TEST(DailyGift, AClaimPaysOnceAndStartsTheCountdownFromTheServersTime) {
    Gift g([](MemoryStore& s) { s.SetInt("MyGold", 50); });
    g.Answer("2024-05-01/10:00:00");
    ASSERT_TRUE(g.Click("GiftClaim"));
    EXPECT_EQ(g.ads.Count("GiftGoldRewarded"), 1);
    EXPECT_EQ(g.timer(), "") << "nothing is spent before the video pays";
    EXPECT_FALSE(g.Click("GiftClaim")) << "the button closes at the claim";
    // A service reporting the one video twice pays once.
    g.ads.Reward(2);
    g.Steps(1);
    EXPECT_EQ(g.store.GetInt("MyGold"), 250);
    EXPECT_EQ(g.timer(), "Standby") << "the claim, with the gold";
    EXPECT_FALSE(g.store.Dirty()) << "on disk together";
    using E = RecordingAnalytics::Event;
    const std::vector<E> paid{{"gold_gain", "stage_id", "3-8"}, {"gold_gain", "gold_gain_value", "200"},
                              {"gold_gain", "gold_gain_source", "iaa"}, {"reward_video", "stage_id", "3-8"},
                              {"reward_video", "ad_scene", "GiftGoldRewarded"}};
    ASSERT_GE(g.analytics.events.size(), paid.size());
    EXPECT_EQ(std::vector<E>(g.analytics.events.end() - 5, g.analytics.events.end()), paid);
    EXPECT_EQ(g.analytics.Count("gold_gain"), 3);
    EXPECT_EQ(g.state(), "checking");
    g.Answer("2024-05-01/10:00:05");
    EXPECT_EQ(g.timer(), "10:00:05");
    EXPECT_EQ(g.date(), 20240501);
    EXPECT_EQ(g.state(), "countdown");
    EXPECT_FALSE(g.claimable());
}

// A gift video closed before its end pays nothing and spends nothing: the gift is there
// to be claimed again, as it is after a video that could not be shown at all.
TEST(DailyGift, AVideoClosedUnwatchedLeavesTheGiftToClaim) {
    Gift g([](MemoryStore& s) { s.SetInt("MyGold", 50); });
    g.Answer("2024-05-01/10:00:00");
    ASSERT_TRUE(g.Click("GiftClaim"));
    EXPECT_FALSE(g.claimable()) << "closed while the video plays";
    g.ads.Close();
    g.Steps(2);
    EXPECT_EQ(g.state(), "checking");
    g.Answer("2024-05-01/10:00:20");
    EXPECT_EQ(g.store.GetInt("MyGold"), 50);
    EXPECT_EQ(g.timer(), "");
    EXPECT_EQ(g.state(), "claim");
    ASSERT_TRUE(g.Click("GiftClaim")) << "claimed again";
    g.ads.Reward();
    g.ads.Close();
    g.Steps(2);
    g.Answer("2024-05-01/10:01:00");
    EXPECT_EQ(g.store.GetInt("MyGold"), 250);
    EXPECT_EQ(g.timer(), "10:01:00");
    EXPECT_EQ(g.state(), "countdown");
}

// A countdown of 1:00:00 started at 10:00:00 shows 01:00:00 in its first second,
// 00:59:59 in the next, and the gift is there again at 11:00:00.
TEST(DailyGift, TheCountdownRunsOutAgainstTheServer) {
    Gift g([](MemoryStore& s) { ClaimedAt(s, "10:00:00", 20240501); });
    g.Answer("2024-05-01/10:00:00");
    EXPECT_EQ(g.label(), "01:00:00");
    g.Seconds(0.5);
    EXPECT_EQ(g.label(), "01:00:00");
    g.Seconds(1.0);
    EXPECT_EQ(g.label(), "00:59:59");
    EXPECT_FALSE(g.claimable());
    size_t asked = g.http.sent.size();
    g.FastForward(3600);
    EXPECT_EQ(g.state(), "checking") << "the countdown's end asks the server again";
    EXPECT_GT(g.http.sent.size(), asked);
    g.Answer("2024-05-01/11:00:00");
    EXPECT_EQ(g.state(), "claim");
    EXPECT_EQ(g.label(), "CLAIM");
}

// Any video closing (a boost's, a wheel's) makes the countdown ask the server again.
TEST(DailyGift, AClosedVideoSendsTheCountdownBackToTheServer) {
    Gift g([](MemoryStore& s) { ClaimedAt(s, "10:00:00", 20240501); });
    g.Answer("2024-05-01/10:20:00");
    ASSERT_EQ(g.state(), "countdown");
    g.ads.Show("LifeBoostRewarded", [] {});
    g.ads.Close();
    g.Steps(2);
    EXPECT_EQ(g.state(), "checking");
    g.Answer("2024-05-01/10:45:00");
    EXPECT_EQ(g.state(), "countdown");
    EXPECT_EQ(g.label(), "00:15:00");
}

TEST(DailyGift, AStoredCountdownKeepsTheGiftClosedUntilTheServerSaysItIsOver) {
    struct Case {
        const char* timer;
        const char* reply;
        const char* state;
    } cases[] = {
        {"10:00:00", "2024-05-01/10:30:00", "countdown"},  // half an hour left
        {"10:00:00", "2024-05-01/11:00:00", "claim"},      // the hour is over
        {"23:30:00", "2024-05-02/00:10:00", "claim"},      // a new server day
        {"Standby", "2024-05-01/12:00:00", "countdown"},   // claimed, never timed: the wait starts now
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.timer) + " then " + c.reply);
        Gift g([&](MemoryStore& s) { ClaimedAt(s, c.timer, 20240501); });
        // However long the server takes, the stored claim holds the gift shut.
        for (int i = 0; i < 50; ++i) {
            EXPECT_FALSE(g.claimable());
            EXPECT_FALSE(g.Click("GiftClaim"));
            g.Steps(1);
        }
        EXPECT_EQ(g.ads.shown.size(), 0u);
        g.Answer(c.reply);
        EXPECT_EQ(g.state(), c.state);
        EXPECT_EQ(g.claimable(), std::string(c.state) == "claim");
    }
}

// A server that cannot be read counts as offline: nothing is claimed and the stored
// claim is never written from what it said.
TEST(DailyGift, ABadServerIsOfflineAndWritesNothing) {
    struct Case {
        const char* name;
        HttpReply reply;
        bool standbyToo = true;  // also against a claim whose time is not known yet
    } cases[] = {
        {"refused", HttpReply::Failed("connection refused")},
        {"timed out", HttpReply::Failed("no complete reply within 6 s")},
        {"too large", HttpReply::Failed("the reply is larger than 1024 bytes")},
        {"an error status", HttpReply::Text(500, "2024-05-01/10:00:00")},
        {"empty", HttpReply::Text(200, "")},
        {"malformed", HttpReply::Text(200, "2024-05-01T10:00:00Z")},
        {"out of range", HttpReply::Text(200, "2024-05-01/25:00:00")},
        {"garbage", HttpReply::Text(200, std::string("\x01\xff<script>", 10))},
        {"the date went back", HttpReply::Text(200, "2024-04-30/12:00:00")},
        {"the time went back", HttpReply::Text(200, "2024-05-01/09:59:59"), false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* stored : {"10:00:00", "Standby"}) {
            SCOPED_TRACE(stored);
            if (!c.standbyToo && std::string(stored) == "Standby") continue;
            LogCapture log;
            Gift g([&](MemoryStore& s) { ClaimedAt(s, stored, 20240501); });
            g.http.AnswerLast(c.reply);
            g.Steps(2);
            EXPECT_EQ(g.state(), "offline");
            EXPECT_EQ(g.label(), "OFFLINE");
            EXPECT_FALSE(g.claimable());
            EXPECT_FALSE(g.Click("GiftClaim"));
            EXPECT_EQ(g.timer(), stored);
            EXPECT_EQ(g.date(), 20240501);
            EXPECT_EQ(g.ads.shown.size(), 0u);
            bool back = std::string(c.name).find("went back") != std::string::npos;
            EXPECT_TRUE(log.Contains(back ? "earlier than the stored claim" : "time server: no time from")) << "logged";
        }
    }
}

TEST(DailyGift, ANewPlayerWithABadServerGetsNothingEither) {
    Gift g([](MemoryStore& s) { s.SetInt("MyGold", 10); });
    g.http.AnswerLast(HttpReply::Text(200, "tomorrow"));
    g.Seconds(2);
    EXPECT_EQ(g.state(), "offline");
    EXPECT_FALSE(g.Click("GiftClaim"));
    EXPECT_EQ(g.timer(), "");
    EXPECT_EQ(g.store.GetInt("MyGold"), 10);
}

TEST(DailyGift, OfflineTriesAgainAndComesBack) {
    LogCapture log;
    auto logged = [&](const std::string& part) {
        return std::count_if(log.Lines().begin(), log.Lines().end(),
                             [&](const std::string& l) { return l.find(part) != std::string::npos; });
    };
    Gift g;
    g.http.AnswerLast(HttpReply::Failed("Failed to connect to 127.0.0.1 port 8088 after 22 ms: Couldn't connect"));
    g.Steps(2);
    ASSERT_EQ(g.state(), "offline");
    size_t asked = g.http.sent.size();
    g.Seconds(5);
    EXPECT_EQ(g.http.sent.size(), asked) << "no hammering of a server that is down";
    g.Seconds(6);
    EXPECT_EQ(g.http.sent.size(), asked + 1);
    EXPECT_EQ(g.state(), "checking");
    // The same trouble, only slower this time, is not logged again at every retry.
    g.http.AnswerLast(HttpReply::Failed("Failed to connect to 127.0.0.1 port 8088 after 129 ms: Couldn't connect"));
    g.Steps(2);
    EXPECT_EQ(logged("no time from"), 1);
    g.Seconds(11);
    g.http.AnswerLast(HttpReply::Failed("Could not resolve host: time.example"));
    g.Steps(2);
    EXPECT_EQ(logged("no time from"), 2) << "another trouble is news";
    g.Seconds(11);
    g.Answer("2024-05-01/10:00:00");
    EXPECT_EQ(g.state(), "claim");
    EXPECT_EQ(logged("answers again"), 1);
}

TEST(DailyGift, ALateOrDoubledAnswerIsTakenOnce) {
    Gift g([](MemoryStore& s) { ClaimedAt(s, "Standby", 20240501); });
    g.Seconds(3);  // late
    EXPECT_EQ(g.state(), "checking");
    g.http.AnswerLast(HttpReply::Text(200, "2024-05-01/10:00:00"), 2);
    g.Steps(3);
    EXPECT_EQ(g.timer(), "10:00:00");
    EXPECT_EQ(g.state(), "countdown");
    EXPECT_EQ(g.rt->scene().FindObjectOfType<TimeManager>()->answers, 1) << "the second answer to one request is dropped";
}

TEST(DailyGift, WithoutNetworkTheScreenSaysOffline) {
    Gift g;
    g.network.up = false;
    g.Answer("2024-05-01/10:00:00");
    EXPECT_EQ(g.label(), "Offline");
    EXPECT_EQ(g.state(), "offline");
    EXPECT_FALSE(g.claimable());
    g.network.up = true;
    g.Steps(1);
    EXPECT_EQ(g.state(), "checking") << "the network's return is a reason to ask again";
    g.Answer("2024-05-01/10:00:00");
    EXPECT_TRUE(g.claimable());
}

// A stored claim that does not read back as a time cannot pay out early: the wait
// starts again from the server's time.
TEST(DailyGift, ACorruptStoredClaimRestartsTheCountdown) {
    struct Case {
        const char* timer;
        int32_t date;
    } cases[] = {{"25:99:00", 20240501}, {"yesterday", 20240501}, {"10:00:00", 20241341}, {"10:00:00", 0}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.timer);
        LogCapture log;
        Gift g([&](MemoryStore& s) { ClaimedAt(s, c.timer, c.date); });
        g.Answer("2024-06-01/08:00:00");
        EXPECT_EQ(g.state(), "countdown");
        EXPECT_EQ(g.timer(), "08:00:00");
        EXPECT_EQ(g.date(), 20240601);
        EXPECT_TRUE(log.Contains("is not a time"));
    }
}

TEST(DailyGift, TheRedDotMarksTheGiftEntryWhileItCanBeClaimed) {
    // The dot sits on the quick menu's gift entry, shown with the quick menu's list; the
    // main menu's gift button says the same with its "!".
    Gift g([](MemoryStore& s) { ClaimedAt(s, "10:00:00", 20240501); });
    auto marks = [&](bool shown) {
        EXPECT_EQ(g.W("GiftRedDot").active, shown);
        EXPECT_EQ(g.W("!").active, shown);
    };
    marks(false);
    g.Answer("2024-05-01/10:20:00");
    marks(false);
    g.FastForward(40 * 60 + 1);
    g.Answer("2024-05-01/11:00:01");
    marks(true);
    ASSERT_TRUE(g.Click("GiftClaim"));
    g.Steps(1);
    marks(false);
}

TEST(DailyGift, TheAddressComesFromTheStore) {
    Gift g([](MemoryStore& s) { s.SetString("timeUrl", "https://time.example/getdate.php"); });
    EXPECT_EQ(g.http.sent.at(0).request.url, "https://time.example/getdate.php");
    EXPECT_LE(g.http.sent.at(0).request.maxReplyBytes, 4096u);
    EXPECT_GT(g.http.sent.at(0).request.totalTimeoutSeconds, 0);
}

// The time manager outlives the menu, one of it; a removed one gives up its request.
TEST(TimeManagerLife, OneSurvivesSceneChangesAndARemovedOneCancels) {
    Gift g;
    auto* first = TimeManager::MyInstance();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->gameObject().persistent);
    g.rt->LoadSceneNow(0);
    g.Steps(2);
    auto all = g.rt->scene().FindObjectsOfType<TimeManager>();
    ASSERT_EQ(all.size(), 1u) << "the menu's new one stands down";
    EXPECT_EQ(all[0], first);
    ASSERT_GT(g.http.InFlight(), 0u);
    g.rt->scene().Destroy(&first->gameObject());
    g.Steps(1);
    EXPECT_EQ(g.http.InFlight(), 0u);
}

TEST(DailyGift, ASignInAsksTheServerAgain) {
    Gift g([](MemoryStore& s) { ClaimedAt(s, "10:00:00", 20240501); });
    g.Answer("2024-05-01/10:30:00");
    ASSERT_EQ(g.state(), "countdown");
    g.daily().AfterSignIn(true);
    g.Steps(1);
    EXPECT_EQ(g.state(), "checking");
    EXPECT_FALSE(g.claimable()) << "a sign-in alone opens no gift";
    g.Answer("2024-05-01/11:00:00");
    EXPECT_EQ(g.state(), "claim");
}

// The gift box floats while the gift can be claimed, and stands still otherwise.
TEST(DailyGift, TheGiftBoxFloatsWhileItCanBeClaimed) {
    Gift g;
    Widget& box = g.W("GiftBox");
    const Vec2 rest = box.offset, size = box.size;
    g.Steps(20);
    EXPECT_EQ(box.offset.y, rest.y);
    g.Answer("2024-05-01/10:00:00");
    ASSERT_TRUE(g.Shown("GiftInteraction"));
    float low = rest.y, high = rest.y, narrowest = size.x;
    for (int i = 0; i < 200; ++i) {
        g.Steps(1);
        low = std::min(low, box.offset.y);
        high = std::max(high, box.offset.y);
        narrowest = std::min(narrowest, box.size.x);
    }
    EXPECT_GT(high - low, 10.f) << "it bobs";
    EXPECT_LT(narrowest, size.x * 0.5f) << "it turns";
    EXPECT_EQ(box.size.y, size.y);
}

TEST(DailyGift, TheReportFollowsTheScreen) {
    Gift g;
    nlohmann::json j = RunReport(*g.rt, 0);
    EXPECT_EQ(j["gift"], "checking");
    g.Answer("2024-05-01/10:00:00");
    j = RunReport(*g.rt, 0);
    EXPECT_EQ(j["gift"], "claim");
}

}  // namespace
}  // namespace vb
