// The shops: what each row shows, the purchase rules and locks, equipping and the
// derived stat keys, the rune slots and prices, and purchases that must not happen.
#include <gtest/gtest.h>

#include "progression/equipment.hpp"
#include "progression/keys.hpp"
#include "progression/menu.hpp"
#include "progression/shops.hpp"
#include "tests/support/scenario.hpp"

namespace vb {
namespace {

// Checks the shops at two levels. The first tests work on an in-memory store: they set ownership
// keys, build rows from the outfit read out of that store, call the buying and wearing functions,
// and compare the keys left behind with the catalogue. The ShopScreen tests run the menu scene on
// a store of their own and press its buttons, then read both the keys and the widgets. The store
// is the state shared by both levels, and rows are a picture of one moment, so they are built
// again after a change.
const EquipmentCatalogue& Cat() { return Catalogue(); }

// Marks an item as owned without a purchase, so no gold is taken, nothing is worn and no
// collection counter moves. Weapons and armors store their own index as the value, while a rune
// stores a plain 1 under its separate "True" key.
void Own(MemoryStore& s, ShopKind k, int i) {
    if (k == ShopKind::Weapon) keys::Set(s, keys::ItemBuyWeapon(i), i);
    if (k == ShopKind::Armor) keys::Set(s, keys::ItemBuyArmor(i), i);
    if (k == ShopKind::Rune) keys::Set(s, keys::ItemBuyRuneTrue(i), 1);
}

TEST(ShopRows, AFreshInstallOwnsTheStartersAndSellsWeaponsInOrder) {
    MemoryStore s;
    // The wallet is an argument here: 10000 decides what can be afforded, though the store itself
    // was never given any gold.
    auto weapons = ShopRows(ShopKind::Weapon, Cat(), ReadOutfit(s), 10000);
    EXPECT_TRUE(weapons[0].owned && weapons[0].equipped && weapons[0].selectedEqu && weapons[0].equippedText);
    EXPECT_FALSE(weapons[0].cost || weapons[0].equipmentButton || weapons[0].locked);
    EXPECT_TRUE(weapons[1].cost) << "weapon 1 is for sale: weapon 0 is owned";
    EXPECT_FALSE(weapons[1].locked);
    EXPECT_EQ(weapons[1].price, Cat().weapons[1].weaponPrice);
    // A weapon is locked until the one before it is owned. With only weapon 0 owned, weapon 1 is
    // open and everything from 2 up is locked.
    for (int p = 2; p < keys::kWeaponCount; ++p) {
        EXPECT_TRUE(weapons[p].locked) << p;
        EXPECT_FALSE(weapons[p].cost) << p;
    }
    auto armors = ShopRows(ShopKind::Armor, Cat(), ReadOutfit(s), 10000);
    EXPECT_TRUE(armors[0].owned && armors[0].equipped);
    for (int p = 1; p < keys::kArmorCount; ++p) EXPECT_TRUE(armors[p].cost && !armors[p].locked) << "armors have no lock: " << p;
    // Owning weapon 1 opens weapon 2.
    Own(s, ShopKind::Weapon, 1);
    weapons = ShopRows(ShopKind::Weapon, Cat(), ReadOutfit(s), 10000);
    EXPECT_TRUE(weapons[1].owned && weapons[1].equipmentButton && !weapons[1].equipped);
    EXPECT_TRUE(weapons[2].cost && !weapons[2].locked);
    EXPECT_TRUE(weapons[3].locked);
}

TEST(ShopRows, TheBuyButtonFollowsTheWalletToTheLastCoin) {
    MemoryStore s;
    int price = Cat().armors[2].armorPrice;
    // The comparison includes the exact price: one coin less leaves the button unusable, and the
    // price itself is enough.
    EXPECT_FALSE(ShopRows(ShopKind::Armor, Cat(), ReadOutfit(s), price - 1)[2].buyUsable);
    EXPECT_TRUE(ShopRows(ShopKind::Armor, Cat(), ReadOutfit(s), price)[2].buyUsable);
}

TEST(RunePrices, TheFirstCosts400TheSecond600AndEveryLater900CountingTheTreasuresRune) {
    // The price depends on how many runes are owned, not on which. No list holds rune 2, the one
    // the treasure gives, so the gift adds one to the count: rune 5 and the gift make two, hence
    // 900.
    struct Case {
        const char* what;
        std::vector<int> owned;
        bool gift;
        int price;
    } cases[] = {
        {"none owned", {}, false, 400},
        {"one owned", {7}, false, 600},
        {"the treasure's rune only", {}, true, 600},
        {"two owned", {0, 3}, false, 900},
        {"one and the treasure's", {5}, true, 900},
        {"five owned", {0, 1, 3, 4, 5}, false, 900},
    };
    for (auto& c : cases) {
        MemoryStore s;
        for (int i : c.owned) Own(s, ShopKind::Rune, i);
        if (c.gift) keys::Set(s, keys::GiftRune, 1);
        auto rows = ShopRows(ShopKind::Rune, Cat(), ReadOutfit(s), 100000);
        // The row is read before buying because the purchase itself raises the count. The
        // displayed price and the amount charged must agree.
        EXPECT_EQ(rows[11].price, c.price) << c.what;
        int paid = 0;
        EXPECT_EQ(BuyFromShop(s, ShopKind::Rune, 11, 100000, &paid), Purchase::Bought) << c.what;
        EXPECT_EQ(paid, c.price) << c.what;
    }
}

TEST(Purchases, ExactGoldBuysAndLeavesNothingAndABoughtWeaponOrArmorIsWornAtOnce) {
    MemoryStore s;
    int price = Cat().weapons[1].weaponPrice;
    // The gold left is worked out from the wallet passed in and then written to MyGold, which was
    // never set before this call: price minus price is 0.
    ASSERT_EQ(BuyFromShop(s, ShopKind::Weapon, 1, price), Purchase::Bought);
    EXPECT_EQ(keys::Get(s, keys::MyGold), 0);
    EXPECT_EQ(keys::Get(s, keys::ItemBuyWeapon(1)), 1);
    EXPECT_EQ(keys::Get(s, keys::putOnWeapon), 1);
    EXPECT_EQ(keys::Get(s, keys::collectAllWeapon), 1);
    EXPECT_EQ(keys::Get(s, keys::minDmgWepons), Cat().weapons[1].minDmg);
    EXPECT_EQ(keys::Get(s, keys::maxDmgWepons), Cat().weapons[1].maxDmg);

    // MyGold is 0 by now, yet 5000 is passed, and the result is 5000 less the armor's price: the
    // argument counts, not the stored gold. Armor 3 also sells while 1 and 2 are unowned, as
    // armors have no lock.
    ASSERT_EQ(BuyFromShop(s, ShopKind::Armor, 3, 5000), Purchase::Bought);
    EXPECT_EQ(keys::Get(s, keys::MyGold), 5000 - Cat().armors[3].armorPrice);
    EXPECT_EQ(keys::Get(s, keys::putOnArmor), 3);
    EXPECT_EQ(keys::Get(s, keys::armorId), Cat().armors[3].armorId);
    EXPECT_FLOAT_EQ(keys::Get(s, keys::healthArmor), Cat().armors[3].health);
    EXPECT_EQ(keys::Get(s, keys::collectAllArmor), 1);

    ASSERT_EQ(BuyFromShop(s, ShopKind::Rune, 4, 5000), Purchase::Bought);
    EXPECT_EQ(keys::Get(s, keys::ItemBuyRune(4)), 4);
    EXPECT_EQ(keys::Get(s, keys::ItemBuyRuneTrue(4)), 1);
    EXPECT_EQ(keys::Get(s, keys::PutOn(4)), 0) << "a bought rune is not worn until equipped";
    EXPECT_EQ(keys::Get(s, keys::collectAllRunes), 1);
}

TEST(Purchases, NothingIsBoughtWithoutTheGoldTwiceOrOutOfOrder) {
    // Where the refusal is about ownership, the lock or a missing item, the wallet is 100000, so
    // lack of gold cannot be the cause. The rune case offers 399 against a first price of 400.
    struct Case {
        const char* what;
        ShopKind kind;
        int item;
        int32_t wallet;
        Purchase expected;
    } cases[] = {
        {"one coin short", ShopKind::Weapon, 1, Catalogue().weapons[1].weaponPrice - 1, Purchase::NotEnoughGold},
        {"the starter again", ShopKind::Weapon, 0, 100000, Purchase::AlreadyOwned},
        {"a weapon past the lock", ShopKind::Weapon, 3, 100000, Purchase::Locked},
        {"an armor short", ShopKind::Armor, 7, 10, Purchase::NotEnoughGold},
        {"a rune short", ShopKind::Rune, 0, 399, Purchase::NotEnoughGold},
        {"an item the catalogue lacks", ShopKind::Rune, 12, 100000, Purchase::NoSuchItem},
        {"a negative item", ShopKind::Armor, -1, 100000, Purchase::NoSuchItem},
        {"a wallet below zero", ShopKind::Armor, 1, -50, Purchase::NotEnoughGold},
    };
    for (auto& c : cases) {
        MemoryStore s;
        keys::Set(s, keys::MyGold, c.wallet);
        // Flushing the setup leaves the store clean, so a dirty store after the call can only come
        // from the purchase.
        s.Flush();
        EXPECT_EQ(BuyFromShop(s, c.kind, c.item, c.wallet), c.expected) << c.what;
        EXPECT_FALSE(s.Dirty()) << c.what << ": a refused purchase writes nothing";
        EXPECT_EQ(keys::Get(s, keys::MyGold), c.wallet) << c.what;
    }
}

// A store whose commits can be watched: what a crash right after each would keep.
class CommitStore : public MemoryStore {
public:
    // Copies the whole contents before the base class flushes, so each entry shows the complete
    // state that commit would leave on disk.
    bool Flush() override {
        commits.push_back(values_);
        return MemoryStore::Flush();
    }
    std::vector<std::map<std::string, StoreValue>> commits;
};

TEST(Purchases, TheGoldAndTheItemLandInOneCommit) {
    CommitStore s;
    keys::Set(s, keys::MyGold, 500);
    s.Flush();
    // Drops the commit made by the setup, so that the count below covers the purchase alone.
    s.commits.clear();
    ASSERT_EQ(BuyFromShop(s, ShopKind::Armor, 1, 500), Purchase::Bought);
    ASSERT_EQ(s.commits.size(), 1u) << "one transaction, flushed";
    auto& kept = s.commits[0];
    // Reads the copy by raw key name. A key missing from the commit makes at() throw, so a
    // purchase that saved only half would fail here.
    EXPECT_EQ(std::get<int32_t>(kept.at("MyGold")), 500 - Catalogue().armors[1].armorPrice);
    EXPECT_EQ(std::get<int32_t>(kept.at("itemBuyArmor[1]")), 1);
    EXPECT_FALSE(s.Dirty());
}

TEST(RuneSlots, ThreeWornHideTheOtherEquipButtonsAndTakingOffTheLastZeroesTheSums) {
    MemoryStore s;
    for (int i : {0, 1, 3, 5}) keys::Set(s, keys::ItemBuyRuneTrue(i), 1);
    EXPECT_EQ(WearItem(s, Cat(), ShopKind::Rune, 7), Wear::NotOwned);
    for (int i : {0, 1, 3}) ASSERT_EQ(WearItem(s, Cat(), ShopKind::Rune, i), Wear::Done) << i;
    // All three slots are taken at this point, so this answer also shows that the check for a rune
    // already worn comes before the check for a free slot.
    EXPECT_EQ(WearItem(s, Cat(), ShopKind::Rune, 1), Wear::AlreadyWorn);
    EXPECT_EQ(WearItem(s, Cat(), ShopKind::Rune, 5), Wear::SlotsFull);
    EXPECT_EQ(keys::Get(s, keys::maxPutOnTrue), 3);
    // Each total is compared with a single rune's figure, which holds only while the other two
    // worn runes add nothing to that stat. Changing these runes in the catalogue can break these
    // lines.
    EXPECT_FLOAT_EQ(keys::Get(s, keys::healthRunes), Cat().runes[0].health);
    EXPECT_FLOAT_EQ(keys::Get(s, keys::meleeDmgRunes), Cat().runes[1].meleeDmg);
    EXPECT_FLOAT_EQ(keys::Get(s, keys::critChanceRunes), Cat().runes[3].chanceCrit);
    auto rows = ShopRows(ShopKind::Rune, Cat(), ReadOutfit(s), 0);
    EXPECT_TRUE(rows[5].equippedText && !rows[5].equipmentButton) << "the fourth owned rune waits for a free slot";
    EXPECT_TRUE(rows[1].buttonTakeOff && rows[1].selectedEqu);
    EXPECT_TRUE(rows[7].cost) << "an unowned rune is for sale";

    ASSERT_EQ(TakeOffRune(s, Cat(), 1), Wear::Done);
    rows = ShopRows(ShopKind::Rune, Cat(), ReadOutfit(s), 0);
    EXPECT_TRUE(rows[5].equipmentButton && !rows[5].equippedText) << "a free slot brings the equip buttons back";
    EXPECT_EQ(TakeOffRune(s, Cat(), 1), Wear::NotWorn);
    ASSERT_EQ(TakeOffRune(s, Cat(), 0), Wear::Done);
    ASSERT_EQ(TakeOffRune(s, Cat(), 3), Wear::Done);
    // Compared exactly, not with a float tolerance, so even a tiny rounding remainder left after
    // the last rune comes off would fail.
    for (const keys::FloatKey* k : {&keys::healthRunes, &keys::meleeDmgRunes, &keys::rangeDmgRunes, &keys::critChanceRunes,
                                    &keys::DmgCritRunes})
        EXPECT_EQ(keys::Get(s, *k), 0.f) << k->name;
    EXPECT_EQ(keys::Get(s, keys::QuiverySlotsRunes), 0);
    EXPECT_EQ(keys::Get(s, keys::maxPutOnTrue), 0);
}

TEST(Equipping, WeaponsAndArmorsChangeTheDerivedKeysByTheCataloguesNumbers) {
    MemoryStore s;
    for (int i = 0; i < keys::kWeaponCount; ++i) keys::Set(s, keys::ItemBuyWeapon(i), i);
    for (int i = 0; i < keys::kArmorCount; ++i) keys::Set(s, keys::ItemBuyArmor(i), i);
    for (int i = 0; i < keys::kWeaponCount; ++i) {
        // The starter weapon is already worn on a new store and still answers Done, where a worn
        // rune answers AlreadyWorn. Each pass must replace the previous weapon's numbers, not add
        // to them.
        ASSERT_EQ(WearItem(s, Cat(), ShopKind::Weapon, i), Wear::Done);
        EXPECT_EQ(keys::Get(s, keys::minDmgWepons), Cat().weapons[i].minDmg) << i;
        EXPECT_EQ(keys::Get(s, keys::maxDmgWepons), Cat().weapons[i].maxDmg) << i;
        EXPECT_FLOAT_EQ(keys::Get(s, keys::DmgCritWepons), Cat().weapons[i].critDmg) << i;
    }
    for (int i = 0; i < keys::kArmorCount; ++i) {
        ASSERT_EQ(WearItem(s, Cat(), ShopKind::Armor, i), Wear::Done);
        EXPECT_EQ(keys::Get(s, keys::armorId), Cat().armors[i].armorId) << i;
        EXPECT_EQ(keys::Get(s, keys::maxDmgRangeArmor), Cat().armors[i].maxDmgRange) << i;
        EXPECT_FLOAT_EQ(keys::Get(s, keys::critChanceArmor), Cat().armors[i].chanceCrit) << i;
    }
    MemoryStore fresh;
    EXPECT_EQ(WearItem(fresh, Cat(), ShopKind::Armor, 4), Wear::NotOwned);
    EXPECT_EQ(keys::Get(fresh, keys::putOnArmor), 0);
}

// The shops in the menu scene, pressed as a player presses them.
test::MapDrawing Menu() {
    test::MapDrawing m;
    m.grid = "\n.\n";
    m.system = "MenuSystems LoadingScreen";
    m.properties = {{"ui", test::MenuLayouts()}};
    return m;
}

TEST(ShopScreen, ADoubleClickOrTwoBuysInAFrameChargeOnce) {
    MemoryStore st;
    keys::Set(st, keys::FirstTime, 1);
    const int price = Cat().weapons[1].weaponPrice;
    keys::Set(st, keys::MyGold, price + 5);
    // The scenario is given the test's own store, so the keys can be read directly while the scene
    // runs.
    test::Scenario s(Menu(), 1, &st);
    s.Steps(2);
    StartManager::MyInstance()->Equimpent();
    auto& ui = s.rt().scene().ui();
    // Item buttons count from one and buy buttons from zero: WeaponItem2 selects the weapon that
    // BuyWeapon1 buys.
    ASSERT_TRUE(ui.ClickButton("WeaponItem2"));
    s.Steps(1);
    ASSERT_TRUE(ui.ClickButton("BuyWeapon1"));
    // The same press again before the screen has refreshed, and a third by hand.
    ui.ClickButton("BuyWeapon1");
    // Calls the shop directly, so the button's state cannot stop this attempt and the purchase
    // rules have to.
    WeaponShop::MyInstance()->BuyItem();
    s.Steps(2);
    // Only the five spare coins remain. A second charge would have taken the price again.
    EXPECT_EQ(keys::Get(st, keys::MyGold), 5);
    EXPECT_EQ(keys::Get(st, keys::collectAllWeapon), 1);
    EXPECT_EQ(keys::Get(st, keys::putOnWeapon), 1);
    EXPECT_EQ(ui.Find("CoinsGold")->text, "5");
    EXPECT_FALSE(ui.Find("WeaponCost1")->active) << "an owned weapon has no price";
    EXPECT_TRUE(ui.Find("WeaponEquippedText1")->active);
    EXPECT_TRUE(ui.Find("WeaponEquipped1")->active) << "the highlight moved to the new weapon";
    EXPECT_FALSE(ui.Find("WeaponEquipped0")->active);
    // The next weapon's price shows red: five coins buy nothing.
    ASSERT_TRUE(ui.ClickButton("WeaponItem3"));
    s.Steps(1);
    // Owning weapon 1 has unlocked weapon 2, so gold is what keeps this button unusable.
    EXPECT_FALSE(ui.Find("BuyWeapon2")->usable);
    EXPECT_FALSE(ui.ClickButton("BuyWeapon2"));
    EXPECT_EQ(ui.Find("WeaponPrice2")->color.g, 0.f) << "red";
    EXPECT_EQ(keys::Get(st, keys::MyGold), 5);
}

TEST(ShopScreen, ARuneTierCountsOnceHoweverOftenTheMenuIsVisited) {
    MemoryStore st;
    keys::Set(st, keys::FirstTime, 1);
    keys::Set(st, keys::MyGold, 2000);
    test::Scenario s(Menu(), 1, &st);
    s.Steps(2);
    StartManager::MyInstance()->Equimpent();
    auto& ui = s.rt().scene().ui();
    ASSERT_TRUE(ui.ClickButton("EquRune"));
    ASSERT_TRUE(ui.ClickButton("RuneItem4"));
    s.Steps(1);
    ASSERT_TRUE(ui.ClickButton("BuyRune3"));
    s.Steps(1);
    EXPECT_EQ(keys::Get(st, keys::MyGold), 2000 - 400);
    for (int visit = 0; visit < 3; ++visit) {
        s.rt().LoadSceneNow(0);  // the menu again, as after a map
        for (int i = 0; i < 3; ++i) s.rt().Frame(1.f / 60.f);
        // The widget is looked up through the current scene each time, because the load replaced
        // the one that ui was taken from. One owned rune gives 600; counting it again on a visit
        // would make two and show 900.
        EXPECT_EQ(s.rt().scene().ui().Find("RunePrice5")->text, "600") << "visit " << visit;
    }
    EXPECT_EQ(RuneShop::MyInstance()->countRune, 1);
}

TEST(ShopScreen, ATreasuresRuneShowsItsPowersAndAnUnownedOneHidesThem) {
    MemoryStore st;
    keys::Set(st, keys::FirstTime, 1);
    // Only the gift key is set. The ownership key of rune 2 is left alone, so finding it at 1
    // later shows that the shop wrote it.
    keys::Set(st, keys::GiftRune, 1);
    test::Scenario s(Menu(), 1, &st);
    s.Steps(2);
    auto& ui = s.rt().scene().ui();
    StartManager::MyInstance()->Equimpent();
    ASSERT_TRUE(ui.ClickButton("EquRune"));
    s.Steps(1);
    // True only when both the rune's panel and the named child are active, so a false answer may
    // just mean a closed panel. The checks on rune 4 therefore also expect StatHiden to be shown,
    // which proves that its panel is open.
    auto shown = [&](int rune, const char* child) {
        Widget* d = ui.Find("RuneDescription" + std::to_string(rune));
        return d && d->active && d->Find(child)->active;
    };
    ASSERT_TRUE(ui.ClickButton("RuneItem3"));
    s.Steps(1);
    EXPECT_TRUE(shown(2, "Stat"));
    EXPECT_TRUE(shown(2, "ImageLvlRune"));
    EXPECT_FALSE(shown(2, "StatHiden"));
    EXPECT_EQ(keys::Get(st, keys::ItemBuyRuneTrue(2)), 1) << "the rune shop keeps the gift as owned";
    ASSERT_TRUE(ui.ClickButton("RuneItem5"));
    s.Steps(1);
    EXPECT_FALSE(ui.Find("RuneDescription2")->active);
    EXPECT_FALSE(shown(4, "Stat"));
    EXPECT_TRUE(shown(4, "StatHiden"));
}

}  // namespace
}  // namespace vb
