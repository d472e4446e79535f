// The equipment catalogue: the shipped file, the errors of a broken one, what the
// stored keys say is owned and worn, and the stat keys that wearing it writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <set>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/errors.hpp"
#include "platform/log.hpp"
#include "progression/equipment.hpp"
#include "progression/keys.hpp"

namespace vb {
namespace {

namespace fs = std::filesystem;

// The counts are exact because other code and the stored keys address items by index: an item
// added or taken out moves what a saved index means. Item 0 of weapons and armors is the starter
// and costs nothing.
TEST(Catalogue, TheShippedFileHoldsTheFixedCountsAndEveryArmorLooksItsOwn) {
    const EquipmentCatalogue& c = Catalogue();
    ASSERT_EQ(c.weapons.size(), 7u);
    ASSERT_EQ(c.armors.size(), 8u);
    ASSERT_EQ(c.runes.size(), 12u);
    EXPECT_EQ(c.weapons[0].weaponPrice, 0) << "the starter is owned, never sold";
    EXPECT_EQ(c.armors[0].armorPrice, 0);
    // Starts at 1 and compares each weapon with the one before it, so both figures must rise
    // strictly. As the starter costs 0, this also shows that every other weapon has a price above
    // 0.
    for (size_t i = 1; i < c.weapons.size(); ++i) {
        EXPECT_GT(c.weapons[i].weaponPrice, c.weapons[i - 1].weaponPrice) << "weapon " << i;
        EXPECT_GT(c.weapons[i].minDmg, c.weapons[i - 1].minDmg) << "a dearer weapon cuts deeper: " << i;
    }
    // The hero's look: armorId 0 and 1 both wear the first skin, so an armor of its own
    // needs an id that is not the other's; armor 7 shoots fireballs (armorId 7).
    std::set<int> skins;
    // Folds ids 0 and 1 into one look before counting. If one armor had id 0 and another id 1, the
    // eight armors would give at most seven looks and the check below would fail.
    for (const Armor& a : c.armors) skins.insert(a.armorId <= 1 ? 1 : a.armorId);
    EXPECT_EQ(skins.size(), 8u);
    EXPECT_EQ(c.armors[7].armorId, 7);
    // Health must rise strictly with the index, as damage does for weapons.
    for (size_t i = 1; i < c.armors.size(); ++i) EXPECT_GT(c.armors[i].health, c.armors[i - 1].health) << i;
    int epic = 0;
    for (const Rune& r : c.runes) epic += r.isEpic;
    EXPECT_GT(epic, 0);
}

TEST(Catalogue, ABrokenFileIsNamedWithItsItemAndField) {
    // A whole valid catalogue, then each case breaks one thing.
    nlohmann::json good = nlohmann::json::parse(std::ifstream(DataDir() + "/equipment.json"));
    // One way to break the file. The edit works on a copy of the valid catalogue, so the message
    // can only come from that edit, and the expected text is a part of the message, not the whole.
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> breakIt;
        std::string expected;  // a part of the message
    } cases[] = {
        {"a weapon too few", [](nlohmann::json& j) { j["weapons"].erase(6); }, "object \"weapons\": holds 6 items; the catalogue has exactly 7"},
        {"no runes", [](nlohmann::json& j) { j.erase("runes"); }, "object \"runes\": a list of 12 items is needed"},
        {"a field missing", [](nlohmann::json& j) { j["armors"][3].erase("health"); }, "object \"armors[3]\": property \"health\": missing"},
        {"a misspelt field", [](nlohmann::json& j) { j["runes"][2]["critDamage"] = 1; }, "property \"critDamage\": no such field"},
        {"a chance above 1", [](nlohmann::json& j) { j["weapons"][2]["chanceCrit"] = 2; }, "object \"weapons[2]\": property \"chanceCrit\": out of range"},
        {"a range upside down", [](nlohmann::json& j) { j["weapons"][1]["minDmg"] = 50; }, "property \"maxDmg\": the maximum is below the minimum"},
        {"an unknown look", [](nlohmann::json& j) { j["armors"][1]["armorId"] = 12; }, "object \"armors[1]\": property \"armorId\": out of range"},
        {"two items of one name", [](nlohmann::json& j) { j["runes"][5]["name"] = j["runes"][4]["name"]; }, "names two items"},
        {"a negative price", [](nlohmann::json& j) { j["armors"][2]["armorPrice"] = -5; }, "property \"armorPrice\": out of range"},
        {"an unknown list", [](nlohmann::json& j) { j["shields"] = nlohmann::json::array(); }, "unknown list"},
    };
    // The process id keeps test processes that run at the same time from writing over each other's
    // file.
    fs::path path = fs::temp_directory_path() / ("veilbrand-equipment-" + std::to_string(::getpid()) + ".json");
    for (auto& c : cases) {
        // A fresh copy for each case, so that one breakage does not carry over into the next.
        nlohmann::json j = good;
        c.breakIt(j);
        // The temporary stream truncates the last case's file and is closed at the semicolon, so
        // the loader reads the whole new text.
        std::ofstream(path) << j.dump();
        try {
            LoadCatalogue(path.string());
            // Reached only when the loader did not throw. An exception of another type is not
            // caught below and fails the test as well.
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const DataError& e) {
            std::string m = e.what();
            // The message must name the file besides the item and field, since the person who
            // edited it has to find it.
            EXPECT_NE(m.find(path.string()), std::string::npos) << c.what << ": " << m;
            EXPECT_NE(m.find(c.expected), std::string::npos) << c.what << ": " << m;
        }
    }
    // Text cut off in the middle must come out as the same DataError as a bad field, not as the
    // JSON library's own exception.
    std::ofstream(path) << "{\"weapons\": [";
    EXPECT_THROW(LoadCatalogue(path.string()), DataError) << "not JSON";
    // Removed before the last check, which uses the same path as its missing file.
    fs::remove(path);
    EXPECT_THROW(LoadCatalogue(path.string()), DataError) << "a missing file";
}

// Nothing is stored, so ownership of the first weapon and armor cannot depend on a key. Runes have
// no such starter.
TEST(Outfit, AFreshStoreOwnsAndWearsItemZeroOnly) {
    MemoryStore s;
    Outfit o = ReadOutfit(s);
    EXPECT_EQ(o.weapon, 0);
    EXPECT_EQ(o.armor, 0);
    for (int i = 0; i < keys::kWeaponCount; ++i) EXPECT_EQ(o.weaponOwned[i], i == 0) << i;
    for (int i = 0; i < keys::kArmorCount; ++i) EXPECT_EQ(o.armorOwned[i], i == 0) << i;
    EXPECT_EQ(o.runesOwned, 0);
    EXPECT_EQ(o.runesWorn, 0);
}

TEST(Outfit, StoredIndexesOutsideTheCatalogueFallBackWithOneLogLine) {
    // The weapon and armor the outfit must end up with, and a part of the log line expected. A
    // null text means that nothing at all may be logged.
    struct Case {
        const char* what;
        std::function<void(MemoryStore&)> prepare;
        int weapon, armor;
        const char* logged;
    } cases[] = {
        {"an equipped weapon past the list", [](MemoryStore& s) { keys::Set(s, keys::putOnWeapon, 9); }, 0, 0, "\"putOnWeapon\" holds 9"},
        {"a negative armor", [](MemoryStore& s) { keys::Set(s, keys::putOnArmor, -2); }, 0, 0, "\"putOnArmor\" holds -2"},
        {"an ownership key naming no weapon", [](MemoryStore& s) {
             // An ownership key of a weapon holds the weapon's own index, so 77 under index 3
             // proves nothing. Weapon 3 then counts as not owned, and wearing it falls back to 0.
             keys::Set(s, keys::ItemBuyWeapon(3), 77);
             keys::Set(s, keys::putOnWeapon, 3);
         }, 0, 0, "\"itemBuyWeapon[3]\" holds 77"},
        {"an equipped armor not owned", [](MemoryStore& s) { keys::Set(s, keys::putOnArmor, 5); }, 0, 0, "names armor 5, which is not owned"},
        {"an owned weapon worn", [](MemoryStore& s) {
             // The valid counterpart: index 4 holds 4, so the weapon is owned and may be worn.
             keys::Set(s, keys::ItemBuyWeapon(4), 4);
             keys::Set(s, keys::putOnWeapon, 4);
         }, 4, 0, nullptr},
    };
    for (auto& c : cases) {
        MemoryStore s;
        c.prepare(s);
        // What has been logged once is remembered outside the store, so a new MemoryStore does not
        // clear it. Without this call a line logged by an earlier case could be missing here.
        keys::ForgetLoggedOnce();
        LogCapture log;
        Outfit o = ReadOutfit(s);
        ReadOutfit(s);  // read again, as the screens do every frame
        EXPECT_EQ(o.weapon, c.weapon) << c.what;
        EXPECT_EQ(o.armor, c.armor) << c.what;
        // Handled first, because the search below must not be given a null text.
        if (!c.logged) {
            EXPECT_TRUE(log.Lines().empty()) << c.what;
            continue;
        }
        int lines = 0;
        // Counts only the lines with the expected text. Two reads must still give one, so neither
        // silence nor a line per read passes.
        for (auto& l : log.Lines()) lines += l.find(c.logged) != std::string::npos;
        EXPECT_EQ(lines, 1) << c.what << ": one line, however often it is read";
    }
}

TEST(Outfit, RunesWornComeFromTheStoredFlagsAndNeverExceedThree) {
    MemoryStore s;
    // Four runes are owned and flagged, one more than can be worn. The lowest indexes take the
    // slots: 1, 4 and 6 are worn and 9 is left out.
    for (int i : {1, 4, 6, 9}) {
        keys::Set(s, keys::ItemBuyRuneTrue(i), 1);
        keys::Set(s, keys::PutOn(i), 1);
    }
    keys::Set(s, keys::PutOn(2), 1);           // worn but never owned: not worn
    keys::Set(s, keys::maxPutOnTrue, 0);       // a stale count: not believed
    Outfit o = ReadOutfit(s);
    // The limit of three is on wearing only: all four stay owned. Rune 2, flagged as worn without
    // being bought, adds to neither number.
    EXPECT_EQ(o.runesOwned, 4);
    EXPECT_EQ(o.runesWorn, 3);
    EXPECT_TRUE(o.runeWorn[1] && o.runeWorn[4] && o.runeWorn[6]);
    EXPECT_FALSE(o.runeWorn[9]) << "a fourth flag is not a fourth slot";
    EXPECT_FALSE(o.runeWorn[2]);
    // The gift has a key of its own and makes rune 2 owned without its purchase key. The store is
    // read again because an Outfit is a copy of the state at the time of reading.
    keys::Set(s, keys::GiftRune, 1);
    EXPECT_TRUE(ReadOutfit(s).runeOwned[2]) << "the treasure's rune is owned";
}

TEST(WearEquipped, WritesTheWornItemsNumbersAndASecondStartWritesNothing) {
    const EquipmentCatalogue& c = Catalogue();
    MemoryStore s;
    // Ownership is stored along with wearing, or the outfit would fall back to item 0. Weapons and
    // armors store their own index, runes store 1.
    keys::Set(s, keys::ItemBuyWeapon(2), 2);
    keys::Set(s, keys::putOnWeapon, 2);
    keys::Set(s, keys::ItemBuyArmor(7), 7);
    keys::Set(s, keys::putOnArmor, 7);
    keys::Set(s, keys::ItemBuyRuneTrue(5), 1);
    keys::Set(s, keys::PutOn(5), 1);
    WearEquipped(s, c);
    // The expected numbers are taken from the catalogue, so the shipped file can be rebalanced
    // without touching this test.
    EXPECT_EQ(keys::Get(s, keys::minDmgWepons), c.weapons[2].minDmg);
    EXPECT_EQ(keys::Get(s, keys::maxDmgWepons), c.weapons[2].maxDmg);
    EXPECT_FLOAT_EQ(keys::Get(s, keys::CritChanceWeapons), c.weapons[2].chanceCrit);
    EXPECT_FLOAT_EQ(keys::Get(s, keys::DmgCritWepons), c.weapons[2].critDmg);
    EXPECT_EQ(keys::Get(s, keys::armorId), c.armors[7].armorId);
    EXPECT_FLOAT_EQ(keys::Get(s, keys::healthArmor), c.armors[7].health);
    EXPECT_EQ(keys::Get(s, keys::minDmgRangeArmor), c.armors[7].minDmgRange);
    EXPECT_EQ(keys::Get(s, keys::maxDmgRangeArmor), c.armors[7].maxDmgRange);
    // With a single rune worn, the runes' figure is simply that rune's own.
    EXPECT_EQ(keys::Get(s, keys::QuiverySlotsRunes), c.runes[5].quiverySlots);
    // The count of worn runes was not set above. It is worked out from the flags and written along
    // with the figures.
    EXPECT_EQ(keys::Get(s, keys::maxPutOnTrue), 1);
    // The store must be dirty here and flushed next, or the last check would say nothing about the
    // second call.
    ASSERT_TRUE(s.Dirty());
    s.Flush();
    WearEquipped(s, c);
    EXPECT_FALSE(s.Dirty()) << "nothing new, nothing to commit";
}

// Bonuses are fractions and the results are cut down to whole numbers, not rounded. Health is 100
// + 30 + 7 = 137. The sword's least damage is 7 + 0.7, cut to 7 where rounding would give 8, and
// its greatest is 12 + 1.2, cut to 13.
TEST(HeroFigures, FollowTheHerosOwnArithmetic) {
    MemoryStore s;
    keys::Set(s, keys::healthArmor, 30.f);
    keys::Set(s, keys::healthRunes, 0.25f);  // 7.5 truncated to 7
    keys::Set(s, keys::minDmgWepons, 7);
    keys::Set(s, keys::maxDmgWepons, 12);
    keys::Set(s, keys::meleeDmgRunes, 0.1f);
    HeroFigures f = FiguresFromKeys(s, 100);
    EXPECT_EQ(f.health, 137);
    EXPECT_EQ(f.swordMin, 7);
    EXPECT_EQ(f.swordMax, 13);
}

}  // namespace
}  // namespace vb
