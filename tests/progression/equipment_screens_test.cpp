// The equipment screen's slots and tabs and the pre-map panel's outfit.
#include <gtest/gtest.h>

#include "progression/equipment_screens.hpp"
#include "progression/shops.hpp"
#include "tests/progression/menu_fixture.hpp"

namespace vb::test {
namespace {

// Plays the menu scene headless over a MemoryStore that is seeded before the scene loads, then
// compares three views of one state: the stored keys, the screen components' getters and the
// widgets' sprites, texts and activity. All but the rune slot test first open a screen through
// StartManager and run a frame before they look at widgets. Click runs a frame of its own, so
// checks can follow it directly. Expected names, pictures and prices come from Catalogue(), so a
// changed catalogue moves both sides of a comparison unless the layout was left behind.
TEST(PreMapRunes, SlotsFillFromTheLeftAndCloseUpWhenOneComesOff) {
    MenuPlay g(0, [](MemoryStore& s) {
        // Four runes are owned and none worn, so the slots must still start as -1. Rune 11 is
        // never put on and must not turn up in a slot.
        for (int r : {2, 6, 9, 11}) keys::Set(s, keys::ItemBuyRuneTrue(r), 1);
    });
    auto slots = [&] { return EquMenuRunes::MyInstance()->Slots(); };
    // The image widgets count from 1 and the slot array from 0, so PreRuneImage2 belongs to
    // slots()[1].
    auto alpha = [&](int k) { return g.W("PreRuneImage" + std::to_string(k)).alpha; };
    g.Frames(1);
    EXPECT_EQ(slots(), (std::array<int, 3>{-1, -1, -1}));
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(alpha(k), 0.f) << "no rune: every slot image is clear";
    // The order is deliberately unsorted: slots filled by rune number would read 2, 6, 9 and fail
    // the check below.
    for (int r : {9, 2, 6}) {
        ASSERT_EQ(WearItem(g.store, Catalogue(), ShopKind::Rune, r), Wear::Done);
        g.Frames(1);
    }
    EXPECT_EQ(slots(), (std::array<int, 3>{9, 2, 6}));
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(alpha(k), 1.f);
    EXPECT_EQ(g.W("PreRuneImage2").sprite, Catalogue().runes[2].picture);
    // Rune 9 sits in the leftmost slot, so both others have to shift. Taking off the last one
    // would not show that the gap closes.
    ASSERT_EQ(TakeOffRune(g.store, Catalogue(), 9), Wear::Done);
    g.Frames(1);
    EXPECT_EQ(slots(), (std::array<int, 3>{2, 6, -1})) << "the others move left";
    EXPECT_EQ(alpha(3), 0.f);
}

TEST(PreMapOutfit, ShowsWhatIsWornAndItsPicturesOpenTheirTabWithTheWornItemSelected) {
    MenuPlay g(0, [](MemoryStore& s) {
        // Map 2 must be unlocked, or its button could not open the pre-map panel below.
        keys::Set(s, keys::lvlAt, 2);
        // Two weapons are owned but one is worn, so a panel that showed everything owned would
        // light two pictures and fail.
        keys::Set(s, keys::ItemBuyWeapon(1), 1);
        keys::Set(s, keys::ItemBuyWeapon(2), 2);
        keys::Set(s, keys::putOnWeapon, 2);
        keys::Set(s, keys::ItemBuyArmor(5), 5);
        keys::Set(s, keys::putOnArmor, 5);
    });
    StartManager::MyInstance()->SetAct1();
    g.Frames(1);
    ASSERT_TRUE(g.Click("Map2"));
    g.Frames(1);
    for (int i = 0; i < keys::kWeaponCount; ++i) EXPECT_EQ(g.W("PreWeapon" + std::to_string(i)).active, i == 2) << i;
    for (int i = 0; i < keys::kArmorCount; ++i) EXPECT_EQ(g.W("PreArmor" + std::to_string(i)).active, i == 5) << i;
    EXPECT_EQ(g.W("NumberLvl").text, "Map 1-2");
    const EquipmentCatalogue& c = Catalogue();
    // The figure is the base 100 plus the armor's health, cut to a whole number: a bonus of 20
    // would have to read "Health 120". Searching for the part leaves the other figures in the text
    // free to change.
    EXPECT_NE(g.W("PreHeroFigures").text.find("Health " + std::to_string(100 + static_cast<int>(c.armors[5].health))),
              std::string::npos)
        << g.W("PreHeroFigures").text;
    // The slot panels start on slot `equipment` (0); the picture selects the worn one.
    EXPECT_EQ(WeponsEqu::MyInstance()->selected(), 0);
    ASSERT_TRUE(g.Click("PreWeaponButton"));
    g.Frames(1);
    EXPECT_EQ(g.Screen(), "equipment");
    EXPECT_EQ(EquipmentManager::MyInstance()->OpenTab(), "weapons");
    EXPECT_EQ(WeponsEqu::MyInstance()->selected(), 2);
    EXPECT_TRUE(g.W("WeaponDescription2").activeInHierarchy());
    EXPECT_FALSE(g.W("WeaponDescription0").active);
    ASSERT_TRUE(g.Click("Back"));
    ASSERT_TRUE(g.Click("PreArmorButton"));
    g.Frames(1);
    EXPECT_EQ(EquipmentManager::MyInstance()->OpenTab(), "armors");
    EXPECT_EQ(ArmorEqu::MyInstance()->selected(), 5);
    // A slot picked by hand stays picked.
    ASSERT_TRUE(g.Click("ArmorItem2"));
    // The item buttons count from 1 and the selection from 0, so ArmorItem2 selects armor 1. Two
    // frames pass so that a panel which kept reselecting the worn armor would be back on 5 by now.
    g.Frames(2);
    EXPECT_EQ(ArmorEqu::MyInstance()->selected(), 1);
    EXPECT_TRUE(g.W("ArmorSelect1").active);
    EXPECT_FALSE(g.W("ArmorSelect5").active);
}

// The layout is made from the catalogue (tools/gen_menu.py): a catalogue changed without
// making the layout again would sell one item under another's name and picture.
TEST(EquipmentLayout, ShowsTheCataloguesNamesPicturesAndPrices) {
    MenuPlay g(100000);
    StartManager::MyInstance()->Equimpent();
    g.Frames(1);
    const EquipmentCatalogue& c = Catalogue();
    for (int i = 0; i < keys::kWeaponCount; ++i) {
        std::string n = std::to_string(i);
        EXPECT_EQ(g.W("WeaponName" + n).text, c.weapons[i].name) << i;
        EXPECT_EQ(g.W("WeaponPic" + n).sprite, c.weapons[i].picture) << i;
        EXPECT_EQ(g.W("WeaponPrice" + n).text, std::to_string(c.weapons[i].weaponPrice)) << i;
        // The pre-map panel has its own copy of the weapon picture, which can go stale separately
        // from the shop's.
        EXPECT_EQ(g.W("PreWeapon" + n).sprite, c.weapons[i].picture) << i;
    }
    for (int i = 0; i < keys::kArmorCount; ++i) {
        std::string n = std::to_string(i);
        EXPECT_EQ(g.W("ArmorName" + n).text, c.armors[i].name) << i;
        EXPECT_EQ(g.W("ArmorPic" + n).sprite, c.armors[i].picture) << i;
        EXPECT_EQ(g.W("PreArmor" + n).sprite, c.armors[i].picture) << i;
        // The picture is the hero in the armor's look.
        int skin = c.armors[i].armorId <= 1 ? 1 : c.armors[i].armorId;
        // Ids up to 1 share the first look: id 0 and id 1 both give "hero1_idle_0", while id 4
        // gives "hero4_idle_0".
        EXPECT_EQ(c.armors[i].picture, "hero" + std::to_string(skin) + "_idle_0") << i;
    }
    for (int i = 0; i < keys::kRuneCount; ++i) {
        EXPECT_EQ(g.W("RuneName" + std::to_string(i)).text, c.runes[i].name) << i;
        EXPECT_EQ(g.W("RunePic" + std::to_string(i)).sprite, c.runes[i].picture) << i;
    }
    // Matching names would pass even if no such picture existed, so one sprite of each kind is
    // looked up in the library itself.
    for (const std::string& sprite : {c.weapons[6].picture, c.runes[11].picture, c.armors[7].picture})
        EXPECT_TRUE(SpriteLibrary::Get().Has(sprite)) << sprite;
}

TEST(EquipmentTabs, EachTabPanelShowsExactlyWithItsMarker) {
    MenuPlay g;
    StartManager::MyInstance()->Equimpent();
    g.Frames(1);
    // Joins one letter per active panel, so a single comparison proves that the right panel shows
    // and the others do not: two open at once would read "WR".
    auto shown = [&] {
        return std::string(g.W("Weapons").active ? "W" : "") + (g.W("Armor").active ? "A" : "") + (g.W("Rune").active ? "R" : "");
    };
    EXPECT_EQ(shown(), "W");
    EXPECT_FALSE(g.W("EquWeapon").active) << "the open tab's button gives way to its marker";
    ASSERT_TRUE(g.Click("EquRune"));
    EXPECT_EQ(shown(), "R");
    // The buttons mirror the panels: the two closed tabs offer theirs again and the open one hides
    // its own.
    EXPECT_TRUE(g.W("EquWeapon").active && g.W("EquArmor").active && !g.W("EquRune").active);
    ASSERT_TRUE(g.Click("EquArmor"));
    EXPECT_EQ(shown(), "A");
}

TEST(EquipmentScreen, BuyingAndWearingByClicksChangesTheHerosLookAndFigures) {
    // The gold has to cover armor 3 and rune 5 together, as both are bought below.
    MenuPlay g(5000);
    StartManager::MyInstance()->Equimpent();
    g.Frames(1);
    const EquipmentCatalogue& c = Catalogue();
    // The order matters, since a button that is not shown refuses the click: open the tab, select
    // the armor, then buy it. ArmorItem4 and BuyArmor3 mean the same armor, counted from 1 and
    // from 0.
    for (const char* b : {"EquArmor", "ArmorItem4", "BuyArmor3"}) ASSERT_TRUE(g.Click(b)) << b;
    // No equip button was pressed, so buying an armor also puts it on. A rune, further down, needs
    // a second click.
    EXPECT_EQ(keys::Get(g.store, keys::armorId), c.armors[3].armorId);
    EXPECT_EQ(keys::Get(g.store, keys::MyGold), 5000 - c.armors[3].armorPrice);
    EXPECT_TRUE(g.W("ArmorEquippedText3").activeInHierarchy());
    // Back to the first armor and on again: wearing costs nothing.
    for (const char* b : {"ArmorItem1", "EquipArmor0"}) ASSERT_TRUE(g.Click(b)) << b;
    // putOnArmor holds the place in the catalogue and armorId the look; both have to follow a
    // change of armor.
    EXPECT_EQ(keys::Get(g.store, keys::putOnArmor), 0);
    EXPECT_EQ(keys::Get(g.store, keys::armorId), c.armors[0].armorId);
    for (const char* b : {"ArmorItem4", "EquipArmor3"}) ASSERT_TRUE(g.Click(b)) << b;
    EXPECT_EQ(keys::Get(g.store, keys::MyGold), 5000 - c.armors[3].armorPrice);
    // Runes: bought, then worn, then off.
    for (const char* b : {"EquRune", "RuneItem6", "BuyRune5"}) ASSERT_TRUE(g.Click(b)) << b;
    EXPECT_EQ(keys::Get(g.store, keys::QuiverySlotsRunes), 0) << "bought, not worn";
    ASSERT_TRUE(g.Click("EquipRune5"));
    // The total stood at 0 before, so it now equals this one rune's share, and taking the rune off
    // must bring it back to 0.
    EXPECT_EQ(keys::Get(g.store, keys::QuiverySlotsRunes), c.runes[5].quiverySlots);
    EXPECT_TRUE(g.W("TakeOffRune5").activeInHierarchy());
    ASSERT_TRUE(g.Click("TakeOffRune5"));
    EXPECT_EQ(keys::Get(g.store, keys::QuiverySlotsRunes), 0);
    // The main menu's hero wears the look.
    g.Click("Back");
    g.Frames(1);
    EXPECT_EQ(g.W("HeroLookPicture").sprite, c.armors[3].picture);
    EXPECT_EQ(g.W("HeroLookName").text, c.armors[3].name);
    // Two purchases at three events give 6. Wearing the armor again and putting the rune on and
    // off must add nothing to the counts.
    EXPECT_EQ(g.events.Count("gold_spend"), 6) << "three events for each of two purchases";
    EXPECT_EQ(g.events.Count("skin_gain"), 2);
    EXPECT_EQ(g.events.Count("rune_gain"), 2);
}

}  // namespace
}  // namespace vb::test
