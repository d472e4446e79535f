#pragma once
// The equipment catalogue: 7 weapons, 8 armors and 12 runes, read strictly from
// data/equipment.json in catalogue order (the index of an item is its place in its
// list; the stored ownership keys and the progress snapshot depend on it).
//
// What the hero, his bow and the critical roll read is not the catalogue but the
// derived stat keys ("minDmgWepons", "healthArmor", "meleeDmgRunes", ...), which the
// shops write from the items equipped. WearEquipped writes them the same way, so a
// game started straight into a map (or a store edited by hand) plays with the items
// the store says are worn.
#include <array>
#include <string>
#include <vector>

#include "platform/loader.hpp"
#include "platform/store.hpp"
#include "progression/keys.hpp"

namespace vb {

// What every item shows: its name (the description label, also its name in
// analytics), a line of description and its picture (a sprite).
struct ItemLook {
    std::string name, text, picture;
};

struct Weapon : ItemLook {
    int weaponId = 0;
    int weaponPrice = 0;
    int minDmg = 0, maxDmg = 0;  // melee damage range: minimum up to one below maximum
    float chanceCrit = 0;        // critical chance, a fraction of 1
    float critDmg = 0;           // critical damage factor
    void Inspect(Inspector&);
};

struct Armor : ItemLook {
    int armorId = 0;  // the hero's look and arrow (Skin1 for 0 and 1, Skin2 for 2 ... Skin8 for 8; 7 shoots fire)
    int armorPrice = 0;
    float health = 0;                      // extra maximum health
    int minDmgRange = 0, maxDmgRange = 0;  // bow damage range
    float chanceCrit = 0, critDmg = 0;
    void Inspect(Inspector&);
};

struct Rune : ItemLook {
    int runeId = 0;
    // Shares added on top: of the armor's health, of the sword's and of the bow's
    // damage; critical chance and factor; extra arrows.
    float health = 0, meleeDmg = 0, rangeDmg = 0, chanceCrit = 0, critDmg = 0;
    int quiverySlots = 0;
    bool isEpic = false;
    void Inspect(Inspector&);
};

struct EquipmentCatalogue {
    std::vector<Weapon> weapons;  // kWeaponCount
    std::vector<Armor> armors;    // kArmorCount
    std::vector<Rune> runes;      // kRuneCount
};

// Reads the whole catalogue. Throws DataError naming the file, the item and the field.
EquipmentCatalogue LoadCatalogue(const std::string& path);
// <data>/equipment.json, read once.
const EquipmentCatalogue& Catalogue();

// Prices of runes: the first, the second, the third and every later one.
inline constexpr int kRunePrices[3] = {400, 600, 900};
// The price of the next rune for a player who owns `owned` runes.
inline int RunePriceFor(int owned) { return kRunePrices[owned <= 0 ? 0 : owned == 1 ? 1 : 2]; }

// What the stored keys say is owned and worn. Weapon 0 and armor 0 are always owned;
// the gifts of the treasures count (weapon 1, rune 2). A stored index outside the
// catalogue reads as the default (item 0, or not owned) with one log line.
struct Outfit {
    std::array<bool, keys::kWeaponCount> weaponOwned{};
    std::array<bool, keys::kArmorCount> armorOwned{};
    std::array<bool, keys::kRuneCount> runeOwned{};
    // Equipped: the weapon and armor worn (an index equipped but not owned falls back
    // to item 0), and the runes worn (owned and put on, at most three, lowest first).
    int weapon = 0, armor = 0;
    std::array<bool, keys::kRuneCount> runeWorn{};
    int runesWorn = 0;
    int runesOwned = 0;
};
Outfit ReadOutfit(SettingsStore& store);

// Writes the derived stat keys of the outfit; keys already holding their values are
// not written again, so an unchanged outfit leaves the store clean.
void WriteWeaponStats(SettingsStore& store, const Weapon& w);
void WriteArmorStats(SettingsStore& store, const Armor& a);
void WriteRuneStats(SettingsStore& store, const EquipmentCatalogue& c, const Outfit& o);
void WearEquipped(SettingsStore& store, const EquipmentCatalogue& c);

// The hero's figures that the equipped items and the boosts taken for the coming map
// make, as the hero, his bow and the map tally compute them from the derived keys (the
// pre-map panel shows them).
struct HeroFigures {
    int health = 0;            // maximum health with the armor, runes and life boost
    int swordMin = 0, swordMax = 0;  // damage roll, maximum exclusive
    int bowMin = 0, bowMax = 0;      // bow part of an arrow's roll
    int extraArrows = 0;
    float critChance = 0;
};
HeroFigures FiguresFromKeys(SettingsStore& store, float baseHealth);

}  // namespace vb
