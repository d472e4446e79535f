// Treasures on the real menu scene: each chest's prize, taken once, and an emptied
// chest staying empty.
#include <gtest/gtest.h>

#include "progression/equipment.hpp"
#include "progression/keys.hpp"
#include "progression/treasures.hpp"
#include "tests/support/menu_fixture.hpp"

namespace vb {
namespace {

using test::MenuGame;

struct Chests : MenuGame {
    explicit Chests(std::function<void(MemoryStore&)> prepare = {}, MemoryStore* shared = nullptr)
        : MenuGame(std::move(prepare), shared) {
        Steps(1);
    }
    std::string T(int n, const char* part) { return "Treasure" + std::to_string(n) + part; }
    void Open(int n) {
        ShowActOf(LvlManager::kChestAt[n - 1]);
        ASSERT_TRUE(Click("Chest" + std::to_string(n)));
        Steps(1);
    }
};

TEST(Treasures, EachChestGivesItsPrizeOnce) {
    struct Case {
        int chest;
        std::function<void(MemoryStore&)> before;
        const char* window;  // "Item" or "Gold"
        int gold;
        const char* giftKey;
        const char* counter;
        const char* redDot;
    } cases[] = {
        {1, {}, "Item", 0, "GiftBroneSword", "collectAllWeapon", "redIconWeapon"},
        // Weapon 1 bought in the shop: gold instead, and the dot all the same.
        {1, [](MemoryStore& s) { s.SetInt("itemBuyWeapon[1]", 1); }, "Gold", 300, nullptr, nullptr, "redIconWeapon"},
        // Other runes bought do not matter; rune 2 is given.
        {2, [](MemoryStore& s) { s.SetInt("itemBuyRuneTrue[0]", 1), s.SetInt("itemBuyRuneTrue[5]", 1); }, "Item", 0, "GiftRune",
         "collectAllRunes", "redIconRune"},
        {2, [](MemoryStore& s) { s.SetInt("itemBuyRuneTrue[2]", 1); }, "Gold", 300, nullptr, nullptr, "redIconRune"},
        {3, {}, "Gold", 400, nullptr, nullptr, nullptr},
        {4, {}, "Gold", 500, nullptr, nullptr, nullptr},
        {5, {}, "Gold", 600, nullptr, nullptr, nullptr},
    };
    for (auto& c : cases) {
        SCOPED_TRACE("chest " + std::to_string(c.chest) + " " + c.window);
        Chests g([&](MemoryStore& s) {
            s.SetInt("MyGold", 20);
            if (c.before) c.before(s);
        });
        int n = c.chest;
        g.Open(n);
        EXPECT_TRUE(g.Shown(g.T(n, "Window")));
        ASSERT_TRUE(g.Click(g.T(n, "Claim")));
        EXPECT_FALSE(g.Shown(g.T(n, "Window")));
        ASSERT_TRUE(g.Shown(g.T(n, c.window)));
        if (std::string(c.window) == "Item") {
            // The prize is shown as the shop shows that item: its picture and its name.
            const ItemLook& item = n == 1 ? static_cast<const ItemLook&>(Catalogue().weapons[1]) : Catalogue().runes[2];
            EXPECT_EQ(g.W(g.T(n, "ItemPicture")).sprite, item.picture);
            EXPECT_EQ(g.W(g.T(n, "ItemLabel")).text, item.name);
        }
        ASSERT_TRUE(g.Click(g.T(n, std::string(c.window) == "Item" ? "CollectItem" : "CollectGold")));
        EXPECT_FALSE(g.Shown(g.T(n, c.window)));
        EXPECT_EQ(g.store.GetInt("MyGold"), 20 + c.gold);
        if (c.giftKey) { EXPECT_EQ(g.store.GetInt(c.giftKey), 1); }
        if (c.counter) { EXPECT_EQ(g.store.GetInt(c.counter), 1); }
        if (c.redDot) { EXPECT_EQ(g.store.GetInt(c.redDot), 1); }
        EXPECT_EQ(g.store.GetInt("closedChestTreasure_" + std::to_string(n)), 1);
        EXPECT_FALSE(g.store.Dirty()) << "prize and emptied chest are on disk together";
        // Pressed again: nothing more.
        Treasure::Of(n)->Collect();
        EXPECT_EQ(g.store.GetInt("MyGold"), 20 + c.gold);
        if (c.counter) { EXPECT_EQ(g.store.GetInt(c.counter), 1); }
        // Reopened: the empty window, and nothing in it.
        g.Open(n);
        EXPECT_TRUE(g.Shown(g.T(n, "Empty")));
        EXPECT_FALSE(g.Shown(g.T(n, "Window")));
        ASSERT_TRUE(g.Click(g.T(n, "Ok")));
        EXPECT_FALSE(g.Shown(g.T(n, "Empty")));
        EXPECT_EQ(g.store.GetInt("MyGold"), 20 + c.gold);
    }
}

TEST(Treasures, AnEmptiedChestStaysEmptyAcrossARestart) {
    MemoryStore store;
    {
        Chests g({}, &store);
        g.Open(3);
        g.Click("Treasure3Claim");
        g.Click("Treasure3CollectGold");
    }
    Chests g({}, &store);
    g.Open(3);
    EXPECT_TRUE(g.Shown("Treasure3Empty"));
    EXPECT_FALSE(g.Click("Treasure3Claim"));
    EXPECT_EQ(store.GetInt("MyGold"), 400);
}

TEST(Treasures, LeavingBetweenClaimAndCollectGivesNothingAndLosesNothing) {
    MemoryStore store;
    {
        Chests g({}, &store);
        g.Open(4);
        g.Click("Treasure4Claim");
        EXPECT_TRUE(g.Shown("Treasure4Gold"));
    }
    EXPECT_EQ(store.GetInt("MyGold"), 0);
    EXPECT_EQ(store.GetInt("closedChestTreasure_4"), 0);
    Chests g({}, &store);
    g.Open(4);
    EXPECT_TRUE(g.Shown("Treasure4Window")) << "the chest is still there to open";
    g.Click("Treasure4Claim");
    g.Click("Treasure4CollectGold");
    EXPECT_EQ(store.GetInt("MyGold"), 500);
}

// The back key (Escape, the pad's B) leaves a window of the map list as its own way out
// does: an emptied chest by its OK, a tavern by its back button.
TEST(Treasures, TheBackKeyLeavesAWindowAsItsOwnWayOutDoes) {
    const std::pair<const char*, const char*> windows[] = {{"Chest1", "Treasure1Empty"}, {"Tavern1", "Tavern1Window"}};
    for (auto [opener, window] : windows) {
        SCOPED_TRACE(opener);
        Chests g([](MemoryStore& s) { s.SetInt("closedChestTreasure_1", 1); });
        g.ShowActOf(1);
        g.Seconds(1);
        ASSERT_TRUE(g.Click(opener));
        g.Steps(1);
        ASSERT_TRUE(g.Shown(window));
        EXPECT_FALSE(g.Shown("Back"));
        g.rt->input().TapKey("escape");
        g.Steps(1);
        EXPECT_FALSE(g.Shown(window));
        EXPECT_TRUE(g.Shown("Back")) << "the map list's own back button again";
        EXPECT_EQ(StartManager::MyInstance()->ScreenName(), "maps1");
    }
}

// A keyboard or gamepad player who opens a chest and takes its prize is left where he
// was: the focus goes back to the chest, not to the list's first map.
TEST(Treasures, TheFocusComesBackToTheChestOnceThePrizeIsTaken) {
    for (int n : {1, 3}) {
        SCOPED_TRACE("chest " + std::to_string(n));
        Chests g;
        g.ShowActOf(LvlManager::kChestAt[n - 1]);
        g.Seconds(1);
        auto& ui = g.rt->scene().ui();
        auto key = [&](const char* k) {
            g.rt->input().TapKey(k);
            g.Steps(1);
        };
        key("down");  // the keyboard takes the interface
        const std::string chest = "Chest" + std::to_string(n);
        ui.SetFocus(ui.Find(chest));
        ASSERT_TRUE(ui.focused() && ui.focused()->name == chest);
        key("return");
        ASSERT_TRUE(g.Shown(g.T(n, "Window")));
        ASSERT_TRUE(ui.focused());
        EXPECT_EQ(ui.focused()->name, g.T(n, "Claim"));
        key("return");
        ASSERT_TRUE(ui.focused());
        const bool item = ui.Find(g.T(n, "Item")) && g.Shown(g.T(n, "Item"));
        const std::string collect = item ? g.T(n, "CollectItem") : g.T(n, "CollectGold");
        EXPECT_EQ(ui.focused()->name, collect);
        key("return");
        EXPECT_EQ(g.store.GetInt("closedChestTreasure_" + std::to_string(n)), 1) << "the prize was taken";

        ASSERT_TRUE(ui.focused());
        EXPECT_EQ(ui.focused()->name, chest);
    }
}

}  // namespace
}  // namespace vb
