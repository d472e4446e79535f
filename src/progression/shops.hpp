#pragma once
// The three shops of the equipment screen: ownership and equipping kept in the store,
// the rows of each tab refreshed from it, purchases for gold, and the derived stat keys
// written from what is worn.
//
// Purchases are checked against the store and the wallet at the moment they are made:
// an item already owned, a weapon whose predecessor is not owned, or a price above the
// wallet buys nothing, however often the button is pressed in a frame. The gold and the
// item change in one store transaction, so a crash between them loses neither.
#include <array>
#include <string>
#include <vector>

#include "platform/loader.hpp"
#include "platform/ui.hpp"
#include "progression/equipment.hpp"
#include "progression/menu_support.hpp"

namespace vb {

enum class ShopKind { Weapon, Armor, Rune };

// What one row of a shop shows (the Part's row elements).
struct ShopRow {
    bool owned = false, equipped = false;
    bool selectedEqu = false;     // the equipped highlight on the slot
    bool cost = false;            // the price block with the buy button
    bool locked = false;          // weapons: the one before is not owned yet
    bool equippedText = false;    // "equipped" (runes: "three worn")
    bool equipmentButton = false; // the equip button
    bool buttonTakeOff = false;   // runes
    bool buyUsable = false;       // the wallet covers the price
    int price = 0;
};
std::vector<ShopRow> ShopRows(ShopKind kind, const EquipmentCatalogue& c, const Outfit& o, int32_t wallet);

enum class Purchase { Bought, NoSuchItem, AlreadyOwned, Locked, NotEnoughGold, NotSaved };
const char* PurchaseName(Purchase p);
// Buys item `i` of a shop for the wallet `wallet`: on success writes the ownership key,
// the counter, the wallet ("MyGold") and, for weapons and armors, the equipped index,
// all in one transaction, and returns the price paid in `paid`.
Purchase BuyFromShop(SettingsStore& store, ShopKind kind, int i, int32_t wallet, int* paid = nullptr);

enum class Wear { Done, NotOwned, AlreadyWorn, SlotsFull, NotWorn, NoSuchItem };
// Equips item `i` (weapons and armors replace the worn one; runes take a free slot of
// three) or takes a rune off, and rewrites the derived stat keys.
Wear WearItem(SettingsStore& store, const EquipmentCatalogue& c, ShopKind kind, int i);
Wear TakeOffRune(SettingsStore& store, const EquipmentCatalogue& c, int i);

// One shop behaviour per tab. It finds its row widgets by `prefix` and the item index:
// "<prefix>Pic<i>" (the picture), "<prefix>Equipped<i>" (the highlight on the slot),
// "<prefix>Cost<i>" with "<prefix>Price<i>" (the price label) and "Buy<prefix><i>",
// "<prefix>Locked<i>", "<prefix>EquippedText<i>", "Equip<prefix><i>" and for runes
// "TakeOff<prefix><i>".
class ShopBase : public Behaviour {
public:
    void Inspect(Inspector&) override;
    void Start() override;
    void Update() override;
    // Refreshes the rows and writes the derived stat keys (upDateWeapons / upDateArmor /
    // upDateRunes).
    void Refresh();
    void BuyItem();
    void ActiveOnPut();

    MenuSound buyItem, putItem, buyItemEpic;
    std::string prefix;

protected:
    explicit ShopBase(ShopKind kind, std::string defaultPrefix) : prefix(std::move(defaultPrefix)), kind_(kind) {}
    ShopKind kind_;
    int Selected() const;
    int Count() const;
    void ApplyRows(const std::vector<ShopRow>& rows);
};

class WeaponShop : public ShopBase {
public:
    VB_COMPONENT(WeaponShop)
    WeaponShop() : ShopBase(ShopKind::Weapon, "Weapon") {}
    static WeaponShop* MyInstance();
    void upDateWeapons() { Refresh(); }
    int giftTreasure = 0;
};

class ArmorShop : public ShopBase {
public:
    VB_COMPONENT(ArmorShop)
    ArmorShop() : ShopBase(ShopKind::Armor, "Armor") {}
    static ArmorShop* MyInstance();
    void upDateArmor() { Refresh(); }
};

class RuneShop : public ShopBase {
public:
    VB_COMPONENT(RuneShop)
    RuneShop() : ShopBase(ShopKind::Rune, "Rune") {}
    static RuneShop* MyInstance();
    void upDateRunes() { Refresh(); }
    void allStat();
    void TakeOff();
    void Start() override;
    // Read from the store at each refresh (never counted in memory): runes worn and owned.
    int maxPutOnTrue = 0;
    int countRune = 0;
    int giftTreasure = 0;
    static constexpr int costFirstRune = kRunePrices[0], costSecondRune = kRunePrices[1], costThreeRune = kRunePrices[2];
};

void RegisterShopComponents(ComponentRegistry& r);

}  // namespace vb
