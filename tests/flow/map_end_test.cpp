// The end of a map: the exit zone, the end screen's economy, count-up and records, and
// the three ways out, headless.
#include <gtest/gtest.h>

#include "app/game_setup.hpp"
#include "enemies/entity.hpp"
#include "platform/physics.hpp"
#include "platform/render.hpp"
#include "platform/services.hpp"
#include "tests/flow/map_fixture.hpp"

namespace vb::test {
namespace {

// The hero walks right into the exit zone.
const char* kRun = R"(
#                              #
#                              #
#                              #
#    P       X                 #
################################
)";

// A map whose exit lies eight columns to the hero's right, with a network the test can switch off.
// A test fills the tally and sets the map number first, then calls ReachExit, which settles gold,
// records and unlock, then FinishCount, after which the buttons can be clicked. Values set after
// ReachExit come too late for the win.
struct EndGame : FlowGame {
    // `wholeGame`: every map of the play order is there, so each end screen has its next
    // map to offer; otherwise the game's own scene table, as it stands.
    explicit EndGame(std::function<void(MemoryStore&)> prepare = SeasonedPlayer, bool wholeGame = true)
        : FlowGame(FlowMap(kRun, {{'X', "ExitZone"}}), std::move(prepare)) {
        // Every number points at the drawing already loaded, so a next map exists for each end
        // screen without needing its real file.
        if (wholeGame)
            for (int n = 1; n <= keys::kMapCount; ++n) game->rt().AddScene(n, game->rt().scene().file);
        game->Steps(1);
        // Set once the scene is up and before the hero moves, so the end screen sees this network
        // from its first look.
        game->rt().services().network = &network;
    }
    FixedNetwork network{true};
    EndMap& end() { return *EndMap::MyInstance(); }
    PopupMap& exit() { return *PopupMap::MyInstance(); }
    // Walks for at most 300 steps. A failed ASSERT in a helper leaves the helper and not the test,
    // so a failure here is usually followed by others from the lines after the call; the first one
    // is the cause.
    void ReachExit() {
        s().SetInput(1);
        ASSERT_TRUE(s().StepUntil([&] { return exit().victory; }, 300)) << "the hero never reached the exit";
        s().SetInput(0);
    }
    // The limit of 1000 steps leaves ample room for the fade and the longest count tried here, 75
    // steps. Offline x2True is set without a count, so this returns then too.
    void FinishCount() {
        ASSERT_TRUE(s().StepUntil([&] { return end().x2True; }, 1000)) << "the count-up never ended";
    }
};

// In the first case 3 secrets and 2 chests make 5 x 25 = 125. The wallet goes from 100 to 100 + 40
// + 125 = 265, while collectGoldLvl goes from 10 to 50 because the bonus is left out of it.
TEST(MapEnd, TheBonusIs25PerSecretAndChestAndTheWalletGetsTheMapsGold) {
    struct Case {
        int secrets, chests, gold, bonus;
    } cases[] = {{3, 2, 40, 125}, {0, 0, 40, 0}, {1, 0, 0, 25}, {0, 0, 0, 0}};
    for (auto c : cases) {
        EndGame g([](MemoryStore& st) {
            SeasonedPlayer(st);
            // Both counters start above zero, so a win that overwrote them instead of adding would
            // show.
            st.SetInt("MyGold", 100);
            st.SetInt("collectGoldLvl", 10);
        });
        auto& t = g.tally();
        t.yourSecreatPleaceCount = c.secrets;
        t.yourChestCount = c.chests;
        t.ChangeScoreCoins(c.gold);
        g.ReachExit();
        std::string what = "secrets " + std::to_string(c.secrets) + " chests " + std::to_string(c.chests);
        EXPECT_EQ(g.end().bonusGold, c.bonus) << what;
        EXPECT_EQ(g.widget("TextBonusGold").text, "+" + std::to_string(c.bonus)) << what;
        EXPECT_EQ(g.store.GetInt("collectGoldLvl"), 10 + c.gold) << "the counter takes the gold without the bonus";
        EXPECT_EQ(g.store.GetInt("MyGold"), 100 + c.gold + c.bonus) << what;
        // Checked before any further step, so the write has to be part of the win itself; a player
        // who quits during the count-up keeps the gold.
        EXPECT_FALSE(g.store.Dirty()) << "the win is on disk at once";
        g.FinishCount();
        // The figure on the screen includes the bonus: 165 in the first case.
        EXPECT_EQ(g.widget("TextEndGold").text, std::to_string(c.gold + c.bonus));
    }
}

// A video that is there for every placement and pays at once: the reward runs inside Show, before
// it returns, so the doubling is complete when the click is. The placements asked for are kept for
// the test to compare.
class AlwaysAds : public RewardedAds {
public:
    bool IsAvailable(const std::string&) override { return true; }
    void Show(const std::string& placement, std::function<void()> onRewarded) override {
        shown.push_back(placement);
        onRewarded();
    }
    std::vector<std::string> shown;
};

// The map earns 30 + 25 = 55. A paid video makes that 110 and the wallet 210, not 310: the 100
// from before the map is not doubled. Without a video the wallet stays at 155.
TEST(MapEnd, DoubleGoldDoublesTheMapsPartOfTheWalletOnlyWhenAVideoPays) {
    for (bool available : {true, false}) {
        // The services outlive the game, whose scene lets go of them as it goes.
        AlwaysAds ads;
        NoRewardedAds none;
        EndGame g([](MemoryStore& st) {
            SeasonedPlayer(st);
            st.SetInt("MyGold", 100);
        });
        // The two ad services are unrelated types to the conditional operator, so one is cast to
        // the shared base to give the expression a type.
        g.s().rt().services().ads = available ? static_cast<RewardedAds*>(&ads) : &none;
        g.tally().ChangeScoreCoins(30);
        g.tally().yourChestCount = 1;  // +25
        g.ReachExit();
        g.FinishCount();
        ASSERT_TRUE(g.widget("X2Button").usable);
        ASSERT_TRUE(g.Click("X2Button"));
        g.s().Steps(2);
        // The button is spent by the click whether or not a video paid, so the gold cannot be
        // doubled twice.
        EXPECT_FALSE(g.widget("X2Button").usable);
        int mapGold = available ? 110 : 55;
        EXPECT_EQ(g.tally().scoreGold, mapGold) << "video " << available;
        EXPECT_EQ(g.store.GetInt("MyGold"), 100 + mapGold) << "video " << available;
        EXPECT_EQ(g.widget("TextEndGold").text, std::to_string(mapGold));
        if (available) { EXPECT_EQ(ads.shown, std::vector<std::string>{"CoinsX2Rewarded"}); }
    }
}

// The stored unlock is the larger of what was there and the next map: finishing 20 gives 21 over a
// stored 20 or 0 but leaves 25 alone. Map 36 has nothing after it and keeps 36.
TEST(MapEnd, TheUnlockNeverGoesDown) {
    struct Case {
        // A row without placedNext gets 0, which leaves the next map to the end screen's table. In
        // the last row 6 replaces the 4 that would follow map 3, and the unlock jumps to 6.
        int map, lvlAt, expected, placedNext = 0;
    } cases[] = {{20, 25, 25}, {20, 20, 21}, {20, 0, 21}, {1, 1, 2}, {36, 36, 36}, {14, 14, 15},
                 // The placement may name the next map itself.
                 {3, 2, 6, 6}};
    for (auto c : cases) {
        EndGame g([&](MemoryStore& st) {
            SeasonedPlayer(st);
            st.SetInt("lvlAt", c.lvlAt);
        });
        // Both are read when the exit fires, so they have to be in place before the hero walks.
        g.end().mapNumber = c.map;
        g.end().nextScenaLoadSet = c.placedNext;
        g.ReachExit();
        EXPECT_EQ(g.store.GetInt("lvlAt"), c.expected) << "map " << c.map << " lvlAt " << c.lvlAt;
    }
}

TEST(MapEnd, ARecordIsWrittenOnlyWhenTheRunBeatsTheStoredBest) {
    // The copy is what the selection screen last noted, the record what the map itself stored, and
    // the run is measured against the record. With copy 0, record 3 and run 1, a comparison with
    // the copy would lower the record to 1.
    struct Case {
        const char* what;
        int copy, record, run, expected;
    } cases[] = {
        {"first win", 0, 0, 2, 2},
        {"beaten", 1, 1, 2, 2},
        {"equal", 2, 2, 2, 2},
        {"worse", 3, 3, 1, 3},
        // Replayed without the selection screen: its copy is stale, the record is not.
        {"replay below the record", 0, 3, 1, 3},
        {"replay above the record", 0, 3, 5, 5},
    };
    for (auto c : cases) {
        EndGame g([&](MemoryStore& st) {
            SeasonedPlayer(st);
            st.SetInt("chestCountOld1_2", c.copy);
            st.SetInt("yourChestCount1_2", c.record);
            st.SetInt("secretCountOld1_2", c.copy);
            st.SetInt("yourSecretCount1_2", c.record);
        });
        g.end().mapNumber = 2;
        // Chests and secrets get the same numbers, so one table covers both records.
        g.tally().yourChestCount = c.run;
        g.tally().yourSecreatPleaceCount = c.run;
        g.ReachExit();
        g.s().Steps(3);
        EXPECT_EQ(g.store.GetInt("yourChestCount1_2"), c.expected) << c.what;
        EXPECT_EQ(g.store.GetInt("yourSecretCount1_2"), c.expected) << c.what;
        // The end screen must leave the copy alone even when it writes a new record.
        EXPECT_EQ(g.store.GetInt("chestCountOld1_2"), c.copy) << "the copy belongs to the selection screen";
    }
}

// The record's key uses act and place in the act: map 28 is 2_14, and map 36 is 3_8, since two
// acts of 14 come before it.
TEST(MapEnd, ABossMapKeepsTheBossRecordAndShowsOneOfOne) {
    struct Case {
        int map;
        const char* key;
        int act;
    } cases[] = {{14, "yourDeadthBossCount1_14", 1}, {28, "yourDeadthBossCount2_14", 2}, {36, "yourDeadthBossCount3_8", 3}};
    for (auto c : cases) {
        EndGame g;
        g.end().mapNumber = c.map;
        // Four ordinary chests are put in the tally to show that a boss map's screen does not
        // count them: it still reads 1 / 1.
        g.tally().yourChestCount = 4;
        g.tally().CountBossChest(c.act);
        g.ReachExit();
        g.s().Steps(2);
        EXPECT_EQ(g.store.GetInt(c.key), 1) << c.key;
        EXPECT_EQ(g.widget("TextChests").text, "1 / 1");
        EXPECT_EQ(g.widget("TextSecrets").text, "1 / 1");
        EXPECT_EQ(g.end().variant().className, std::string(c.map == 14 ? "EndMap1_14" : c.map == 28 ? "EndMap2_14" : "EndMap3_8"));
    }
}

// The expected steps fit an increment of gold / 75 rounded up: 1000 adds 14 at a time and needs 72
// steps, 75 adds 1 and needs 75, 76 adds 2 and needs 38. So no count here takes longer than 75
// steps, however much gold there is.
TEST(MapEnd, TheCountUpRunsInStepsAndGivesTheButtonsBackAtTheEnd) {
    struct Case {
        int gold, steps;
        const char* last;
    } cases[] = {{1000, 72, "1,000"}, {75, 75, "75"}, {76, 38, "76"}, {1, 1, "1"}, {0, 0, "0"}};
    for (auto c : cases) {
        EndGame g;
        g.tally().ChangeScoreCoins(c.gold);
        g.ReachExit();
        // With no gold there is nothing to count and the buttons may be back already, so the
        // locked state is checked just for the other rows.
        if (c.gold > 0) {
            EXPECT_FALSE(g.widget("NextMap").usable) << c.gold;
            EXPECT_FALSE(g.widget("MainMenu").usable);
            EXPECT_FALSE(g.widget("ResetMap").usable);
            EXPECT_FALSE(g.widget("X2Button").usable);
        }
        std::string lastCounted;
        for (int i = 0; i < 1000 && !g.end().x2True; ++i) {
            // Read before each step, so after the loop it holds the text that stood just before
            // the count was declared over. The closing step may write the figure anew, without the
            // separators.
            lastCounted = g.widget("TextEndGold").text;
            g.s().Steps(1);
        }
        ASSERT_TRUE(g.end().x2True) << c.gold;
        EXPECT_EQ(g.end().countSteps, c.steps) << c.gold;
        if (c.gold > 0) { EXPECT_EQ(lastCounted, c.last) << "the figure is written with separators"; }
        EXPECT_TRUE(g.widget("NextMap").usable) << c.gold;
        EXPECT_TRUE(g.widget("MainMenu").usable);
        EXPECT_TRUE(g.widget("ResetMap").usable);
        EXPECT_TRUE(g.widget("X2Button").usable);
        // The network is up, so the notice that replaces the next-map button stays out of use.
        EXPECT_FALSE(g.widget("NoInternet").usable);
    }
}

TEST(MapEnd, GoldArrivingDuringTheCountIsCountedOnAndTheButtonsComeBack) {
    EndGame g;
    g.tally().ChangeScoreCoins(300);
    g.ReachExit();
    g.s().Steps(10);
    // Makes sure the late gold really arrives in the middle of the count; if the count were over
    // by now, the test would prove nothing.
    ASSERT_TRUE(g.end().counting);
    g.tally().ChangeScoreCoins(7);  // a coin caught during the fade
    g.FinishCount();
    EXPECT_TRUE(g.widget("NextMap").usable);
    EXPECT_TRUE(g.widget("X2Button").usable);
    // The target moves from 300 to 307 while the count runs, and the late coins reach the wallet
    // as well as the screen.
    EXPECT_EQ(g.end().shownGold, 307);
    EXPECT_EQ(g.store.GetInt("MyGold"), 307);
}

// A second win would pay again, so collectGoldLvl is the witness: 5 + 10 = 15 after one exit, 25
// after two.
TEST(MapEnd, TheExitFiresOncePerMap) {
    EndGame g([](MemoryStore& st) {
        SeasonedPlayer(st);
        st.SetInt("collectGoldLvl", 5);
    });
    g.tally().ChangeScoreCoins(10);
    g.ReachExit();
    g.s().Steps(40);
    EXPECT_EQ(g.s().hero().movementSpeed, 0.f) << "the hero stops once the screen has faded";
    auto& hero = g.s().hero();
    Vec3 inside = hero.gameObject().position();
    for (int pass = 0; pass < 2; ++pass) {
        // The hero can no longer walk, so the body is set five units outside the zone and then
        // back in. The steps between let the physics notice each leaving and entering.
        hero.rb->SetPosition({inside.x - 5, inside.y});
        g.s().Steps(5);
        hero.rb->SetPosition(inside.xy());
        g.s().Steps(5);
    }
    EXPECT_EQ(g.exit().exits, 1);
    EXPECT_EQ(g.store.GetInt("collectGoldLvl"), 15);
}

TEST(MapEnd, LeavingLogsTheGoldAndAsksForAReviewOnlyAfterMap8) {
    struct Case {
        int map;
        const char* button;
        int reviews;
        bool passStage;
    } cases[] = {{8, "NextMap", 1, true}, {2, "NextMap", 0, true}, {8, "MainMenu", 1, false}, {3, "ResetMap", 0, false}};
    // Map 8 asks for a review by whichever button it is left, and the other maps do not. Going on
    // to the next map is what adds the pass_stage event.
    for (auto c : cases) {
        EndGame g;
        RecordingAnalytics analytics;
        NoReview review(*DefaultServices().mainLoop);
        g.s().rt().services().analytics = &analytics;
        g.s().rt().services().review = &review;
        g.end().mapNumber = c.map;
        g.tally().ChangeScoreCoins(12);
        g.ReachExit();
        g.FinishCount();
        ASSERT_TRUE(g.Click(c.button)) << c.button;
        // The mark is in the store as soon as the button is clicked, before the next scene loads.
        EXPECT_EQ(g.store.GetInt("isLoading"), 1);
        EXPECT_EQ(g.s().rt().time().timeScale, 1.f);
        EXPECT_FALSE(g.widget("NextMap").usable);
        EXPECT_FALSE(g.widget("MainMenu").usable);
        EXPECT_FALSE(g.widget("ResetMap").usable);
        // The lists are compared whole, so order counts and an extra event fails too. The gold
        // belongs to the map just finished, while pass_stage names the one after it.
        std::vector<RecordingAnalytics::Event> expected = {{"gold_gain", "stage_id", keys::MapId(c.map)},
                                                            {"gold_gain", "gold_gain_value", "12"},
                                                            {"gold_gain", "gold_gain_source", "gameplay"}};
        if (c.passStage) expected.push_back({"pass_stage", "stage_id", keys::MapId(c.map + 1)});
        EXPECT_EQ(analytics.events, expected) << c.button << " on map " << c.map;
        EXPECT_EQ(review.requests, c.reviews) << c.button << " on map " << c.map;
        // Both recorders are declared after the game and so are destroyed before it. Putting the
        // default services back keeps the game's own teardown from reaching objects that are gone.
        g.s().rt().services().analytics = DefaultServices().analytics;
        g.s().rt().services().review = DefaultServices().review;
    }
}

// Offline, most rows swap the next-map button for the notice. Map 14 is the exception: its button
// stays and the notice stays hidden.
TEST(MapEnd, OfflineTheCountIsSkippedAndTheNextMapWaitsForTheNetwork) {
    struct Case {
        int map;
        bool toggles;
    } cases[] = {{2, true}, {28, true}, {14, false}};
    for (auto c : cases) {
        EndGame g;
        g.end().mapNumber = c.map;
        g.network.up = false;
        g.tally().ChangeScoreCoins(500);
        g.ReachExit();
        // One step is enough, since there is no count to wait for: x2True is set with countSteps
        // still 0 and the full 500 shown.
        g.s().Steps(1);
        EXPECT_TRUE(g.end().x2True);
        EXPECT_EQ(g.end().countSteps, 0);
        EXPECT_EQ(g.widget("TextDoubleGold").text, "Offline");
        EXPECT_FALSE(g.widget("X2Button").usable);
        EXPECT_EQ(g.widget("TextEndGold").text, "500");
        EXPECT_EQ(g.widget("NextMap").active, !c.toggles) << "map " << c.map;
        EXPECT_EQ(g.widget("NoInternet").active, c.toggles) << "map " << c.map;
        // The screen looks at the network again after the count is over, so the button returns one
        // step after the connection does.
        g.network.up = true;
        g.s().Steps(1);
        EXPECT_TRUE(g.widget("NextMap").active);
    }
}

TEST(MapEnd, TheRunReportCarriesTheTallyAndAfterTheExitTheEndScreen) {
    EndGame g([](MemoryStore& st) {
        SeasonedPlayer(st);
        st.SetInt("MyGold", 50);
    });
    g.end().mapNumber = 3;
    // Taken before the exit: the report has no completed part until the map is won.
    auto report = RunReport(g.s().rt(), 0);
    EXPECT_EQ(report["timeScale"], 1.0);
    EXPECT_EQ(report["paused"], false);
    EXPECT_TRUE(report["checkpoint"].is_null());
    EXPECT_FALSE(report.contains("completed"));
    g.tally().ChangeScoreCoins(4);
    g.tally().yourSecreatPleaceCount = 1;
    g.tally().secretPleaceCount = 2;
    g.ReachExit();
    g.FinishCount();
    report = RunReport(g.s().rt(), 0);
    // The bonus has been added to the tally by now: 4 coins + 25 for one secret = 29. With the 50
    // from before, the wallet reported below is 79.
    EXPECT_EQ(report["tally"]["gold"], 29);
    EXPECT_EQ(report["tally"]["secrets"]["found"], 1);
    EXPECT_EQ(report["tally"]["secrets"]["placed"], 2);
    EXPECT_EQ(report["tally"]["chests"]["placed"], 0);
    auto& done = report["completed"];
    EXPECT_EQ(done["map"], "1-3");
    EXPECT_EQ(done["screen"], "EndMap1_3");
    EXPECT_EQ(done["bonus"], 25);
    // In the completed part the gold is the text on the screen, so it is compared as a string,
    // unlike the number in the tally.
    EXPECT_EQ(done["gold"], "29");
    EXPECT_EQ(done["secrets"], "1 / 2");
    EXPECT_EQ(done["buttonsReady"], true);
    EXPECT_EQ(done["wallet"], 79);
    EXPECT_EQ(done["lvlAt"], 4);
    EXPECT_FALSE(g.Click("ButtonPause")) << "the pause button is hidden at the end";
}

TEST(MapEnd, OnlyAMapTheGameHasIsUnlockedAndOffered) {
    // The last map the game's table has so far: the one before it leads on to it, it
    // leads nowhere.
    int last = 0;
    {
        // A bare runtime, dropped again at once, is enough to read the scene table. Scanning all
        // numbers and keeping the highest with a file lets the test follow the table as maps are
        // added.
        MemoryStore st;
        SilentAudio audio(DataDir() + "/sounds");
        Runtime rt(st, audio, 1);
        for (int n = 1; n <= keys::kMapCount; ++n)
            if (!rt.SceneFile(n).empty()) last = n;
    }
    // The rows use last - 1 as a map number, so there must be at least two maps.
    ASSERT_GE(last, 2);
    struct Case {
        int map;
        bool online;
        bool nextOffered;
        int lvlAt;
    } cases[] = {{last - 1, true, true, last}, {last, true, false, last - 1}, {last, false, false, last - 1}};
    // If the table ended at map 5, finishing 4 would unlock and offer 5, while finishing 5 would
    // leave the unlock at 4, where it started, and offer nothing, online or offline.
    for (auto c : cases) {
        EndGame g(
            [last](MemoryStore& st) {
                SeasonedPlayer(st);
                st.SetInt("lvlAt", last - 1);
            },
            false);
        g.network.up = c.online;
        g.end().mapNumber = c.map;
        g.ReachExit();
        g.FinishCount();
        g.s().Steps(2);
        std::string what = "map " + std::to_string(c.map) + (c.online ? " online" : " offline");
        // The button and the offline notice are two faces of one offer: with a next map exactly
        // one of them shows, without one neither does.
        EXPECT_EQ(g.widget("NextMap").active, c.nextOffered && c.online) << what;
        EXPECT_EQ(g.widget("NoInternet").active, c.nextOffered && !c.online) << what;
        EXPECT_EQ(g.store.GetInt("lvlAt"), c.lvlAt) << what;
        EXPECT_EQ(g.Click("NextMap"), c.nextOffered && c.online) << what;
        if (!c.nextOffered) {
            // The two ways left stand side by side in the middle of the row.
            EXPECT_FLOAT_EQ(g.widget("ResetMap").offset.x, -g.widget("MainMenu").offset.x) << what;
            EXPECT_LT(g.widget("ResetMap").offset.x, 0) << what;
            // The way on is the menu, and it works.
            ASSERT_TRUE(g.Click("MainMenu")) << what;
            ASSERT_TRUE(g.s().StepUntil([&] { return g.s().rt().activeSceneIndex() == 0; }, 400)) << what;
        }
    }
}

TEST(MapEnd, ADraftMapPlaysButRecordsNothing) {
    EndGame g([](MemoryStore& st) {
        SeasonedPlayer(st);
        st.SetInt("MyGold", 70);
        st.SetInt("lvlAt", 2);
        st.SetInt("collectGoldLvl", 5);
    });
    // A copy of the whole save, so a change to any key shows, not just to the three set above.
    auto before = g.store.All();
    // The same drawing, tried out from its file.
    g.s().rt().LoadDraftFileNow(g.s().rt().scene().file);
    g.s().Steps(1);
    ASSERT_TRUE(g.s().rt().draft());
    g.tally().ChangeScoreCoins(9);
    g.tally().yourSecreatPleaceCount = 1;
    g.ReachExit();
    g.FinishCount();
    EXPECT_TRUE(g.widget("TextDraftNote").activeInHierarchy());
    EXPECT_NE(g.widget("TextDraftNote").text.find("nothing is saved"), std::string::npos);
    EXPECT_FALSE(g.widget("NextMap").active) << "a draft has no next map";
    // The run sees what it earned...
    EXPECT_EQ(keys::Get(g.s().rt().store(), keys::MyGold), 70 + 9 + 25);
    // ...and the save is as it was, after the win and after leaving.
    EXPECT_EQ(g.store.All(), before);
    ASSERT_TRUE(g.Click("ResetMap"));
    // The reload brings a new end screen that is not shown yet. end() looks the instance up on
    // each call, so the condition follows the new one.
    ASSERT_TRUE(g.s().StepUntil([&] { return !g.end().shown(); }, 400));
    EXPECT_TRUE(g.s().rt().draft()) << "again is the draft again";
    EXPECT_EQ(keys::Get(g.s().rt().store(), keys::MyGold), 70) << "from the save as it stands";
    // Loading a scene of the game itself ends the draft, and nothing it earned is carried over to
    // the save.
    g.s().rt().LoadSceneNow(0);
    EXPECT_FALSE(g.s().rt().draft());
    EXPECT_EQ(g.store.All(), before);
}

// Walks through the maps that have a file and compares three heights in each: the bottom of the
// exit's box, the lowest point of the door's picture, and the top of the solid tiles beneath.
TEST(MapEnd, EveryMapsExitArchStandsOnTheGroundLine) {
    MemoryStore store;
    SeasonedPlayer(store);
    SilentAudio audio(DataDir() + "/sounds");
    Runtime rt(store, audio, 1);
    SetupGame(rt);
    int maps = 0;
    for (int n = 1; n <= keys::kMapCount; ++n) {
        if (rt.SceneFile(n).empty()) continue;
        ++maps;
        rt.LoadSceneNow(n);
        GameObject* zone = rt.scene().FindByName("ExitZone");
        ASSERT_NE(zone, nullptr) << n;
        auto* box = zone->GetComponent<BoxCollider2D>();
        GameObject* door = zone->Find("Door");
        ASSERT_TRUE(box && door) << n;
        const Sprite* art = SpriteLibrary::Get().Find(door->GetComponent<SpriteRenderer>()->sprite.str());
        ASSERT_NE(art, nullptr) << n;
        // The box is centred on the zone plus its offset, so half its height leads down to its
        // bottom edge: a zone at 5 with offset 1 and height 4 gives 5 + 1 - 2 = 4.
        float floor = zone->position().y + box->offset.y - box->size.y / 2;
        EXPECT_NEAR(door->position().y + art->boundsMin.y, floor, 0.02f) << "map " << keys::MapId(n);
        // And that line is the top of the ground.
        bool ground = false;
        for (auto& o : rt.scene().objects())
            if (auto* t = o->GetComponent<TileMapRenderer>(); t && t->solid) {
                int col = static_cast<int>((zone->position().x - t->topLeft.x) / t->tileSize);
                // Rows count downwards from the top. The probe sits half a unit below the line so
                // that it lands inside a tile and not on its edge: with the top at 10, tiles of 1
                // and the floor at 4, 10 - 3.5 = 6.5 gives row 6, which spans 4 down to 3.
                int row = static_cast<int>((t->topLeft.y - (floor - 0.5f)) / t->tileSize);
                // The limits are checked before the tile is read, as a layer need not reach under
                // the exit. One solid layer with a tile there is enough.
                ground = ground || (col >= 0 && row >= 0 && col < t->width && row < t->height && t->tiles[row * t->width + col]);
            }
        EXPECT_TRUE(ground) << "map " << keys::MapId(n) << ": no ground under the exit";
    }
    // Without this, an empty scene table would let the test pass with nothing checked.
    EXPECT_GT(maps, 0);
}

TEST(MapEnd, OnceTheMapIsWonNoEnemyCanKillTheHeroBehindTheEndScreen) {
    // A pack waits at the exit, and no checkpoint was touched: a death now would start
    // the map over under the end screen.
    FlowGame g(FlowMap(R"(
#                              #
#                              #
#                              #
#    P       X GoG             #
################################
)",
                       {{'X', "ExitZone"}, {'G', "Ghoul2"}, {'o', "Goblin"}}));
    g.s().Steps(1);
    auto& exit = *PopupMap::MyInstance();
    g.s().SetInput(1);
    ASSERT_TRUE(g.s().StepUntil([&] { return exit.victory; }, 300));
    g.s().SetInput(0);
    // The hero stands still beside the pack all this time, so an enemy still at work would have
    // ample chance to reach him.
    g.s().Steps(60 * 40);  // forty seconds on the end screen
    EXPECT_EQ(g.manager().respawns, 0);
    EXPECT_TRUE(g.s().hasHero());
    EXPECT_TRUE(EndMap::MyInstance() && EndMap::MyInstance()->shown()) << "the end screen is still there";
    // The protection rests on the enemies being switched off, which is checked directly as well as
    // through the missing respawn.
    for (auto* e : g.s().rt().scene().FindObjectsOfType<Entity>(true)) EXPECT_FALSE(e->gameObject().activeInHierarchy());
}

