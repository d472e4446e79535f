// Achievements on the real menu scene: progress from the counters, the claim paid once
// (across a restart and a cloud restore too), the pages, and the notice when one is
// earned in a map.
#include <gtest/gtest.h>

#include "progression/achievements.hpp"
#include "progression/keys.hpp"
#include "progression/save_game_data.hpp"
#include "tests/flow/map_fixture.hpp"
#include "tests/support/menu_fixture.hpp"

namespace vb {
namespace {

using test::MenuGame;

struct Achievs : MenuGame {
    explicit Achievs(std::function<void(MemoryStore&)> prepare = {}, MemoryStore* shared = nullptr)
        : MenuGame(std::move(prepare), shared) {
        Steps(1);
        StartManager::MyInstance()->AchievOpen();
        Steps(1);
    }
    Achievement& Get(const std::string& cls) {
        for (auto* a : rt->scene().FindObjectsOfType<Achievement>(true))
            if (cls == a->TypeName()) return *a;
        throw std::runtime_error("no achievement " + cls);
    }
    void Page(int n) {
        while (AchievementManager::MyInstance()->page < n) Click("AchievNext"), Steps(1);
    }
};

TEST(Achievements, TheTableHasFortyOnFivePagesAndEveryOneIsPlaced) {
    MenuGame g;
    std::set<std::string> classes, claims;
    for (auto& a : kAchievements) {
        classes.insert(a.className);
        claims.insert(a.claimed->name);
        EXPECT_GT(a.target, 0) << a.className;
        EXPECT_GT(a.gold, 0) << a.className;
    }
    EXPECT_EQ(classes.size(), 40u);
    EXPECT_EQ(claims.size(), 40u) << "one claimed key each";
    EXPECT_EQ(g.rt->scene().FindObjectsOfType<Achievement>(true).size(), 40u);
    // The number a claimed key ends with is the target it is given.
    for (auto& a : kAchievements) {
        std::string k = a.claimed->name;
        size_t digits = k.find_last_not_of("0123456789") + 1;
        if (digits < k.size()) { EXPECT_EQ(std::stoi(k.substr(digits)), a.target) << k; }
    }
}

// Counter, shown progress and state, for a "once" member and a "live" one.
TEST(Achievements, ProgressFromTheCounters) {
    struct Case {
        const char* cls;
        const char* counter;
        int count;
        const char* text;
        float fill;
        Achievement::State state;
    } cases[] = {
        {"AchievSlimes", "killSlimes", 0, "0/10", 0.f, Achievement::State::Locked},
        {"AchievSlimes", "killSlimes", 4, "4/10", 0.4f, Achievement::State::Locked},
        {"AchievSlimes", "killSlimes", 10, "10/10", 1.f, Achievement::State::Claimable},
        {"AchievSlimes", "killSlimes", 73, "10/10", 1.f, Achievement::State::Claimable},  // above: target/target
        {"AchievCollectAllRunes", "collectAllRunes", 5, "5/12", 5.f / 12, Achievement::State::Locked},
        {"AchievCollectFirstRune", "collectAllRunes", 3, "1/1", 1.f, Achievement::State::Claimable},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + " at " + std::to_string(c.count));
        Achievs g([&](MemoryStore& s) { s.SetInt(c.counter, c.count); });
        Achievement& a = g.Get(c.cls);
        std::string cls = c.cls;
        EXPECT_EQ(g.W(cls + "Count").text, c.text);
        EXPECT_FLOAT_EQ(g.W(cls + "Bar").fillAmount, c.fill);
        EXPECT_EQ(a.state(), c.state);
        EXPECT_EQ(g.W(cls + "Gold").text, "+" + std::to_string(a.goldAchiev));
        EXPECT_EQ(g.W(cls + "Title").text, a.row().title);
    }
}

TEST(Achievements, LiveOnesFollowTheCounterWhileTheScreenIsOpenOnceOnesDoNot) {
    Achievs g;
    g.store.SetInt("collectAllWeapon", 1);
    g.store.SetInt("killSlimes", 10);
    // The taverns' wheels turn on the menu itself: their spins count at once.
    g.store.SetInt("collectSpins", 3);
    g.Steps(2);
    EXPECT_EQ(g.W("AchievCollectFirstWeaponCount").text, "1/1");
    EXPECT_EQ(g.Get("AchievCollectFirstWeapon").state(), Achievement::State::Claimable);
    EXPECT_EQ(g.W("AchievCollectSpinsCount").text, "3/3");
    EXPECT_EQ(g.Get("AchievCollectSpins").state(), Achievement::State::Claimable);
    EXPECT_EQ(g.W("AchievCollectSpins2Count").text, "3/6");
    EXPECT_EQ(g.W("AchievSlimesCount").text, "0/10") << "read when the screen was made";
}

// On every card the texts keep clear of the claim button: the count of a large target
// ("5000/5000") and the description do not run under it.
TEST(Achievements, TextsKeepClearOfTheButtonOnEveryCard) {
    Achievs g([](MemoryStore& s) { s.SetInt("collectGoldLvl", 5000); });
    g.rt->scene().ui().Layout(1280, 720);
    auto overlap = [](const Widget& a, const Widget& b) {
        return a.screenMin.x < b.screenMax.x && b.screenMin.x < a.screenMax.x && a.screenMin.y < b.screenMax.y &&
               b.screenMin.y < a.screenMax.y;
    };
    for (auto& a : kAchievements) {
        std::string cls = a.className;
        for (const char* text : {"Count", "Title", "Text", "Gold"})
            for (const char* button : {"Lock", "Claim", "Complete"})
                EXPECT_FALSE(overlap(g.W(cls + text), g.W(cls + button))) << cls << text << " under " << button;
    }
}

TEST(Achievements, AClaimPaysOnceAndCompletes) {
    MemoryStore store;
    store.SetInt("killSlimes", 12);
    store.SetInt("MyGold", 5);
    {
        Achievs g({}, &store);
        Achievement& a = g.Get("AchievSlimes");
        ASSERT_TRUE(g.Click("AchievSlimesClaim"));
        // A second press in the same frame finds the flag.
        g.Get("AchievSlimes").claimButtonFinish();
        EXPECT_EQ(store.GetInt("MyGold"), 5 + a.goldAchiev);
        EXPECT_EQ(store.GetInt("ClaimedAchievSlime10"), 1);
        EXPECT_FALSE(store.Dirty()) << "the flag and the gold are on disk together";
        g.Steps(1);
        EXPECT_EQ(a.state(), Achievement::State::Complete);
        EXPECT_TRUE(g.Shown("AchievSlimesComplete"));
        EXPECT_FALSE(g.Shown("AchievSlimesClaim"));
        g.Steps(5);
        EXPECT_EQ(store.GetInt("MyGold"), 5 + a.goldAchiev) << "the wallet keeper keeps the paid gold";
    }
    const int paid = store.GetInt("MyGold");
    // After a restart, and after a cloud restore that replaces the wallet, the claim
    // stays made: the counters and the claims never travel with the cloud copy.
    SnapshotFields cloud = SnapshotFromStore(store);
    cloud[0] = 40;
    ASSERT_TRUE(ApplySnapshot(store, FormatSnapshot(cloud)).applied);
    store.SetInt("killSlimes", 30);
    Achievs g({}, &store);
    EXPECT_EQ(g.Get("AchievSlimes").state(), Achievement::State::Complete);
    EXPECT_EQ(g.W("AchievSlimesCount").text, "10/10");
    EXPECT_FALSE(g.Click("AchievSlimesClaim"));
    g.Get("AchievSlimes").claimButtonFinish();
    g.Steps(2);
    EXPECT_EQ(store.GetInt("MyGold"), 40);
    EXPECT_NE(paid, 40);
}

TEST(Achievements, ALockedOneCannotBeClaimed) {
    Achievs g([](MemoryStore& s) { s.SetInt("killSlimes", 9); });
    EXPECT_FALSE(g.Click("AchievSlimesClaim"));
    g.Get("AchievSlimes").claimButtonFinish();
    EXPECT_EQ(g.store.GetInt("ClaimedAchievSlime10"), 0);
    EXPECT_EQ(g.store.GetInt("MyGold"), 0);
}

TEST(Achievements, FivePagesTurnedByTheirButtons) {
    Achievs g;
    auto shownPages = [&] {
        std::string s;
        for (int p = 1; p <= 5; ++p) s += g.Shown("AchievPage" + std::to_string(p)) ? '1' : '0';
        return s;
    };
    EXPECT_EQ(shownPages(), "10000");
    EXPECT_EQ(g.W("AchievPageNumber").text, "1/5");
    EXPECT_FALSE(g.W("AchievPrev").usable);
    EXPECT_TRUE(g.W("AchievNext").usable);
    g.Page(3);
    EXPECT_EQ(shownPages(), "00100");
    EXPECT_TRUE(g.W("AchievPrev").usable);
    EXPECT_TRUE(g.W("AchievNext").usable);
    g.Page(5);
    EXPECT_EQ(shownPages(), "00001");
    EXPECT_EQ(g.W("AchievPageNumber").text, "5/5");
    EXPECT_FALSE(g.W("AchievNext").usable);
    EXPECT_FALSE(g.Click("AchievNext"));
    ASSERT_TRUE(g.Click("AchievPrev"));
    g.Steps(1);
    EXPECT_EQ(shownPages(), "00010");
    // Each page holds its eight, in table order.
    for (int i = 0; i < kAchievementCount; ++i) {
        Widget& card = g.W(std::string(kAchievements[static_cast<size_t>(i)].className) + "Card");
        EXPECT_EQ(card.parent->name, "AchievPage" + std::to_string(i / 8 + 1)) << kAchievements[static_cast<size_t>(i)].className;
    }
}

TEST(Achievements, TheReportCountsEarnedAndClaimed) {
    Achievs g([](MemoryStore& s) {
        s.SetInt("killSlimes", 60);   // two earned
        s.SetInt("ClaimedAchievSlime10", 1);
        s.SetInt("collectEndGame", 1);
    });
    nlohmann::json j = RunReport(*g.rt, 0);
    EXPECT_EQ(j["achievements"]["earned"], 3);
    EXPECT_EQ(j["achievements"]["claimed"], 1);
    ASSERT_TRUE(g.Click("AchievSlimes2Claim"));
    j = RunReport(*g.rt, 0);
    EXPECT_EQ(j["achievements"]["earned"], 3);
    EXPECT_EQ(j["achievements"]["claimed"], 2);
}

// The first shown writing of the screen that lies under the banner, or "".
std::string TextUnder(UiTree& ui, const Widget& banner) {
    ui.Layout(1280, 720);  // as a frame drawn on the reference screen
    std::vector<const Widget*> stack{&ui.root()};
    while (!stack.empty()) {
        const Widget* w = stack.back();
        stack.pop_back();
        if (w == &banner || !w->active || w->alpha <= 0) continue;
        for (auto& c : w->children) stack.push_back(c.get());
        if (!w->text.empty() && w->screenMin.x < banner.screenMax.x && banner.screenMin.x < w->screenMax.x &&
            w->screenMin.y < banner.screenMax.y && banner.screenMin.y < w->screenMax.y)
            return w->name;
    }
    return "";
}

// On the pre-map panel, whose title is the map's name, a new achievement's banner
// leaves the title and the panel's writing in view.
TEST(AchievementNoticeInTheMenu, HidesNoTitleOfTheScreenUnderIt) {
    test::MenuGame g([](MemoryStore& s) { s.SetInt("killSlimes", 9); });
    g.Steps(1);
    StartManager::MyInstance()->SetAct1();
    g.Steps(1);
    ASSERT_TRUE(g.Click("Map1"));
    g.Seconds(1);
    g.store.SetInt("killSlimes", 10);
    g.Steps(1);
    ASSERT_TRUE(g.Shown("AchievementNotice"));
    EXPECT_EQ(TextUnder(g.rt->scene().ui(), g.W("AchievementNotice")), "");
}

// In a map: the tenth slime announces the achievement, once; what was reached before
// the map, or claimed, is not news.
TEST(AchievementNoticeInAMap, AnnouncesWhatJustReachedItsTarget) {
    test::FlowGame g(test::FlowMap("\n#   P    #\n##########\n"), [](MemoryStore& s) {
        test::SeasonedPlayer(s);
        s.SetInt("killSlimes", 9);
        s.SetInt("killFrogs", 12);  // reached before
        s.SetInt("collectGoldChest", 9);
        s.SetInt("ClaimedAchievcollectGoldChest10", 1);
    });
    g.s().Steps(2);
    EXPECT_FALSE(g.widget("AchievementNotice").activeInHierarchy());
    g.store.SetInt("killSlimes", 10);
    g.store.SetInt("collectGoldChest", 10);
    g.s().Steps(1);
    ASSERT_TRUE(g.widget("AchievementNotice").activeInHierarchy());
    EXPECT_EQ(g.widget("AchievementNoticeText").text, "Slime Squasher I");
    EXPECT_EQ(g.s().audio().PlayCount("achievement"), 1);
    EXPECT_EQ(TextUnder(g.s().rt().scene().ui(), g.widget("AchievementNotice")), "") << "it hides no writing of the map's screen";
    g.s().Steps(200);
    EXPECT_FALSE(g.widget("AchievementNotice").activeInHierarchy()) << "it goes after a few seconds";
    g.store.SetInt("killSlimes", 11);
    g.s().Steps(1);
    EXPECT_FALSE(g.widget("AchievementNotice").activeInHierarchy());
}

}  // namespace
}  // namespace vb
