// The boosts of the pre-map panel: the price, one boost a visit, the video reward and
// the map that consumes them.
#include <gtest/gtest.h>

#include "flow/map_play.hpp"
#include "platform/log.hpp"
#include "player/player_stat.hpp"
#include "progression/boosts.hpp"
#include "tests/flow/map_fixture.hpp"
#include "tests/progression/menu_fixture.hpp"

namespace vb::test {
namespace {

// The menu on the pre-map panel of map 1-1.
struct PreMap : MenuPlay {
    // The act is set and given a frame before Map1 is clicked, so each test starts with the
    // pre-map panel open and the given gold in the wallet.
    explicit PreMap(int gold) : MenuPlay(gold) {
        StartManager::MyInstance()->SetAct1();
        Frames(1);
        Click("Map1");
    }
};

// The price is 125 for each boost, so 124 and 125 gold test both sides of the limit.
TEST(Boosts, TheGoldButtonsFollowTheWalletAndExactGoldLeavesNothing) {
    {
        PreMap g(124);
        g.Frames(1);
        for (const char* b : {"Boost1Gold", "Boost2Gold", "Boost3Gold"}) EXPECT_FALSE(g.W(b).usable) << b;
        // Red and white differ in the green channel: 0 for a price out of reach, 1 for one that
        // can be paid.
        EXPECT_EQ(g.W("Boost1GoldText").color.g, 0.f) << "red";
        // The purchase checks the wallet itself and does not rely on the button being disabled. A
        // refusal leaves both the gold and the boost's key as they were.
        EXPECT_FALSE(LifeBoost::MyInstance()->buyBoostForGold()) << "not even by hand";
        EXPECT_EQ(keys::Get(g.store, keys::MyGold), 124);
        EXPECT_EQ(keys::Get(g.store, keys::BoostHealth), 0);
    }
    PreMap g(125);
    g.Frames(1);
    EXPECT_TRUE(g.W("Boost2Gold").usable);
    EXPECT_EQ(g.W("Boost2GoldText").color.g, 1.f) << "white";
    ASSERT_TRUE(g.Click("Boost2"));
    EXPECT_TRUE(g.W("Boost2Window").active);
    EXPECT_FALSE(g.W("Back").active) << "the window's own back button replaces the screen's";
    ASSERT_TRUE(g.Click("Boost2Gold"));
    EXPECT_EQ(keys::Get(g.store, keys::MyGold), 0);
    EXPECT_EQ(g.W("CoinsGold").text, "0");
    EXPECT_EQ(keys::Get(g.store, keys::BoostQuivers), QuiverBoost::MyInstance()->boostQuivers);
    EXPECT_EQ(keys::Get(g.store, keys::BoostQuiversIcon), 1);
    EXPECT_FALSE(g.W("Boost2Window").active);
    EXPECT_TRUE(g.W("Back").active);
    EXPECT_FALSE(g.W("Boost2").active);
    EXPECT_TRUE(g.W("Boost2Agree").active);
    EXPECT_FALSE(g.W("Boost1").usable) << "taking one closes the other offers";
    EXPECT_FALSE(g.W("Boost3").usable);
    EXPECT_FALSE(g.store.Dirty()) << "the gold and the boost were committed together";
}

// The outfit's figures on the panel are those of the coming map: a boost taken shows in
// them at once, as the hero will have it.
TEST(Boosts, TheFiguresOfThePanelCountTheBoostTaken) {
    struct Case {
        const char* boost;
        // A function rather than a finished string, because the boosts are reached through
        // MyInstance(), and the menu holding them is built only inside the loop.
        std::function<std::string()> shows;
    } cases[] = {
        {"Boost1", [] { return "Health " + std::to_string(100 + LifeBoost::MyInstance()->boostHealth); }},
        {"Boost2", [] { return "Arrows +" + std::to_string(QuiverBoost::MyInstance()->boostQuivers); }},
        {"Boost3", [] {
             // Adding 0.5 before the cast rounds to the nearest percent, as the cast alone would
             // turn 4.9999 into 4. A change of 0.05 gives 10 + 5, so the panel should read
             // "Critical 15%".
             return "Critical " + std::to_string(10 + static_cast<int>(ElixirBoost::MyInstance()->boostElixirCritChange * 100 + 0.5f)) + "%";
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.boost);
        PreMap g(1000);
        g.Frames(1);
        // The figures are read before the purchase too, so the later match must come from the
        // boost. Without a quiver boost the panel has no arrows entry at all, not one of zero.
        const std::string before = g.W("PreHeroFigures").text;
        EXPECT_NE(before.find("Health 100"), std::string::npos) << before;
        EXPECT_NE(before.find("Critical 10%"), std::string::npos) << before;
        EXPECT_EQ(before.find("Arrows"), std::string::npos) << before;
        ASSERT_TRUE(g.Click(c.boost));
        ASSERT_TRUE(g.Click(std::string(c.boost) + "Gold"));
        g.Frames(1);
        EXPECT_NE(g.W("PreHeroFigures").text.find(c.shows()), std::string::npos) << g.W("PreHeroFigures").text;
    }
}

TEST(Boosts, OneBoostAVisitWhetherPaidOrWatched) {
    PreMap g(1000);
    ASSERT_TRUE(ElixirBoost::MyInstance()->buyBoostForGold());
    // The 875 gold left would pay for this one, so the refusal comes from the boost already taken
    // and not from the wallet.
    EXPECT_FALSE(LifeBoost::MyInstance()->buyBoostForGold());
    EXPECT_EQ(keys::Get(g.store, keys::MyGold), 1000 - 125);
    EXPECT_FLOAT_EQ(keys::Get(g.store, keys::BoostElixirCritChange), 0.05f);
    EXPECT_FLOAT_EQ(keys::Get(g.store, keys::BoostElixirCritDmg), 0.2f);
    EXPECT_EQ(keys::Get(g.store, keys::BoostHealth), 0);
    // A video watched meanwhile for another boost pays nothing.
    QuiverBoost::MyInstance()->buyBoostForAd();
    ASSERT_EQ(g.ads.shown.size(), 1u);
    // The second member of a shown video is its reward callback, called here by hand as if the
    // video had been watched to the end. The limit must hold at this point too, not only when the
    // video is asked for.
    g.ads.shown[0].second();
    EXPECT_EQ(keys::Get(g.store, keys::BoostQuivers), 0);
}

TEST(Boosts, AWatchedVideoGivesTheBoostWithoutGoldOnceAndOnlyWhileTheMenuStands) {
    PreMap g(0);
    g.Click("Boost1");
    ASSERT_TRUE(g.Click("Boost1Video"));
    ASSERT_EQ(g.ads.shown.size(), 1u);
    EXPECT_EQ(g.ads.shown[0].first, "LifeBoostRewarded");
    EXPECT_EQ(keys::Get(g.store, keys::BoostHealth), 0) << "nothing before the video has paid";
    g.ads.shown[0].second();
    // The second call must not add the boost again: the key holds boostHealth once, not twice.
    g.ads.shown[0].second();  // reported twice
    EXPECT_EQ(keys::Get(g.store, keys::BoostHealth), LifeBoost::MyInstance()->boostHealth);
    EXPECT_EQ(keys::Get(g.store, keys::BoostHealthIcon), 1);
    EXPECT_EQ(keys::Get(g.store, keys::MyGold), 0);
    EXPECT_TRUE(g.W("Boost1Agree").active);
    EXPECT_FALSE(g.W("Boost1Window").active);

    // A reward that arrives after the menu is gone touches nothing.
    PreMap late(0);
    ElixirBoost::MyInstance()->buyBoostForAd();
    // The callback is copied out so that it can still be called after the scene change has removed
    // the menu it came from.
    auto pay = late.ads.shown.at(0).second;
    late.rt().LoadSceneNow(0);
    late.Frames(1);
    pay();
    EXPECT_EQ(keys::Get(late.store, keys::BoostElixirCritChange), 0.f);

    PreMap none(0);
    none.ads.available = false;
    // The capture has to exist before the request, or the message would be missed.
    LogCapture log;
    QuiverBoost::MyInstance()->buyBoostForAd();
    EXPECT_TRUE(none.ads.shown.empty());
    EXPECT_TRUE(log.Contains("Rewarded video is not available"));
}

TEST(Boosts, TheLifeAndQuiverServeOneMapAndTheElixirLastsUntilTheMenu) {
    FlowGame g(FlowMap(R"(
#                #
#  P             #
##################
)"), [](MemoryStore& s) {
        // The boosts are set after SeasonedPlayer, so nothing it writes can replace them.
        SeasonedPlayer(s);
        keys::Set(s, keys::BoostHealth, 5);
        keys::Set(s, keys::BoostQuivers, 5);
        keys::Set(s, keys::BoostElixirCritChange, 0.05f);
        keys::Set(s, keys::BoostElixirCritDmg, 0.2f);
    });
    g.s().Steps(2);
    auto* stat = g.s().hero().gameObject().GetComponent<PlayerStat>();
    // The health boost of 5 is taken off again to get the hero's plain maximum, which the second
    // map must show.
    const float base = stat->health->MyMaxValue() - 5;
    const int arrows = g.tally().scoreQuiver;
    // Reading a boost also clears its key, and that is what limits it to one map.
    EXPECT_EQ(keys::Get(g.store, keys::BoostHealth), 0) << "read once by the hero";
    EXPECT_EQ(keys::Get(g.store, keys::BoostQuivers), 0) << "read once by the map";
    // The next map, straight from the end screen: no life or quiver boost any more.
    g.s().rt().LoadSceneFileNow(g.s().rt().scene().file, 1);
    g.s().Steps(2);
    // The hero is looked up afresh, since the load replaced the scene that `stat` belonged to.
    auto* again = g.s().hero().gameObject().GetComponent<PlayerStat>();
    EXPECT_FLOAT_EQ(again->health->MyMaxValue(), base);
    // The first map's count included the 5 boosted arrows, so the second must start with exactly 5
    // fewer.
    EXPECT_EQ(Manager::MyInstance()->scoreQuiver, arrows - 5);
    EXPECT_FLOAT_EQ(keys::Get(g.store, keys::BoostElixirCritChange), 0.05f) << "the elixir lasts";
}

}  // namespace
}  // namespace vb::test
