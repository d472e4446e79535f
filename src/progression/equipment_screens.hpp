#pragma once
// The equipment screen (three tabs of item slots, each slot selecting the item that the
// shop buttons act on) and the pre-map panel (the chosen map, its records, the outfit
// and the three rune slots).
//
// Widget names follow the catalogue index i (0-based) and the slot number k = i + 1:
// a tab's slot buttons are "<prefix>Item<k>", its selection markers "<prefix>Select<i>"
// and its description panels "<prefix>Description<i>".
#include <array>
#include <string>
#include <vector>

#include "platform/loader.hpp"
#include "platform/ui.hpp"
#include "progression/equipment.hpp"
#include "progression/menu_support.hpp"

namespace vb {

// One tab's slots. Exactly one marker is shown: the selected item.
class SlotPanel : public Behaviour {
public:
    void Inspect(Inspector&) override;
    void Start() override;
    void Update() override;
    // slot1 .. slot12: select slot k - 1.
    void slot(int k);
    int selected() const { return selected_; }

    MenuSound clickButton;
    std::string prefix;
    int equipment = 0;  // the slot selected on creation

protected:
    SlotPanel(int count, std::string defaultPrefix) : prefix(std::move(defaultPrefix)), count_(count) {}
    int count_;
    int selected_ = 0;
    void Select(int i);
    // Preselects the equipped item when the quick menu asked for it (weapons, armors).
    virtual bool PreselectRequested() { return false; }
    virtual void ClearPreselect() {}
    virtual int Equipped() { return -1; }
    virtual void ShowDescriptions();
};

class WeponsEqu : public SlotPanel {
public:
    VB_COMPONENT(WeponsEqu)
    WeponsEqu() : SlotPanel(keys::kWeaponCount, "Weapon") {}
    static WeponsEqu* MyInstance();

protected:
    bool PreselectRequested() override;
    void ClearPreselect() override;
    int Equipped() override;
};

class ArmorEqu : public SlotPanel {
public:
    VB_COMPONENT(ArmorEqu)
    ArmorEqu() : SlotPanel(keys::kArmorCount, "Armor") {}
    static ArmorEqu* MyInstance();

protected:
    bool PreselectRequested() override;
    void ClearPreselect() override;
    int Equipped() override;
};

// Runes show their figures only once owned ("Stat", "ImageLvlRune"; "StatHiden" while
// not), the rune of treasure 2 as soon as it is given.
class RuneEqu : public SlotPanel {
public:
    VB_COMPONENT(RuneEqu)
    RuneEqu() : SlotPanel(keys::kRuneCount, "Rune") {}
    static RuneEqu* MyInstance();
    int giftTreasure = 0;

protected:
    void ShowDescriptions() override;
};

// The tab switcher: each tab panel shows exactly while its active marker does.
class EquipmentManager : public Behaviour {
public:
    VB_COMPONENT(EquipmentManager)
    static EquipmentManager* MyInstance();
    void Inspect(Inspector&) override;
    void Start() override;
    void Update() override;
    void Weapon();
    void Armor();
    void Rune();
    // "weapons", "armors" or "runes".
    std::string OpenTab() const;

    WidgetRef weaponsEqu, armorEqu, runesEqu, weaponsEquActive, armorEquActive, runeEquActive, weaponsButton,
        armorButton, runeButton;
    MenuSound buttonClick;

private:
    void Switch(int tab);
};

// The pre-map panel: the chosen map with its records, and what the hero will wear.
class EquMenuManager : public Behaviour {
public:
    VB_COMPONENT(EquMenuManager)
    static EquMenuManager* MyInstance();
    void Inspect(Inspector&) override;
    void Start() override;
    void Update() override;
    // The panel was opened: the click, the boost windows closed, and (once per visit of
    // the menu) the shops refreshed so the derived keys describe the outfit.
    void Opened();

    WidgetRef numberLvl, chestCount, secretCount, heroFigures;
    // The best-out-of-total labels of the map lists, by map number ("<prefix><n>").
    std::string chestCountTable = "MapChests", secretCountTable = "MapSecrets", bossCountTable = "MapBoss";
    // The three slots and the outfit's pictures open the equipment screen on a tab.
    WidgetRef weaponPicture, armorPicture;
    std::string runeSlotButtons = "PreRuneSlot";
    MenuSound clickButton;
    // The hero's health before his equipment (the template's), for the figures shown.
    float baseHealth = 100;

private:
    bool refreshedThisVisit_ = false;
};

class EquMenuWeapons : public Behaviour {
public:
    VB_COMPONENT(EquMenuWeapons)
    void Inspect(Inspector&) override;
    void Start() override;
    void Update() override;
    std::string allWeapons = "PreWeapon";  // one picture per weapon: "<prefix><i>"
    int activeWeapon = 0;
};

class EquMenuSkins : public Behaviour {
public:
    VB_COMPONENT(EquMenuSkins)
    void Inspect(Inspector&) override;
    void Start() override;
    void Update() override;
    std::string allSkins = "PreArmor";
    int activeSkin = 0;
};

// The three rune slots, filled from the left with the worn runes; a rune taken off
// leaves its slot and the ones after it move left.
class EquMenuRunes : public Behaviour {
public:
    VB_COMPONENT(EquMenuRunes)
    static EquMenuRunes* MyInstance();
    void Inspect(Inspector&) override;
    void Start() override;
    void Update() override;
    std::string runesEmpty = "PreRuneImage";  // the three slot images "<prefix>1" .. 3
    // The rune shown in each slot, -1 for none.
    int activeRuneSlot1 = -1, activeRuneSlot2 = -1, activeRuneSlot3 = -1;
    std::array<int, 3> Slots() const { return {activeRuneSlot1, activeRuneSlot2, activeRuneSlot3}; }
};

// The display names of what the hero wears, as the map's start logs them: the weapon,
// the armor and the rune of each filled slot in slot order.
struct EquipmentNames {
    std::string weapon, armor;
    std::vector<std::string> runeSlots;
};
EquipmentNames EquippedNames();

void RegisterEquipmentScreenComponents(ComponentRegistry& r);

}  // namespace vb