// The rows take the first and last maps of the acts. A next of 0 means the game ends there, and a
// boss of 0 means an ordinary map; numbers outside 1 to 36 have no entry at all.
TEST(MapEnd, TheEndScreenTableNamesEveryMap) {
    struct Case {
        int map;
        const char* name;
        int next, act, inAct, boss, music;
    } cases[] = {{1, "EndMap", 2, 1, 1, 0, 1},       {13, "EndMap1_13", 14, 1, 13, 0, 1}, {14, "EndMap1_14", 15, 1, 14, 1, 1},
                 {15, "EndMap2_1", 16, 2, 1, 0, 3},  {28, "EndMap2_14", 29, 2, 14, 2, 3}, {29, "EndMap3_1", 30, 3, 1, 0, 3},
                 {36, "EndMap3_8", 0, 3, 8, 3, 3}};
    for (auto c : cases) {
        auto v = EndMapFor(c.map);
        ASSERT_TRUE(v) << c.map;
        EXPECT_STREQ(v->className, c.name);
        EXPECT_EQ(v->nextScenaLoad, c.next) << c.name;
        EXPECT_EQ(v->act, c.act) << c.name;
        EXPECT_EQ(v->mapInAct, c.inAct) << c.name;
        EXPECT_EQ(v->bossAct, c.boss) << c.name;
        EXPECT_EQ(v->musicSources, c.music) << c.name;
    }
    EXPECT_FALSE(EndMapFor(0));
    EXPECT_FALSE(EndMapFor(37));
    EXPECT_EQ(FormatN0(1234567), "1,234,567");
    EXPECT_EQ(FormatN0(999), "999");
}

}  // namespace
}  // namespace vb::test
