// The starter equipment: its records, their errors, and the stat keys that wearing it
// writes for a new player.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/errors.hpp"
#include "progression/equipment.hpp"
#include "progression/keys.hpp"

namespace vb {
namespace {

namespace fs = std::filesystem;

StarterEquipment Items() {
    StarterEquipment e;
    e.weapon = {5, 9, 0.05f, 0.25f};
    e.armor = {3, 20.f, 4, 8, 0.1f, 0.5f};
    return e;
}

TEST(StarterEquipment, WornOnlyWhileTheStarterItemIsTheOneEquipped) {
    struct Case {
        const char* what;
        int putOnWeapon, putOnArmor;
        bool weaponKeys, armorKeys;
    } cases[] = {
        {"a new player", 0, 0, true, true},
        {"a bought weapon equipped", 2, 0, false, true},
        {"a bought armor equipped", 0, 4, true, false},
    };
    for (auto c : cases) {
        MemoryStore s;
        keys::Set(s, keys::putOnWeapon, c.putOnWeapon);
        keys::Set(s, keys::putOnArmor, c.putOnArmor);
        // What the equipment screen wrote for the bought items stays.
        keys::Set(s, keys::minDmgWepons, 40);
        keys::Set(s, keys::healthArmor, 90.f);
        WearStarterEquipment(s, Items());
        EXPECT_EQ(keys::Get(s, keys::minDmgWepons), c.weaponKeys ? 5 : 40) << c.what;
        EXPECT_EQ(keys::Get(s, keys::maxDmgWepons), c.weaponKeys ? 9 : 0) << c.what;
        EXPECT_FLOAT_EQ(keys::Get(s, keys::CritChanceWeapons), c.weaponKeys ? 0.05f : 0) << c.what;
        EXPECT_FLOAT_EQ(keys::Get(s, keys::DmgCritWepons), c.weaponKeys ? 0.25f : 0) << c.what;
        EXPECT_FLOAT_EQ(keys::Get(s, keys::healthArmor), c.armorKeys ? 20.f : 90.f) << c.what;
        EXPECT_EQ(keys::Get(s, keys::armorId), c.armorKeys ? 3 : 0) << c.what;
        EXPECT_EQ(keys::Get(s, keys::minDmgRangeArmor), c.armorKeys ? 4 : 0) << c.what;
        EXPECT_EQ(keys::Get(s, keys::maxDmgRangeArmor), c.armorKeys ? 8 : 0) << c.what;
        EXPECT_FLOAT_EQ(keys::Get(s, keys::critChanceArmor), c.armorKeys ? 0.1f : 0) << c.what;
        EXPECT_FLOAT_EQ(keys::Get(s, keys::DmgCritArmor), c.armorKeys ? 0.5f : 0) << c.what;
    }
}

TEST(StarterEquipment, ASecondStartWritesNothing) {
    MemoryStore s;
    WearStarterEquipment(s, Items());
    ASSERT_TRUE(s.Dirty());
    s.Flush();
    WearStarterEquipment(s, Items());
    EXPECT_FALSE(s.Dirty()) << "nothing new, nothing to commit";
}

TEST(StarterEquipment, TheShippedItemsHurt) {
    const StarterEquipment& e = StarterItems();
    EXPECT_GT(e.weapon.minDmg, 0);
    EXPECT_GT(e.weapon.maxDmg, e.weapon.minDmg);
    EXPECT_GT(e.armor.minDmgRange, 0);
    EXPECT_GT(e.armor.maxDmgRange, e.armor.minDmgRange);
}

TEST(StarterEquipment, ABrokenFileIsNamedWithItsItemAndField) {
    const char* weapon = R"({"minDmg": 5, "maxDmg": 9, "chanceCrit": 0.05, "critDmg": 0.25})";
    const char* armor = R"({"armorId": 0, "health": 0, "minDmgRange": 4, "maxDmgRange": 8, "chanceCrit": 0, "critDmg": 0})";
    auto file = [&](std::string w, std::string a) { return R"({"weapons": [)" + w + R"(], "armors": [)" + a + "]}"; };
    struct Case {
        const char* what;
        std::string text;
        std::string expected;  // a part of the message
    } cases[] = {
        {"not JSON", "{\"weapons\": [", "not valid JSON"},
        {"no armors", R"({"weapons": [)" + std::string(weapon) + "]}", "object \"armors\": a list of at least one item"},
        {"a field missing", file(R"({"minDmg": 5, "chanceCrit": 0, "critDmg": 0})", armor), "object \"weapons[0]\": property \"maxDmg\": missing"},
        {"a misspelt field", file(R"({"minDmg": 5, "maxDmg": 9, "chanceCrit": 0, "critDmg": 0, "critDamage": 1})", armor),
         "property \"critDamage\": no such field"},
        {"a chance above 1", file(weapon, R"({"armorId": 0, "health": 0, "minDmgRange": 4, "maxDmgRange": 8, "chanceCrit": 2, "critDmg": 0})"),
         "object \"armors[0]\": property \"chanceCrit\": out of range"},
        {"a range upside down", file(R"({"minDmg": 9, "maxDmg": 5, "chanceCrit": 0, "critDmg": 0})", armor),
         "property \"maxDmg\": the maximum is below the minimum"},
    };
    fs::path path = fs::temp_directory_path() / ("veilbrand-equipment-" + std::to_string(::getpid()) + ".json");
    for (auto& c : cases) {
        std::ofstream(path) << c.text;
        try {
            LoadStarterEquipment(path.string());
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const DataError& e) {
            std::string m = e.what();
            EXPECT_NE(m.find(path.string()), std::string::npos) << c.what << ": " << m;
            EXPECT_NE(m.find(c.expected), std::string::npos) << c.what << ": " << m;
        }
    }
    fs::remove(path);
    EXPECT_THROW(LoadStarterEquipment(path.string()), DataError) << "a missing file";
}

}  // namespace
}  // namespace vb
