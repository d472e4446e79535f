/*
 * Runs the treasure chests, which give either an item or gold, once each. A chest's number picks
 * its row in the table and its key in the store. openTreasure checks whether the chest is already
 * closed and whether its item is already owned, Claim shows the window of the matching prize, and
 * Collect hands the prize over and closes the chest in one transaction. A closed chest opens the
 * empty window instead, which OkEmptyTreasure dismisses.
 */
#include "progression/treasures.hpp"

#include "platform/runtime.hpp"
#include "progression/coins_manager.hpp"
#include "progression/menu_support.hpp"

namespace vb {

// A row with a gift key also needs a counter, since Collect uses both without a further check. Its
// gold is paid instead when the item is already owned: chest 1 gives 300 if weapon 1 was bought.
// Rows without a gift key pay gold in any case.
const std::array<TreasureRow, kTreasureCount> kTreasures{{
    {"Treasure_1", 300, [] { return keys::ItemBuyWeapon(1); }, &keys::GiftBroneSword, &keys::collectAllWeapon, &keys::redIconWeapon},
    {"Treasure_2", 300, [] { return keys::ItemBuyRuneTrue(2); }, &keys::GiftRune, &keys::collectAllRunes, &keys::redIconRune},
    {"Treasure_3", 400, nullptr, nullptr, nullptr, nullptr},
    {"Treasure_4", 500, nullptr, nullptr, nullptr, nullptr},
    {"Treasure_5", 600, nullptr, nullptr, nullptr, nullptr},
}};

Treasure* Treasure::Of(int number) {
    for (auto* t : ActiveScene().FindObjectsOfType<Treasure>(true))
        if (t->number() == number) return t;
    return nullptr;
}

void Treasure::Inspect(Inspector& in) {
    const std::string n = std::to_string(number_);
    InspectWidget(in, "opener", opener);
    // The windows' fields carry the chest's number, as the level data names them.
    std::string toOpen = "treasure_" + n + "ToOpen", item = "giftWindowTreasure_" + n, gold = "giftWindowTreasureGold_" + n,
                empty = "emptyTreasure_" + n;
    // For chest 2 the names are "treasure_2ToOpen", "giftWindowTreasure_2",
    // "giftWindowTreasureGold_2" and "emptyTreasure_2".
    InspectWidget(in, toOpen.c_str(), treasureToOpen);
    InspectWidget(in, item.c_str(), giftWindowTreasure);
    InspectWidget(in, gold.c_str(), giftWindowTreasureGold);
    InspectWidget(in, empty.c_str(), emptyTreasure);
    InspectWidget(in, "backManager", backManager);
    InspectWidget(in, "claim", claim);
    InspectWidget(in, "collectItem", collectItem);
    InspectWidget(in, "collectGold", collectGold);
    InspectWidget(in, "okEmpty", okEmpty);
    in.Object("buttonSound", buttonSound);
    in.Object("buttonBack", buttonBack);
    in.Object("collectSound", collectSound);
    in.Object("winGoldSound", winGoldSound);
    in.Object("winItemSound", winItemSound);
}

void Treasure::Start() {
    treasureToOpen.SetActive(false);
    giftWindowTreasure.SetActive(false);
    giftWindowTreasureGold.SetActive(false);
    emptyTreasure.SetActive(false);
    BindClick(opener, this, [](Treasure& t) { t.openTreasure(); });
    BindClick(claim, this, [](Treasure& t) { t.Claim(); });
    // Both collect buttons lead to the same method, because goldPrize and not the button decides
    // what is paid.
    BindClick(collectItem, this, [](Treasure& t) { t.Collect(); });
    BindClick(collectGold, this, [](Treasure& t) { t.Collect(); });
    BindClick(okEmpty, this, [](Treasure& t) { t.OkEmptyTreasure(); });
}

// Claim and Collect both ask here, so the window shown and the prize paid agree. The answer rests
// on itemIsBuy as openTreasure last read it.
bool Treasure::goldPrize() const { return !row().giftKey || itemIsBuy == 1; }

void Treasure::openTreasure() {
    auto& store = Rt().store();
    // "itemBuyWeapon[1]" holds 1 once weapon 1 is bought; "itemBuyRuneTrue[2]" is 1 once rune 2 is owned.
    if (row().owned) itemIsBuy = keys::Get(store, row().owned()) == 1 ? 1 : 0;
    checkIsOpenTreasure = keys::Get(store, keys::ClosedChestTreasure(number_));
    PlayHeldSound(buttonSound);
    if (checkIsOpenTreasure == 1) {
        isOpenTreasure = isGiftWindowTreasure = 1;
        backManager.SetActive(false);
        emptyTreasure.SetActive(true);
        return;
    }
    // A second press while the chest is open changes no windows.
    if (isOpenTreasure == 0) {
        isOpenTreasure = 1;
        backManager.SetActive(false);
        treasureToOpen.SetActive(true);
    }
}

void Treasure::Claim() {
    isGiftWindowTreasure = 1;
    treasureToOpen.SetActive(false);
    PlayHeldSound(collectSound);
    backManager.SetActive(false);
    (goldPrize() ? giftWindowTreasureGold : giftWindowTreasure).SetActive(true);
}

void Treasure::Collect() {
    auto& store = Rt().store();
    // Taken once: a second press, or a press after a restart, finds the chest empty.
    if (keys::Get(store, keys::ClosedChestTreasure(number_)) == 1) return;
    const bool gold = goldPrize();
    PlayHeldSound(gold ? winGoldSound : winItemSound);
    store.Transaction([&] {
        if (gold) {
            AddToWallet(row().gold);
        } else {
            keys::Set(store, *row().giftKey, 1);
            keys::Set(store, *row().counter, keys::Get(store, *row().counter) + 1);
        }
        closedChest = 1;
        // Closing the chest belongs to the same transaction as the prize: a crash can neither pay
        // without closing it nor close it unpaid.
        keys::Set(store, keys::ClosedChestTreasure(number_), 1);
        if (row().redDot) keys::Set(store, *row().redDot, 1);
    });
    treasureToOpen.SetActive(false);
    giftWindowTreasure.SetActive(false);
    giftWindowTreasureGold.SetActive(false);
    backManager.SetActive(true);
}

void Treasure::OkEmptyTreasure() {
    PlayHeldSound(buttonBack);
    backManager.SetActive(true);
    emptyTreasure.SetActive(false);
}

// Each chest number is a separate type, so a sixth chest needs a line here as well as a table row.
void RegisterTreasureComponents(ComponentRegistry& r) {
    r.Add<TreasureOf<1>>();
    r.Add<TreasureOf<2>>();
    r.Add<TreasureOf<3>>();
    r.Add<TreasureOf<4>>();
    r.Add<TreasureOf<5>>();
}

}  // namespace vb
