#include "progression/equipment.hpp"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/checked_json.hpp"

#include "platform/record.hpp"
#include "progression/keys.hpp"

namespace vb {

void Weapon::Inspect(Inspector& in) {
    in.Field("minDmg", minDmg, 0);
    in.Field("maxDmg", maxDmg, 0);
    in.Field("chanceCrit", chanceCrit, 0.f, 1.f);
    in.Field("critDmg", critDmg, 0.f);
}

void Armor::Inspect(Inspector& in) {
    in.Field("armorId", armorId, 0);
    in.Field("health", health, 0.f);
    in.Field("minDmgRange", minDmgRange, 0);
    in.Field("maxDmgRange", maxDmgRange, 0);
    in.Field("chanceCrit", chanceCrit, 0.f, 1.f);
    in.Field("critDmg", critDmg, 0.f);
}

namespace {

template <class Item>
void ReadFirst(const nlohmann::json& j, const std::string& path, const char* list, Item& out) {
    if (!j.contains(list) || !j[list].is_array() || j[list].empty())
        throw DataError(path, list, "", "a list of at least one item is needed");
    std::string name = std::string(list) + "[0]";
    ReadRecord(j[list][0], path, name, [&](Inspector& in) { out.Inspect(in); });
}

void CheckRange(int lo, int hi, const std::string& path, const char* item, const char* field) {
    if (hi < lo) throw DataError(path, item, field, "the maximum is below the minimum");
}

template <class Key, class V>
void SetIfChanged(SettingsStore& s, const Key& k, V v) {
    if (keys::Get(s, k) != v) keys::Set(s, k, v);
}

}  // namespace

StarterEquipment LoadStarterEquipment(const std::string& path) {
    nlohmann::json j = ParseJsonFile(path, "the equipment file");
    if (!j.is_object()) throw DataError(path, "", "", "not a JSON object");
    StarterEquipment e;
    ReadFirst(j, path, "weapons", e.weapon);
    ReadFirst(j, path, "armors", e.armor);
    CheckRange(e.weapon.minDmg, e.weapon.maxDmg, path, "weapons[0]", "maxDmg");
    CheckRange(e.armor.minDmgRange, e.armor.maxDmgRange, path, "armors[0]", "maxDmgRange");
    return e;
}

const StarterEquipment& StarterItems() {
    static const StarterEquipment items = LoadStarterEquipment(DataDir() + "/equipment.json");
    return items;
}

void WearStarterEquipment(SettingsStore& s, const StarterEquipment& items) {
    if (keys::Get(s, keys::putOnWeapon) == 0) {
        const Weapon& w = items.weapon;
        SetIfChanged(s, keys::minDmgWepons, w.minDmg);
        SetIfChanged(s, keys::maxDmgWepons, w.maxDmg);
        SetIfChanged(s, keys::CritChanceWeapons, w.chanceCrit);
        SetIfChanged(s, keys::DmgCritWepons, w.critDmg);
    }
    if (keys::Get(s, keys::putOnArmor) == 0) {
        const Armor& a = items.armor;
        SetIfChanged(s, keys::armorId, a.armorId);
        SetIfChanged(s, keys::healthArmor, a.health);
        SetIfChanged(s, keys::minDmgRangeArmor, a.minDmgRange);
        SetIfChanged(s, keys::maxDmgRangeArmor, a.maxDmgRange);
        SetIfChanged(s, keys::critChanceArmor, a.chanceCrit);
        SetIfChanged(s, keys::DmgCritArmor, a.critDmg);
    }
}

}  // namespace vb
