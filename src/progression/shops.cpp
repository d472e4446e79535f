/*
 * Runs the weapon, armor and rune shops on one set of rules chosen by ShopKind. The free functions
 * hold the rules: ShopRows decides what a row shows, while BuyFromShop, WearItem and TakeOffRune
 * check a request against the stored outfit and write the result. The behaviours connect them to
 * the screen: a click acts on the item selected in the matching panel, and Refresh, also run from
 * Update, redraws the rows from the store. Handlers therefore write to the store first and refresh
 * afterwards.
 */
#include "progression/shops.hpp"

#include "platform/log.hpp"
#include "platform/runtime.hpp"
#include "progression/coins_manager.hpp"
#include "progression/equipment_screens.hpp"
#include "progression/service_hooks.hpp"

namespace vb {

namespace {

constexpr Color kWhite{1, 1, 1, 1}, kRed{1, 0, 0, 1};

int ItemCount(ShopKind k) {
    return k == ShopKind::Weapon ? keys::kWeaponCount : k == ShopKind::Armor ? keys::kArmorCount : keys::kRuneCount;
}

void LogEvent(const std::string& name, const std::string& parameter, const std::string& value) {
    if (auto* a = Rt().services().analytics) a->LogEvent(name, parameter, value);
}

}  // namespace

// The rune price follows from the number of runes owned, so all runes in the list share one price,
// and it is worked out again after a purchase.
std::vector<ShopRow> ShopRows(ShopKind kind, const EquipmentCatalogue& c, const Outfit& o, int32_t wallet) {
    std::vector<ShopRow> rows(ItemCount(kind));
    const int runePrice = RunePriceFor(o.runesOwned);
    for (int p = 0; p < static_cast<int>(rows.size()); ++p) {
        ShopRow& r = rows[p];
        switch (kind) {
        case ShopKind::Weapon:
            r.owned = o.weaponOwned[p];
            r.equipped = o.weapon == p;
            r.price = c.weapons[p].weaponPrice;
            break;
        case ShopKind::Armor:
            r.owned = o.armorOwned[p];
            r.equipped = o.armor == p;
            r.price = c.armors[p].armorPrice;
            break;
        case ShopKind::Rune:
            r.owned = o.runeOwned[p];
            r.equipped = o.runeWorn[p];
            r.price = runePrice;
            break;
        }
        // Set before the owned check, so it reflects gold alone: a locked row can have it true,
        // and BuyFromShop still refuses the sale.
        r.buyUsable = wallet >= r.price;
        if (!r.owned) {
            // A weapon is sold only once the one before it is owned.
            r.locked = kind == ShopKind::Weapon && p > 0 && !o.weaponOwned[p - 1];
            r.cost = !r.locked;
            continue;
        }
        // A worn rune gets a take-off button, a worn weapon or armor just the text, since wearing
        // another replaces it. With two runes worn, an owned third still gets its equip button;
        // with three worn it does not.
        if (r.equipped) {
            r.selectedEqu = true;
            if (kind == ShopKind::Rune) r.buttonTakeOff = true;
            else r.equippedText = true;
        } else if (kind != ShopKind::Rune || o.runesWorn <= 2) {
            r.equipmentButton = true;
        } else {
            r.equippedText = true;  // three runes are worn: one must come off first
        }
    }
    return rows;
}

const char* PurchaseName(Purchase p) {
    switch (p) {
    case Purchase::Bought: return "bought";
    case Purchase::NoSuchItem: return "no such item";
    case Purchase::AlreadyOwned: return "already owned";
    case Purchase::Locked: return "locked";
    case Purchase::NotEnoughGold: return "not enough gold";
    case Purchase::NotSaved: return "not saved";
    }
    return "?";
}

// Nothing is written until the item is known to exist, to be unowned and unlocked, and to be
// affordable. wallet must be the current balance, because the new one is computed from it and not
// from the store; paid is filled in only when the purchase goes through.
Purchase BuyFromShop(SettingsStore& st, ShopKind kind, int i, int32_t wallet, int* paid) {
    if (i < 0 || i >= ItemCount(kind)) return Purchase::NoSuchItem;
    const EquipmentCatalogue& c = Catalogue();
    Outfit o = ReadOutfit(st);
    int price = 0;
    switch (kind) {
    case ShopKind::Weapon:
        if (o.weaponOwned[i]) return Purchase::AlreadyOwned;
        if (i > 0 && !o.weaponOwned[i - 1]) return Purchase::Locked;
        price = c.weapons[i].weaponPrice;
        break;
    case ShopKind::Armor:
        if (o.armorOwned[i]) return Purchase::AlreadyOwned;
        price = c.armors[i].armorPrice;
        break;
    case ShopKind::Rune:
        if (o.runeOwned[i]) return Purchase::AlreadyOwned;
        price = RunePriceFor(o.runesOwned);
        break;
    }
    // A price equal to the wallet is accepted and leaves 0.
    if (wallet < price) return Purchase::NotEnoughGold;
    // Gold and item are written in one transaction, so the disk cannot end up with the payment but
    // not the item.
    bool saved = st.Transaction([&] {
        keys::SetWallet(st, static_cast<long long>(wallet) - price);
        switch (kind) {
        case ShopKind::Weapon:
            keys::Set(st, keys::collectAllWeapon, keys::Get(st, keys::collectAllWeapon) + 1);
            // The key stores the item's own index, the form OwnedWeapons reads back; the two
            // statements after it also put the weapon on.
            keys::Set(st, keys::ItemBuyWeapon(i), i);
            keys::Set(st, keys::putOnWeapon, i);
            WriteWeaponStats(st, c.weapons[i]);
            break;
        case ShopKind::Armor:
            keys::Set(st, keys::collectAllArmor, keys::Get(st, keys::collectAllArmor) + 1);
            keys::Set(st, keys::ItemBuyArmor(i), i);
            keys::Set(st, keys::putOnArmor, i);
            WriteArmorStats(st, c.armors[i]);
            break;
        case ShopKind::Rune:
            keys::Set(st, keys::collectAllRunes, keys::Get(st, keys::collectAllRunes) + 1);
            keys::Set(st, keys::ItemBuyRune(i), i);
            // A rune needs this flag besides the index key, since OwnedRunes goes by the flag.
            // PutOn is left alone, so the rune is not worn yet.
            keys::Set(st, keys::ItemBuyRuneTrue(i), 1);
            break;
        }
    });
    if (paid) *paid = price;
    // Not on disk yet: the values stay in memory and the next flush tries again, so the
    // purchase stands either way; the caller says so.
    return saved ? Purchase::Bought : Purchase::NotSaved;
}

// Weapons and armors replace the one worn and return inside the switch. A rune goes on to the code
// after it, because the rune stats are derived from the whole outfit.
Wear WearItem(SettingsStore& st, const EquipmentCatalogue& c, ShopKind kind, int i) {
    if (i < 0 || i >= ItemCount(kind)) return Wear::NoSuchItem;
    Outfit o = ReadOutfit(st);
    switch (kind) {
    case ShopKind::Weapon:
        if (!o.weaponOwned[i]) return Wear::NotOwned;
        keys::Set(st, keys::putOnWeapon, i);
        WriteWeaponStats(st, c.weapons[i]);
        return Wear::Done;
    case ShopKind::Armor:
        if (!o.armorOwned[i]) return Wear::NotOwned;
        keys::Set(st, keys::putOnArmor, i);
        WriteArmorStats(st, c.armors[i]);
        return Wear::Done;
    case ShopKind::Rune:
        if (!o.runeOwned[i]) return Wear::NotOwned;
        if (o.runeWorn[i]) return Wear::AlreadyWorn;
        if (o.runesWorn >= 3) return Wear::SlotsFull;
        keys::Set(st, keys::PutOn(i), 1);
        break;
    }
    // The outfit was read before the flag was written, so this copy is brought up to date by hand
    // before the stats are derived from it.
    o.runeWorn[i] = true;
    ++o.runesWorn;
    // Every worn rune's restoring index, as the stored format keeps them.
    for (int r = 0; r < keys::kRuneCount; ++r)
        if (o.runeWorn[r]) keys::Set(st, keys::PutOnRune(r), r);
    WriteRuneStats(st, c, o);
    return Wear::Done;
}

Wear TakeOffRune(SettingsStore& st, const EquipmentCatalogue& c, int i) {
    if (i < 0 || i >= keys::kRuneCount) return Wear::NoSuchItem;
    Outfit o = ReadOutfit(st);
    // A flag left on for a rune not owned is cleared too; nothing else changes then.
    if (!o.runeWorn[i] && keys::Get(st, keys::PutOn(i)) != 1) return Wear::NotWorn;
    keys::Set(st, keys::PutOn(i), 0);
    // Read again so the stats are derived without the rune just taken off.
    o = ReadOutfit(st);
    for (int r = 0; r < keys::kRuneCount; ++r)
        if (!o.runeWorn[r]) keys::Set(st, keys::PutOnRune(r), r);
    WriteRuneStats(st, c, o);
    return Wear::Done;
}

// --- the shop behaviours ----------------------------------------------------------

WeaponShop* WeaponShop::MyInstance() { return ActiveScene().Instance<WeaponShop>(); }
ArmorShop* ArmorShop::MyInstance() { return ActiveScene().Instance<ArmorShop>(); }
RuneShop* RuneShop::MyInstance() { return ActiveScene().Instance<RuneShop>(); }

void ShopBase::Inspect(Inspector& in) {
    in.Field("prefix", prefix);
    buyItem.Inspect(in, "buyItem");
    putItem.Inspect(in, "putItem");
    if (kind_ == ShopKind::Rune) buyItemEpic.Inspect(in, "buyItemEpic");
}

int ShopBase::Count() const { return ItemCount(kind_); }

// Without the panel in the scene this gives -1, which BuyFromShop, WearItem and TakeOffRune all
// answer with NoSuchItem.
int ShopBase::Selected() const {
    SlotPanel* panel = nullptr;
    if (kind_ == ShopKind::Weapon) panel = WeponsEqu::MyInstance();
    else if (kind_ == ShopKind::Armor) panel = ArmorEqu::MyInstance();
    else panel = RuneEqu::MyInstance();
    return panel ? panel->selected() : -1;
}

// The buttons of all rows share the same handlers, which ignore the row clicked and use
// Selected(), so the panel's selection decides what is bought or worn.
void ShopBase::Start() {
    for (int i = 0; i < Count(); ++i) {
        std::string n = std::to_string(i);
        BindClick(WidgetRef("Buy" + prefix + n), this, [](ShopBase& s) { s.BuyItem(); });
        BindClick(WidgetRef("Equip" + prefix + n), this, [](ShopBase& s) { s.ActiveOnPut(); });
    }
    Refresh();
}

// Redrawing from the store here picks up changes made elsewhere, such as gold gained or a
// treasure's gift, without any notification.
void ShopBase::Update() { Refresh(); }

// Widgets are found by names built from the prefix and the row index, so the scene must keep that
// pattern: with prefix P, row 3 uses PPic3, PCost3 and BuyP3.
void ShopBase::ApplyRows(const std::vector<ShopRow>& rows) {
    auto& ui = ActiveScene().ui();
    for (int p = 0; p < static_cast<int>(rows.size()); ++p) {
        const ShopRow& r = rows[p];
        std::string n = std::to_string(p);
        // Items not owned yet show dimmed.
        if (Widget* pic = ui.Find(prefix + "Pic" + n)) pic->alpha = r.owned ? 1.f : 0.25f;
        WidgetRef(prefix + "Equipped" + n).SetActive(r.selectedEqu);
        WidgetRef(prefix + "Cost" + n).SetActive(r.cost);
        WidgetRef(prefix + "Locked" + n).SetActive(r.locked);
        WidgetRef(prefix + "EquippedText" + n).SetActive(r.equippedText);
        WidgetRef("Equip" + prefix + n).SetActive(r.equipmentButton);
        WidgetRef("TakeOff" + prefix + n).SetActive(r.buttonTakeOff);
        WidgetRef("Buy" + prefix + n).SetUsable(r.buyUsable);
        if (Widget* price = ui.Find(prefix + "Price" + n)) {
            price->text = std::to_string(r.price);
            price->color = r.buyUsable ? kWhite : kRed;
        }
    }
}

void ShopBase::Refresh() {
    auto& st = Rt().store();
    const EquipmentCatalogue& c = Catalogue();
    if (kind_ == ShopKind::Rune && keys::Get(st, keys::GiftRune) == 1 && keys::Get(st, keys::ItemBuyRuneTrue(2)) != 1)
        keys::Set(st, keys::ItemBuyRuneTrue(2), 1);  // the rune of the treasure is owned like a bought one
    // Read after the gift flag is set, so this pass already treats that rune as owned.
    Outfit o = ReadOutfit(st);
    ApplyRows(ShopRows(kind_, c, o, Wallet()));
    // The derived keys describe what is worn now (unchanged values are not rewritten).
    if (kind_ == ShopKind::Weapon) {
        // The cast is unchecked, so kind_ has to agree with the concrete class.
        static_cast<WeaponShop*>(this)->giftTreasure = keys::Get(st, keys::GiftBroneSword);
        WriteWeaponStats(st, c.weapons[o.weapon]);
    } else if (kind_ == ShopKind::Armor) {
        WriteArmorStats(st, c.armors[o.armor]);
    } else {
        auto* rs = static_cast<RuneShop*>(this);
        rs->maxPutOnTrue = o.runesWorn;
        rs->countRune = o.runesOwned;
        rs->giftTreasure = keys::Get(st, keys::GiftRune);
        WriteRuneStats(st, c, o);
    }
}

// A purchase that could not be flushed is handled like a completed one, sound and analytics
// included, because its values are live in memory; the difference is one log line.
void ShopBase::BuyItem() {
    int i = Selected();
    auto& st = Rt().store();
    int price = 0;
    Purchase p = BuyFromShop(st, kind_, i, Wallet(), &price);
    if (p == Purchase::Bought || p == Purchase::NotSaved) {
        // The wallet keeper holds its own copy of the gold and would otherwise write the old
        // amount back, undoing the payment.
        if (auto* c = CoinsManager::MyInstance()) c->scoreGold = keys::Get(st, keys::MyGold);
        const EquipmentCatalogue& cat = Catalogue();
        // The kind is tested first, so i indexes the rune list only for a rune.
        const bool epic = kind_ == ShopKind::Rune && cat.runes[i].isEpic;
        (epic ? buyItemEpic : buyItem).Play();
        const char* position = kind_ == ShopKind::Weapon ? "weapon" : kind_ == ShopKind::Armor ? "skin" : "rune";
        const char* gain = kind_ == ShopKind::Weapon ? "weapon_gain" : kind_ == ShopKind::Armor ? "skin_gain" : "rune_gain";
        const char* nameParam = kind_ == ShopKind::Weapon ? "weapon_name" : kind_ == ShopKind::Armor ? "skin_name" : "rune_name";
        const std::string& name = kind_ == ShopKind::Weapon ? cat.weapons[i].name
                                  : kind_ == ShopKind::Armor ? cat.armors[i].name
                                                              : cat.runes[i].name;
        const std::string stage = StageOfProgress();
        LogEvent("gold_spend", "stage_id", stage);
        LogEvent("gold_spend", "gold_spend_value", std::to_string(price));
        LogEvent("gold_spend", "gold_spend_position", position);
        LogEvent(gain, "stage_id", stage);
        LogEvent(gain, nameParam, name);
        // Bought weapons and armors are worn at once; a rune waits for its equip button.
        if (kind_ != ShopKind::Rune) putItem.Play();
        if (p == Purchase::NotSaved) LogLine("shop: the purchase is kept in memory until the store can be written");
    } else {
        LogLine(std::string("shop: nothing bought (") + PurchaseName(p) + ")");
    }
    Refresh();
    // Reached after a refusal as well; it does nothing in a scene without a cloud save host.
    RequestCloudSave();
}

// Wearing can be refused, for example when three runes are already on; then no sound plays, but
// the rows are still redrawn.
void ShopBase::ActiveOnPut() {
    if (WearItem(Rt().store(), Catalogue(), kind_, Selected()) == Wear::Done) putItem.Play();
    Refresh();
}

// The base binds the buy and equip buttons; the take-off buttons are bound for runes alone, so
// they are added here.
void RuneShop::Start() {
    ShopBase::Start();
    for (int i = 0; i < Count(); ++i)
        BindClick(WidgetRef("TakeOff" + prefix + std::to_string(i)), this, [](RuneShop& s) { s.TakeOff(); });
}

// Derives the rune stats afresh from the stored outfit, leaving what is worn unchanged.
void RuneShop::allStat() { WriteRuneStats(Rt().store(), Catalogue(), ReadOutfit(Rt().store())); }

void RuneShop::TakeOff() {
    if (TakeOffRune(Rt().store(), Catalogue(), Selected()) == Wear::Done) putItem.Play();
    Refresh();
}

void RegisterShopComponents(ComponentRegistry& r) {
    r.Add<WeaponShop>();
    r.Add<ArmorShop>();
    r.Add<RuneShop>();
}

}  // namespace vb
