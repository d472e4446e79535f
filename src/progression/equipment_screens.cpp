/*
 * Runs the equipment tabs, the item selection inside them, and the pre-map panel with the hero's
 * outfit and figures. A click on an outfit picture sets a flag in QuickMenu and opens the
 * equipment screen through StartManager; the slot panel's Update then selects the worn item and
 * clears the flag. What is worn is read from the store through ReadOutfit on each Update, so a
 * change made elsewhere shows without any notice being sent. Rune slots also depend on their
 * previous order, which EquMenuRunes carries from one Update to the next.
 */
#include "progression/equipment_screens.hpp"

#include <algorithm>

#include "platform/runtime.hpp"
#include "progression/boosts.hpp"
#include "progression/menu.hpp"
#include "progression/shops.hpp"

namespace vb {

// --- slot panels ----------------------------------------------------------------------

WeponsEqu* WeponsEqu::MyInstance() { return ActiveScene().Instance<WeponsEqu>(); }
ArmorEqu* ArmorEqu::MyInstance() { return ActiveScene().Instance<ArmorEqu>(); }
RuneEqu* RuneEqu::MyInstance() { return ActiveScene().Instance<RuneEqu>(); }

void SlotPanel::Inspect(Inspector& in) {
    clickButton.Inspect(in, "clickButton");
    in.Field("prefix", prefix);
    // The item selected at the start, as an index from 0; the upper bound follows the number of
    // items in the concrete panel.
    in.Field("equipment", equipment, 0, count_ - 1);
}

// Item buttons are numbered from 1, but selection markers and descriptions from 0, so "Item3"
// belongs to "Select2" and "Description2". The handler copies k, because the loop variable is gone
// by the time of a click.
void SlotPanel::Start() {
    for (int k = 1; k <= count_; ++k)
        BindClick(WidgetRef(prefix + "Item" + std::to_string(k)), this, [k](SlotPanel& p) { p.slot(k); });
    Select(equipment);
    WidgetRef(prefix + "Description" + std::to_string(equipment)).SetActive(true);
}

// Clamping keeps selected_ a valid index, so one marker is chosen whatever comes in: in a panel of
// 7, 9 becomes 6 and -1 becomes 0. It plays no sound, which lets Update preselect silently; the
// click sound belongs to slot.
void SlotPanel::Select(int i) {
    selected_ = std::clamp(i, 0, count_ - 1);
    for (int p = 0; p < count_; ++p) WidgetRef(prefix + "Select" + std::to_string(p)).SetActive(p == selected_);
}

void SlotPanel::slot(int k) {
    clickButton.Play();
    Select(k - 1);
}

void SlotPanel::ShowDescriptions() {
    for (int p = 0; p < count_; ++p) WidgetRef(prefix + "Description" + std::to_string(p)).SetActive(p == selected_);
}

// The request is cleared once it has been served; left standing, it would pull the selection back
// to the worn item on each Update and undo the player's clicks. If Equipped gives a negative
// index, the request stays pending. Descriptions are refreshed here, after the selection, so
// Select need not touch them.
void SlotPanel::Update() {
    if (PreselectRequested()) {
        int worn = Equipped();
        if (worn >= 0) {
            Select(worn);
            ClearPreselect();
        }
    }
    ShowDescriptions();
}

namespace {
// The flag counts only while StartManager's startEquMenu is set too. If either manager is missing
// from the scene, the answer is no and the flag is left as it is.
bool PreMapAsked(bool QuickMenu::*flag) {
    auto* m = StartManager::MyInstance();
    auto* q = QuickMenu::MyInstance();
    return m && q && m->startEquMenu && q->*flag;
}
}  // namespace

bool WeponsEqu::PreselectRequested() { return PreMapAsked(&QuickMenu::equMenuQickWeapon); }
// Clears the weapon request only, so a pending request for the armor panel survives.
void WeponsEqu::ClearPreselect() {
    if (auto* q = QuickMenu::MyInstance()) q->equMenuQickWeapon = false;
}
// ReadOutfit falls back to item 0 for a weapon that is not owned, so this gives a valid index and
// the preselection can complete.
int WeponsEqu::Equipped() { return ReadOutfit(Rt().store()).weapon; }

bool ArmorEqu::PreselectRequested() { return PreMapAsked(&QuickMenu::equMenuQickSkin); }
void ArmorEqu::ClearPreselect() {
    if (auto* q = QuickMenu::MyInstance()) q->equMenuQickSkin = false;
}
int ArmorEqu::Equipped() { return ReadOutfit(Rt().store()).armor; }

// Ownership is read again on each Update, so a rune bought while its description is open shows its
// powers at the next one. Child widgets are set only for the selected description, since the
// others are hidden.
void RuneEqu::ShowDescriptions() {
    auto& st = Rt().store();
    giftTreasure = keys::Get(st, keys::GiftRune);
    for (int p = 0; p < count_; ++p) {
        Widget* d = WidgetRef(prefix + "Description" + std::to_string(p)).get();
        if (!d) continue;
        d->active = p == selected_;
        if (!d->active) continue;
        // A rune's powers are a secret until it is owned (the treasure's rune included).
        bool known = keys::Get(st, keys::ItemBuyRuneTrue(p)) == 1 || (p == 2 && giftTreasure == 1);
        // "Stat" and "StatHiden" take opposite states, so the player sees either the powers or
        // their placeholder. Each child is optional and skipped when not found.
        if (Widget* w = d->Find("Stat")) w->active = known;
        if (Widget* w = d->Find("ImageLvlRune")) w->active = known;
        if (Widget* w = d->Find("StatHiden")) w->active = !known;
    }
}

// --- tabs -------------------------------------------------------------------------------

EquipmentManager* EquipmentManager::MyInstance() { return ActiveScene().Instance<EquipmentManager>(); }

void EquipmentManager::Inspect(Inspector& in) {
    // Pairs each field name with a reference to its member, so the loop fills the members
    // themselves and not copies.
    struct {
        const char* field;
        WidgetRef& ref;
    } widgets[] = {{"weaponsEqu", weaponsEqu},       {"armorEqu", armorEqu},         {"runesEqu", runesEqu},
                   {"weaponsEquActive", weaponsEquActive}, {"armorEquActive", armorEquActive}, {"runeEquActive", runeEquActive},
                   {"weaponsButton", weaponsButton}, {"armorButton", armorButton},   {"runeButton", runeButton}};
    for (auto& w : widgets) InspectWidget(in, w.field, w.ref);
    buttonClick.Inspect(in, "buttonClick");
}

// Opens on the weapons tab. A tab's "Active" widget and its button are opposites: the open tab has
// no button to press. The closing Update makes the panels match at once.
void EquipmentManager::Start() {
    BindClick(weaponsButton, this, [](EquipmentManager& m) { m.Weapon(); });
    BindClick(armorButton, this, [](EquipmentManager& m) { m.Armor(); });
    BindClick(runeButton, this, [](EquipmentManager& m) { m.Rune(); });
    weaponsEquActive.SetActive(true);
    weaponsButton.SetActive(false);
    armorEquActive.SetActive(false);
    runeEquActive.SetActive(false);
    armorButton.SetActive(true);
    runeButton.SetActive(true);
    Update();
}

// The three "Active" widgets decide which panel is open, and the panels merely follow. Code that
// toggles only such a widget therefore still gets the right panel at the next Update. A widget
// that cannot be found counts as closed.
void EquipmentManager::Update() {
    weaponsEqu.SetActive(weaponsEquActive.get() && weaponsEquActive->active);
    armorEqu.SetActive(armorEquActive.get() && armorEquActive->active);
    runesEqu.SetActive(runeEquActive.get() && runeEquActive->active);
}

// Tabs are 0 for weapons, 1 for armors and 2 for runes. Switch(1) shows the armor tab, hides the
// armor button and brings back the other two buttons.
void EquipmentManager::Switch(int tab) {
    buttonClick.Play();
    weaponsEquActive.SetActive(tab == 0);
    armorEquActive.SetActive(tab == 1);
    runeEquActive.SetActive(tab == 2);
    weaponsButton.SetActive(tab != 0);
    armorButton.SetActive(tab != 1);
    runeButton.SetActive(tab != 2);
    Update();
}

void EquipmentManager::Weapon() { Switch(0); }
void EquipmentManager::Armor() { Switch(1); }
void EquipmentManager::Rune() { Switch(2); }

// Weapons is also the answer when no tab widget is active; if armors and runes were both active,
// armors would win.
std::string EquipmentManager::OpenTab() const {
    if (armorEquActive.get() && armorEquActive->active) return "armors";
    if (runeEquActive.get() && runeEquActive->active) return "runes";
    return "weapons";
}

// --- the pre-map panel -------------------------------------------------------------------

EquMenuManager* EquMenuManager::MyInstance() { return ActiveScene().Instance<EquMenuManager>(); }

void EquMenuManager::Inspect(Inspector& in) {
    InspectWidget(in, "numberLvl", numberLvl);
    InspectWidget(in, "chestCount", chestCount);
    InspectWidget(in, "secretCount", secretCount);
    InspectWidget(in, "heroFigures", heroFigures);
    InspectWidget(in, "weaponPicture", weaponPicture);
    InspectWidget(in, "armorPicture", armorPicture);
    // These four are beginnings of widget names, not lists: Update appends the map number to the
    // first three, and Start appends 1 to 3 to the last.
    in.Field("chestCountTable", chestCountTable);
    in.Field("secretCountTable", secretCountTable);
    in.Field("bossCountTable", bossCountTable);
    in.Field("runeSlotButtons", runeSlotButtons);
    clickButton.Inspect(in, "clickButton");
    in.Field("baseHealth", baseHealth, 0.f, 100000.f);
}

void EquMenuManager::Start() {
    // The outfit's pictures open the equipment screen on their tab, with the item worn
    // selected, so a player sees at once what he wears and what is for sale beside it.
    BindClick(weaponPicture, this, [](EquMenuManager&) {
        // The flag is set before the screen opens, so it is already in place for whatever the
        // opening call runs.
        if (auto* q = QuickMenu::MyInstance()) q->equMenuQickWeapon = true;
        if (auto* m = StartManager::MyInstance()) m->WeaponEqu();
    });
    BindClick(armorPicture, this, [](EquMenuManager&) {
        if (auto* q = QuickMenu::MyInstance()) q->equMenuQickSkin = true;
        if (auto* m = StartManager::MyInstance()) m->SkinsEqu();
    });
    // Rune slots set no flag, so the rune tab opens with the selection it already had.
    for (int k = 1; k <= 3; ++k)
        BindClick(WidgetRef(runeSlotButtons + std::to_string(k)), this, [](EquMenuManager&) {
            if (auto* m = StartManager::MyInstance()) m->RuneEqu();
        });
}

// The sound and the closing of the boost windows happen on each call, the shop refresh only while
// refreshedThisVisit_ is false. The refresh lets the shops bring their state up to date before the
// figures are read.
void EquMenuManager::Opened() {
    clickButton.Play();
    if (auto* b = Boosts::MyInstance()) b->CloseWindows();
    if (refreshedThisVisit_) return;
    refreshedThisVisit_ = true;
    if (auto* w = WeaponShop::MyInstance()) w->upDateWeapons();
    if (auto* a = ArmorShop::MyInstance()) a->upDateArmor();
    if (auto* r = RuneShop::MyInstance()) r->allStat();
}

void EquMenuManager::Update() {
    auto* sb = StartButton::MyInstance();
    int n = sb ? sb->LvlMap : 0;
    // Without a valid map number the panel keeps its previous texts; this also keeps bad numbers
    // away from the map lookups below.
    if (n < 1 || n > keys::kMapCount) return;
    numberLvl.SetText("Map " + keys::MapId(n));
    // The counts are taken from the text of other widgets, one per map; a missing widget gives
    // "-".
    auto text = [](const std::string& name) {
        Widget* w = WidgetRef(name).get();
        return w ? w->text : std::string("-");
    };
    const std::string k = std::to_string(n);
    // Boss maps have a table of their own, shown in the chest field, and no count of secrets.
    if (keys::IsBossMap(n)) {
        chestCount.SetText(text(bossCountTable + k));
        secretCount.SetText("-");
    } else {
        chestCount.SetText(text(chestCountTable + k));
        secretCount.SetText(text(secretCountTable + k));
    }
    HeroFigures f = FiguresFromKeys(Rt().store(), baseHealth);
    // The maximum is exclusive in the damage roll, so the highest possible hit is one less: 10 and
    // 15 read "10-14". The max call keeps equal bounds from reading "10-9". The critical chance is
    // rounded to the nearest percent, so 0.125 gives 13%, and the arrows part appears only when
    // there are extra arrows.
    heroFigures.SetText("Health " + std::to_string(f.health) + "    Sword " + std::to_string(f.swordMin) + "-" +
                        std::to_string(std::max(f.swordMin, f.swordMax - 1)) + "    Bow +" + std::to_string(f.bowMin) + "-" +
                        std::to_string(std::max(f.bowMin, f.bowMax - 1)) + "    Critical " +
                        std::to_string(static_cast<int>(f.critChance * 100.f + 0.5f)) + "%" +
                        (f.extraArrows > 0 ? "    Arrows +" + std::to_string(f.extraArrows) : std::string()));
}

void EquMenuWeapons::Inspect(Inspector& in) { in.Field("allWeapons", allWeapons); }
void EquMenuWeapons::Start() {
    if (auto* w = WeaponShop::MyInstance()) w->upDateWeapons();
}
void EquMenuWeapons::Update() {
    activeWeapon = ReadOutfit(Rt().store()).weapon;
    // The pictures are numbered from 0 like the catalogue, and just the one of the worn weapon is
    // left active.
    for (int i = 0; i < keys::kWeaponCount; ++i) WidgetRef(allWeapons + std::to_string(i)).SetActive(i == activeWeapon);
}

void EquMenuSkins::Inspect(Inspector& in) { in.Field("allSkins", allSkins); }
void EquMenuSkins::Start() {
    if (auto* a = ArmorShop::MyInstance()) a->upDateArmor();
}
void EquMenuSkins::Update() {
    activeSkin = ReadOutfit(Rt().store()).armor;
    for (int i = 0; i < keys::kArmorCount; ++i) WidgetRef(allSkins + std::to_string(i)).SetActive(i == activeSkin);
}

EquMenuRunes* EquMenuRunes::MyInstance() { return ActiveScene().Instance<EquMenuRunes>(); }

void EquMenuRunes::Inspect(Inspector& in) { in.Field("runesEmpty", runesEmpty); }

// The shop's refresh comes first, so that the Update right after it fills the slots from refreshed
// data.
void EquMenuRunes::Start() {
    if (auto* r = RuneShop::MyInstance()) r->allStat();
    Update();
}

// Keeps runes in the slots the player knows instead of sorting them by index. With slots 4, 7, 2,
// taking off 7 and putting on 1 gives first 4, 2, empty and then 4, 2, 1. The slots hold at most
// three runes and the second loop stops at three, so kept cannot overflow.
void EquMenuRunes::Update() {
    Outfit o = ReadOutfit(Rt().store());
    std::array<int, 3> slots = Slots();
    // A rune taken off leaves its slot; the others move left, keeping their order.
    std::array<int, 3> kept{-1, -1, -1};
    int n = 0;
    // An empty slot holds -1, so the range test must come before runeWorn is indexed.
    for (int r : slots)
        if (r >= 0 && r < keys::kRuneCount && o.runeWorn[r]) kept[n++] = r;
    // Runes put on since fill the free slots in index order.
    for (int r = 0; r < keys::kRuneCount && n < 3; ++r)
        if (o.runeWorn[r] && std::find(kept.begin(), kept.begin() + n, r) == kept.begin() + n) kept[n++] = r;
    activeRuneSlot1 = kept[0];
    activeRuneSlot2 = kept[1];
    activeRuneSlot3 = kept[2];
    const EquipmentCatalogue& c = Catalogue();
    for (int k = 0; k < 3; ++k) {
        Widget* img = WidgetRef(runesEmpty + std::to_string(k + 1)).get();
        if (!img) continue;
        // An empty slot keeps its old sprite and is hidden through alpha alone, so the widget
        // stays active.
        if (kept[k] >= 0) img->sprite = c.runes[kept[k]].picture;
        img->alpha = kept[k] >= 0 ? 1.f : 0.f;
    }
}

// Rune names follow the slot order when the pre-map rune panel exists, and index order otherwise.
// Empty slots are left out, so runeSlots holds zero to three names and a position in it need not
// equal the slot number.
EquipmentNames EquippedNames() {
    const EquipmentCatalogue& c = Catalogue();
    Outfit o = ReadOutfit(Rt().store());
    EquipmentNames n;
    n.weapon = c.weapons[o.weapon].name;
    n.armor = c.armors[o.armor].name;
    std::array<int, 3> slots{-1, -1, -1};
    if (auto* r = EquMenuRunes::MyInstance()) slots = r->Slots();
    else {
        int k = 0;
        for (int i = 0; i < keys::kRuneCount && k < 3; ++i)
            if (o.runeWorn[i]) slots[k++] = i;
    }
    for (int r : slots)
        if (r >= 0 && r < keys::kRuneCount) n.runeSlots.push_back(c.runes[r].name);
    return n;
}

void RegisterEquipmentScreenComponents(ComponentRegistry& r) {
    r.Add<WeponsEqu>();
    r.Add<ArmorEqu>();
    r.Add<RuneEqu>();
    r.Add<EquipmentManager>();
    r.Add<EquMenuManager>();
    r.Add<EquMenuWeapons>();
    r.Add<EquMenuSkins>();
    r.Add<EquMenuRunes>();
}

}  // namespace vb
