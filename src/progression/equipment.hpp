#pragma once
// The equipment every player owns from the first start, weapon 0 and armor 0, as
// catalogue records read from data/equipment.json, and the stat keys that wearing them
// writes. The hero, his bow and the critical roll read only those keys, so without them
// a new player's sword and arrows would deal nothing.
#include <string>

#include "platform/loader.hpp"
#include "platform/store.hpp"

namespace vb {

struct Weapon {
    int minDmg = 0, maxDmg = 0;  // melee damage range
    float chanceCrit = 0;        // critical chance, a fraction of 1
    float critDmg = 0;           // critical damage factor
    void Inspect(Inspector&);
};

struct Armor {
    int armorId = 0;                   // the hero's look and arrow
    float health = 0;                  // extra maximum health
    int minDmgRange = 0, maxDmgRange = 0;  // bow damage range
    float chanceCrit = 0, critDmg = 0;
    void Inspect(Inspector&);
};

struct StarterEquipment {
    Weapon weapon;
    Armor armor;
};

// Reads the file's "weapons" and "armors" lists; item 0 of each is the starter.
// Throws DataError naming the file, the item and the field.
StarterEquipment LoadStarterEquipment(const std::string& path);
// <data>/equipment.json, read once.
const StarterEquipment& StarterItems();

// While weapon 0 or armor 0 is the one equipped, writes its stat keys as the equipment
// screen does when it shows the item equipped; keys already holding those values are
// not written again, so a start with nothing new leaves the store clean.
void WearStarterEquipment(SettingsStore& store, const StarterEquipment& items);

}  // namespace vb
