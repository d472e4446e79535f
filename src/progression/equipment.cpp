/*
 * Reads the equipment JSON into three fixed-length lists, works out from the settings store what
 * is owned and worn, and writes the stats of the worn items back to the store. ReadOutfit turns
 * the ownership and put-on keys into an Outfit, and WearEquipped hands that, with the catalogue,
 * to the three Write functions. FiguresFromKeys sees only the derived keys, so its result is
 * current only after they have been written. The item index ties it all together: the same number
 * selects a catalogue entry, an Outfit flag and a per-item key.
 */
#include "progression/equipment.hpp"

#include <set>

#include <nlohmann/json.hpp>

#include "platform/checked_json.hpp"
#include "platform/record.hpp"

namespace vb {

namespace {

// Each item type passes itself as its ItemLook base, so the shared fields carry the same JSON
// names in all three lists.
void Look(Inspector& in, ItemLook& l) {
    in.Field("name", l.name);
    in.Field("text", l.text);
    in.Field("picture", l.picture);
}

}  // namespace

void Weapon::Inspect(Inspector& in) {
    Look(in, *this);
    in.Field("weaponId", weaponId, 0);
    in.Field("weaponPrice", weaponPrice, 0, 1000000);
    in.Field("minDmg", minDmg, 0, 100000);
    in.Field("maxDmg", maxDmg, 0, 100000);
    in.Field("chanceCrit", chanceCrit, 0.f, 1.f);
    in.Field("critDmg", critDmg, 0.f, 100.f);
}

void Armor::Inspect(Inspector& in) {
    Look(in, *this);
    // The limit is 8 although the last of the eight armors has index 7: armorId is a number for
    // the look and arrow, not the place in the list.
    in.Field("armorId", armorId, 0, 8);
    in.Field("armorPrice", armorPrice, 0, 1000000);
    in.Field("health", health, 0.f, 100000.f);
    in.Field("minDmgRange", minDmgRange, 0, 100000);
    in.Field("maxDmgRange", maxDmgRange, 0, 100000);
    in.Field("chanceCrit", chanceCrit, 0.f, 1.f);
    in.Field("critDmg", critDmg, 0.f, 100.f);
}

void Rune::Inspect(Inspector& in) {
    Look(in, *this);
    in.Field("runeId", runeId, 0);
    // Health and the two damages are shares, not points: FiguresFromKeys multiplies the armor's or
    // weapon's value by them, so 0.25 means a quarter more.
    in.Field("health", health, 0.f, 10.f);
    in.Field("meleeDmg", meleeDmg, 0.f, 10.f);
    in.Field("rangeDmg", rangeDmg, 0.f, 10.f);
    in.Field("chanceCrit", chanceCrit, 0.f, 1.f);
    in.Field("critDmg", critDmg, 0.f, 100.f);
    in.Field("quiverySlots", quiverySlots, 0, 1000);
    in.Field("isEpic", isEpic);
}

namespace {

// Appends the records in file order, so place i in the file becomes index i in the vector. Any
// fault throws, and the partly filled list is dropped with the local catalogue of LoadCatalogue.
template <class Item>
void ReadList(const nlohmann::json& j, const std::string& path, const char* list, size_t count, std::vector<Item>& out) {
    if (!j.contains(list) || !j[list].is_array())
        throw DataError(path, list, "", "a list of " + std::to_string(count) + " items is needed");
    // The count is fixed by the stored ownership keys and the progress snapshot.
    if (j[list].size() != count)
        throw DataError(path, list, "", "holds " + std::to_string(j[list].size()) + " items; the catalogue has exactly " +
                                            std::to_string(count));
    // The set lives for one call, so names must differ within a list, while a weapon and a rune
    // may share one.
    std::set<std::string> names;
    for (size_t i = 0; i < count; ++i) {
        std::string record = std::string(list) + "[" + std::to_string(i) + "]";
        Item item;
        ReadRecord(j[list][i], path, record, [&](Inspector& in) { item.Inspect(in); });
        if (item.name.empty()) throw DataError(path, record, "name", "an item needs a name");
        if (!names.insert(item.name).second) throw DataError(path, record, "name", "\"" + item.name + "\" names two items");
        out.push_back(std::move(item));
    }
}

// Equal bounds pass: 5 and 5 is accepted, 5 and 4 throws.
void CheckRange(int lo, int hi, const std::string& path, const std::string& item, const char* field) {
    if (hi < lo) throw DataError(path, item, field, "the maximum is below the minimum");
}

}  // namespace

EquipmentCatalogue LoadCatalogue(const std::string& path) {
    nlohmann::json j = ParseJsonFile(path, "the equipment file");
    if (!j.is_object()) throw DataError(path, "", "", "not a JSON object");
    // A misspelled list is reported under its own name here, before ReadList can complain that the
    // proper one is missing. A "comment" entry is accepted and ignored.
    for (auto& [key, v] : j.items())
        if (key != "comment" && key != "weapons" && key != "armors" && key != "runes")
            throw DataError(path, key, "", "unknown list (weapons, armors and runes are read)");
    EquipmentCatalogue c;
    ReadList(j, path, "weapons", keys::kWeaponCount, c.weapons);
    ReadList(j, path, "armors", keys::kArmorCount, c.armors);
    ReadList(j, path, "runes", keys::kRuneCount, c.runes);
    // Inspect checks each field on its own, so the order of minimum and maximum can only be
    // checked once the whole item is read.
    for (size_t i = 0; i < c.weapons.size(); ++i)
        CheckRange(c.weapons[i].minDmg, c.weapons[i].maxDmg, path, "weapons[" + std::to_string(i) + "]", "maxDmg");
    for (size_t i = 0; i < c.armors.size(); ++i)
        CheckRange(c.armors[i].minDmgRange, c.armors[i].maxDmgRange, path, "armors[" + std::to_string(i) + "]", "maxDmgRange");
    return c;
}

// The file is loaded on the first call. If loading throws, the static stays unset and the next
// call tries again; after a success, later edits to the file are not seen.
const EquipmentCatalogue& Catalogue() {
    static const EquipmentCatalogue items = LoadCatalogue(DataDir() + "/equipment.json");
    return items;
}

Outfit ReadOutfit(SettingsStore& s) {
    Outfit o;
    // Index-valued keys: the stored value names the item owned; absent reads 0, so
    // item 0 is always owned. A value outside the catalogue names nothing new.
    for (int i = 0; i < keys::kWeaponCount; ++i)
        o.weaponOwned[keys::GetInRange(s, keys::ItemBuyWeapon(i), 0, 0, keys::kWeaponCount - 1)] = true;
    // The gift has its own key, so it must be counted before the worn weapon is checked below;
    // otherwise a worn gift sword would fall back to weapon 0.
    if (keys::Get(s, keys::GiftBroneSword) == 1) o.weaponOwned[1] = true;
    for (int i = 0; i < keys::kArmorCount; ++i)
        o.armorOwned[keys::GetInRange(s, keys::ItemBuyArmor(i), 0, 0, keys::kArmorCount - 1)] = true;
    // Unlike weapons and armors, a rune's key holds a plain 1 for owned, so rune 0 is not owned by
    // default.
    for (int i = 0; i < keys::kRuneCount; ++i) o.runeOwned[i] = keys::Get(s, keys::ItemBuyRuneTrue(i)) == 1;
    if (keys::Get(s, keys::GiftRune) == 1) o.runeOwned[2] = true;

    o.weapon = keys::GetInRange(s, keys::putOnWeapon, 0, 0, keys::kWeaponCount - 1);
    // Only the returned Outfit is corrected; the stored key is left alone. Screens call this from
    // Update, so the message must not repeat on each call.
    if (!o.weaponOwned[o.weapon]) {
        keys::LogOnce("store: \"putOnWeapon\" names weapon " + std::to_string(o.weapon) + ", which is not owned; wearing weapon 0");
        o.weapon = 0;
    }
    o.armor = keys::GetInRange(s, keys::putOnArmor, 0, 0, keys::kArmorCount - 1);
    if (!o.armorOwned[o.armor]) {
        keys::LogOnce("store: \"putOnArmor\" names armor " + std::to_string(o.armor) + ", which is not owned; wearing armor 0");
        o.armor = 0;
    }
    // Worn runes come from the stored flags alone, never from a count kept elsewhere,
    // so the count cannot drift from what is worn.
    for (int i = 0; i < keys::kRuneCount; ++i) {
        // Ownership is counted for all runes, wearing stops at three. With owned runes 1, 4, 5 and
        // 9 all put on, 1, 4 and 5 are worn and 9 is not.
        if (o.runeOwned[i]) ++o.runesOwned;
        if (o.runeOwned[i] && keys::Get(s, keys::PutOn(i)) == 1 && o.runesWorn < 3) {
            o.runeWorn[i] = true;
            ++o.runesWorn;
        }
    }
    return o;
}

namespace {

// The HasKey test makes sure an absent key is written even when the new value equals the default
// that Get returns for it.
template <class Key, class V>
void SetIfChanged(SettingsStore& s, const Key& k, V v) {
    if (!s.HasKey(k.name) || keys::Get(s, k) != v) keys::Set(s, k, v);
}

}  // namespace

void WriteWeaponStats(SettingsStore& s, const Weapon& w) {
    SetIfChanged(s, keys::minDmgWepons, w.minDmg);
    SetIfChanged(s, keys::maxDmgWepons, w.maxDmg);
    SetIfChanged(s, keys::CritChanceWeapons, w.chanceCrit);
    SetIfChanged(s, keys::DmgCritWepons, w.critDmg);
}

// Stores the item's armorId, not its catalogue index; the two may differ.
void WriteArmorStats(SettingsStore& s, const Armor& a) {
    SetIfChanged(s, keys::armorId, a.armorId);
    SetIfChanged(s, keys::healthArmor, a.health);
    SetIfChanged(s, keys::minDmgRangeArmor, a.minDmgRange);
    SetIfChanged(s, keys::maxDmgRangeArmor, a.maxDmgRange);
    SetIfChanged(s, keys::critChanceArmor, a.chanceCrit);
    SetIfChanged(s, keys::DmgCritArmor, a.critDmg);
}

// Shares of several runes add up and do not compound: 0.25 and 0.5 give 0.75. With no rune worn,
// zeros are written, which clears what earlier runes left. Summing in index order gives the same
// float result each time, so SetIfChanged finds nothing to write for an unchanged outfit.
void WriteRuneStats(SettingsStore& s, const EquipmentCatalogue& c, const Outfit& o) {
    float health = 0, melee = 0, range = 0, chance = 0, crit = 0;
    int arrows = 0;
    for (int i = 0; i < keys::kRuneCount; ++i) {
        if (!o.runeWorn[i]) continue;
        const Rune& r = c.runes[i];
        health += r.health;
        melee += r.meleeDmg;
        range += r.rangeDmg;
        chance += r.chanceCrit;
        crit += r.critDmg;
        arrows += r.quiverySlots;
    }
    SetIfChanged(s, keys::healthRunes, health);
    SetIfChanged(s, keys::meleeDmgRunes, melee);
    SetIfChanged(s, keys::rangeDmgRunes, range);
    SetIfChanged(s, keys::critChanceRunes, chance);
    SetIfChanged(s, keys::DmgCritRunes, crit);
    SetIfChanged(s, keys::QuiverySlotsRunes, arrows);
    SetIfChanged(s, keys::maxPutOnTrue, o.runesWorn);
}

// All three writers work from one Outfit, so a fallback to item 0 reaches the derived keys too.
void WearEquipped(SettingsStore& s, const EquipmentCatalogue& c) {
    Outfit o = ReadOutfit(s);
    WriteWeaponStats(s, c.weapons[o.weapon]);
    WriteArmorStats(s, c.armors[o.armor]);
    WriteRuneStats(s, c, o);
}

HeroFigures FiguresFromKeys(SettingsStore& s, float baseHealth) {
    // The same single-precision products, truncated, as the hero and his bow make.
    auto grow = [](int v, float share) { return v + static_cast<int>(share * static_cast<float>(v)); };
    HeroFigures f;
    float armor = keys::Get(s, keys::healthArmor);
    const float boost = static_cast<float>(keys::Get(s, keys::BoostHealth));
    // The rune part is truncated before it is added. With base 100, boost 20, armor 50 and a rune
    // share of 0.25, 12.5 becomes 12 and the health is 182.
    f.health = static_cast<int>(baseHealth + (boost + armor + static_cast<float>(static_cast<int>(armor * keys::Get(s, keys::healthRunes)))));
    float melee = keys::Get(s, keys::meleeDmgRunes), range = keys::Get(s, keys::rangeDmgRunes);
    // Each bound grows and truncates separately: 15 with a share of 0.25 gains 3.75, cut to 3, and
    // gives 18.
    f.swordMin = grow(keys::Get(s, keys::minDmgWepons), melee);
    f.swordMax = grow(keys::Get(s, keys::maxDmgWepons), melee);
    f.bowMin = grow(keys::Get(s, keys::minDmgRangeArmor), range);
    f.bowMax = grow(keys::Get(s, keys::maxDmgRangeArmor), range);
    f.extraArrows = keys::Get(s, keys::QuiverySlotsRunes) + keys::Get(s, keys::BoostQuivers);
    // The four chances are simply added, with no cap at 1 here.
    f.critChance = keys::Get(s, keys::CritChanceWeapons) + keys::Get(s, keys::critChanceArmor) + keys::Get(s, keys::critChanceRunes) +
                   keys::Get(s, keys::BoostElixirCritChange);
    return f;
}

}  // namespace vb
