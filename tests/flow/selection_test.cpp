// The act and map selection of the menu: what "lvlAt" unlocks, and the record panels'
// copies.
#include <gtest/gtest.h>

#include <optional>

#include "flow/selection.hpp"
#include "platform/log.hpp"
#include "progression/keys.hpp"
#include "progression/menu.hpp"
#include "tests/support/scenario.hpp"

namespace vb {
namespace {

test::MapDrawing SelectionMap() {
    test::MapDrawing m;
    m.grid = "\n#####\n";
    m.system = "MenuSystems LoadingScreen";
    m.properties = {{"ui", test::MenuLayouts()}};
    return m;
}

// A returning player: the first-run scene is behind him.
MemoryStore Returning(std::optional<int> lvlAt) {
    MemoryStore st;
    keys::Set(st, keys::FirstTime, 1);
    if (lvlAt) keys::Set(st, keys::lvlAt, *lvlAt);
    return st;
}

// The first map number the scene table does not have yet; 0 when all are there.
int FirstMissingMap() {
    MemoryStore scratch;
    SilentAudio audio(DataDir() + "/sounds");
    Runtime rt(scratch, audio, 1);
    for (int n = 1; n <= keys::kMapCount; ++n)
        if (rt.SceneFile(n).empty()) return n;
    return 0;
}

Widget& W(test::Scenario& s, const std::string& name) {
    Widget* w = s.rt().scene().ui().Find(name);
    if (!w) throw std::runtime_error("no widget " + name);
    return *w;
}

struct Unlock {
    std::optional<int> lvlAt;
    int maps;           // map buttons shown, 1..maps
    int chests;         // chest buttons usable, the first ones
    int taverns;        // tavern buttons usable
    bool act1, act2, act3;
};

class SelectionUnlock : public ::testing::TestWithParam<Unlock> {};

TEST_P(SelectionUnlock, LvlAtDecidesButtonsLocksBuildingsAndActs) {
    const Unlock& u = GetParam();
    MemoryStore st = Returning(u.lvlAt);
    test::Scenario s(SelectionMap(), 1, &st);
    // The layout places act 1 hidden here, so a fresh game shows what the layout says.
    W(s, "Act1").active = false;
    s.Steps(1);
    for (int n = 1; n <= 36; ++n) {
        bool unlocked = n <= u.maps;
        std::string k = std::to_string(n);
        EXPECT_EQ(W(s, "Map" + k).active, unlocked) << "map " << n;
        EXPECT_EQ(W(s, "MapLock" + k).active, !unlocked) << "lock " << n;
        EXPECT_FALSE(W(s, "MapLock" + k).usable) << "a lock is never a working button: " << n;
    }
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(W(s, "Chest" + std::to_string(i)).usable, i <= u.chests) << "chest " << i;
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(W(s, "Tavern" + std::to_string(i)).usable, i <= u.taverns) << "tavern " << i;
    EXPECT_EQ(W(s, "Act1").active, u.act1);
    EXPECT_EQ(W(s, "Act2").active, u.act2);
    EXPECT_EQ(W(s, "Act3").active, u.act3);
    EXPECT_EQ(W(s, "Act2Lock").active, !u.act2);
    EXPECT_EQ(W(s, "Act3Lock").active, !u.act3);
}

INSTANTIATE_TEST_SUITE_P(Thresholds, SelectionUnlock,
                         ::testing::Values(
                             // Absent: map 1 only (read with default 1), no act panel by code (default 0).
                             Unlock{std::nullopt, 1, 0, 0, false, false, false},
                             Unlock{15, 15, 2, 2, true, true, false},
                             // Tavern 5 opens one map before chest 5.
                             Unlock{32, 32, 4, 5, true, true, true},
                             Unlock{33, 33, 5, 5, true, true, true},
                             Unlock{36, 36, 5, 6, true, true, true},
                             // A damaged value reads its default: it neither locks 1-1 nor opens all.
                             Unlock{-3, 1, 0, 0, false, false, false},
                             Unlock{0, 1, 0, 0, false, false, false},
                             Unlock{999, 1, 0, 0, false, false, false}));

TEST(SelectionUnlockLog, ADamagedLvlAtIsLoggedOnce) {
    for (int bad : {-7, 4000}) {
        LogCapture log;
        MemoryStore st = Returning(bad);
        test::Scenario s(SelectionMap(), 1, &st);
        s.Steps(2);
        int lines = 0;
        for (auto& l : log.Lines()) lines += l.find("\"lvlAt\" holds " + std::to_string(bad)) != std::string::npos;
        EXPECT_EQ(lines, 1) << bad;
        EXPECT_EQ(keys::Get(st, keys::lvlAt), bad) << "the value is left for the player to see";
    }
}

TEST(SelectionRecords, AShownListCopiesItsRecordsAndAHiddenOneDoesNot) {
    MemoryStore st = Returning(36);
    keys::Set(st, keys::YourChestCount(1, 1), 2);
    keys::Set(st, keys::YourSecretCount(1, 1), 1);
    keys::Set(st, keys::YourChestCount(2, 2), 3);
    keys::Set(st, keys::YourDeadthBossCount(1, 14), 1);
    test::Scenario s(SelectionMap(), 1, &st);
    s.Steps(2);
    auto* menu = StartManager::MyInstance();
    ASSERT_NE(menu, nullptr);
    menu->SetAct1();
    s.Steps(2);
    EXPECT_EQ(keys::Get(st, keys::ChestCountOld(1, 1)), 2);
    EXPECT_EQ(keys::Get(st, keys::SecretCountOld(1, 1)), 1);
    // The record, and what the map holds (counted from the map by tools/gen_menu.py).
    ASSERT_NE(LvlMap::MyInstance(), nullptr);
    EXPECT_EQ(LvlMap::MyInstance()->mapNumber(), 1);
    const LvlMap& first = *LvlMap::MyInstance();
    EXPECT_GE(first.chestInMap, 1);
    EXPECT_EQ(W(s, "MapSecrets1").text, "1 / " + std::to_string(first.secretPleaceInMap));
    EXPECT_EQ(W(s, "MapChests1").text, "2 / " + std::to_string(first.chestInMap));
    EXPECT_EQ(keys::Get(st, keys::DeadthBossCountOld(1, 14)), 1);
    EXPECT_EQ(W(s, "MapBoss14").text, "1 / 1");
    // Act 2's list has not been shown: its copies still hold the old values, so the
    // end screen of 2-2 compares against what the player last saw.
    EXPECT_EQ(keys::Get(st, keys::ChestCountOld(2, 2)), 0);

    menu->SetAct2();
    s.Steps(1);
    EXPECT_EQ(keys::Get(st, keys::ChestCountOld(2, 2)), 3);
}

TEST(SelectionStart, OnlyAnUnlockedMapStartsAndAFirstVisitShowsTheFirstRunScene) {
    {
        MemoryStore st = Returning(2);
        test::Scenario s(SelectionMap(), 1, &st);
        s.Steps(2);
        EXPECT_FALSE(W(s, "Map3").active) << "map 3 is locked";
        StartButton::MyInstance()->lvlCountButton(3);
        EXPECT_FALSE(W(s, "StartLvl").usable) << "map 3 is locked: the button says so";
        EXPECT_FALSE(StartButton::MyInstance()->startLvlButton());
        s.Steps(300);
        EXPECT_EQ(s.rt().activeSceneIndex(), -1) << "map 3 is locked";
    }
    // A save that has unlocked a map the game does not have yet (its gift screen seen):
    // the first of act 1 beyond the table. Once act 1 is built in full, none is missing.
    if (int missing = FirstMissingMap(); missing > 1 && missing <= 14) {
        int built = missing - 1;
        MemoryStore st = Returning(missing);
        keys::Set(st, keys::blockGiftAtLvl, 1);
        test::Scenario s(SelectionMap(), 1, &st);
        s.Steps(2);
        StartManager::MyInstance()->SetAct1();
        s.Steps(1);
        ASSERT_TRUE(s.rt().scene().ui().ClickButton("Map" + std::to_string(missing)));
        EXPECT_FALSE(W(s, "StartLvl").usable) << "map 1-" << missing << " is not in the game";
        s.rt().input().TapKey("escape");  // and the way back still works
        s.Steps(1);
        EXPECT_TRUE(W(s, "Lvl1").activeInHierarchy());
        EXPECT_FALSE(W(s, "EquMenu").active);
        ASSERT_TRUE(s.rt().scene().ui().ClickButton("Map" + std::to_string(built)));
        EXPECT_TRUE(s.rt().scene().ui().ClickButton("StartLvl"));
        s.Steps(300);
        EXPECT_EQ(s.rt().activeSceneIndex(), built);
    }
    {
        MemoryStore st;  // never played
        test::Scenario s(SelectionMap(), 1, &st);
        s.Steps(2);
        EXPECT_EQ(s.rt().activeSceneIndex(), kFirstRunScene);
        EXPECT_EQ(keys::Get(st, keys::FirstTime), 1);
        // Its way on leads through the intro movie to the menu.
        EXPECT_TRUE(s.rt().scene().ui().ClickButton("ButtonContinue"));
        s.Steps(300);
        EXPECT_EQ(s.rt().activeSceneIndex(), 38);
        EXPECT_TRUE(s.rt().scene().ui().ClickButton("ButtonSkip"));
        s.Steps(300);
        EXPECT_EQ(s.rt().activeSceneIndex(), 0);
    }
}

}  // namespace
}  // namespace vb
