/*
 * Pins the names and types under which progress is stored, without opening a store. The
 * static_asserts fix the type of a key at compile time. The tests then check the two ways to reach
 * a key against each other: the functions that build a family's name from numbers, and the lookup
 * that takes a name as text. Both have to refuse what the game does not store, the first by
 * throwing and the second by finding nothing.
 */
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <type_traits>

#include "progression/keys.hpp"

namespace vb {
namespace {

// The type of a key is part of its name in code: reading a float key as an int does
// not compile.
static_assert(std::is_same_v<decltype(keys::MyGold), const keys::IntKey>);
static_assert(std::is_same_v<decltype(keys::CritChanceWeapons), const keys::FloatKey>);
static_assert(std::is_same_v<decltype(keys::giftTimer), const keys::TextKey>);
// Not const, unlike the ones above: a family builds its key at the call and returns it by value,
// while a single key is a constant object.
static_assert(std::is_same_v<decltype(keys::ItemBuyWeapon(1)), keys::IntKey>);

TEST(Keys, MapIdsFollowTheActs) {
    // The first and last map of each act, where a wrong offset would show. The first two acts have
    // 14 maps and the third has 8, so map 28 is 28 - 14 = 14 in act 2, and map 29 is 29 - 28 = 1
    // in act 3.
    const std::pair<int, const char*> cases[] = {{1, "1-1"},   {14, "1-14"}, {15, "2-1"},
                                                  {28, "2-14"}, {29, "3-1"},  {36, "3-8"}};
    for (auto [n, id] : cases) EXPECT_EQ(keys::MapId(n), id) << n;
    EXPECT_THROW(keys::MapId(0), std::out_of_range);
    EXPECT_THROW(keys::MapId(37), std::out_of_range);
    // The last map of each act is its boss map. The maps just before and just after such a
    // boundary are not.
    EXPECT_TRUE(keys::IsBossMap(14) && keys::IsBossMap(28) && keys::IsBossMap(36));
    EXPECT_FALSE(keys::IsBossMap(13) || keys::IsBossMap(29));
}

// These names are the saved format: a changed letter, bracket or underscore would leave existing
// values unread. Misspelt ones must therefore stay as they are.
TEST(Keys, FamiliesBuildTheStoredNamesAndRefuseWhatTheyDoNotHave) {
    EXPECT_EQ(keys::ItemBuyWeapon(6).name, "itemBuyWeapon[6]");
    EXPECT_EQ(keys::ItemBuyArmor(7).name, "itemBuyArmor[7]");
    EXPECT_EQ(keys::ItemBuyRuneTrue(11).name, "itemBuyRuneTrue[11]");
    EXPECT_EQ(keys::PutOnRune(0).name, "putOnRune[0]");
    EXPECT_EQ(keys::YourChestCount(2, 5).name, "yourChestCount2_5");
    EXPECT_EQ(keys::SecretCountOld(3, 7).name, "secretCountOld3_7");
    EXPECT_EQ(keys::YourDeadthBossCount(3, 8).name, "yourDeadthBossCount3_8");
    // The same families can be asked by running map number, which is turned into act and map
    // first: 28 becomes 2_14.
    EXPECT_EQ(keys::DeadthBossCountOld.ForMap(28).name, "deadthBossCountOld2_14");
    EXPECT_EQ(keys::ChestCountOld.ForMap(15).name, "chestCountOld2_1");
    // The first block is stored without a number, so only 2 and up carry one.
    EXPECT_EQ(keys::SpinsBlock(1).name, "spinsBlock");
    EXPECT_EQ(keys::SpinsBlock(2).name, "spinsBlock2");
    EXPECT_EQ(keys::IsGiftSpinAdsTavern(6).name, "isGiftSpinAdsTavern_6");
    EXPECT_EQ(keys::ClosedChestTreasure(5).name, "closedChestTreasure_5");

    // A bad index throws instead of building a name, so a wrong loop bound cannot leave a stray
    // key in the store. Item indexes start at 0, so with 7 weapons 6 is the last good one.
    EXPECT_THROW(keys::ItemBuyWeapon(7), std::out_of_range);
    EXPECT_THROW(keys::ItemBuyWeapon(-1), std::out_of_range);
    EXPECT_THROW(keys::ItemBuyArmor(8), std::out_of_range);
    EXPECT_THROW(keys::PutOn(12), std::out_of_range);
    EXPECT_THROW(keys::YourChestCount(1, 14), std::out_of_range) << "a boss map has no chest record";
    EXPECT_THROW(keys::YourChestCount(3, 8), std::out_of_range);
    EXPECT_THROW(keys::YourChestCount(4, 1), std::out_of_range);
    // Map 36 is 3-8, a boss map, so the running number is refused just as act and map are.
    EXPECT_THROW(keys::YourSecretCount.ForMap(36), std::out_of_range);
    EXPECT_THROW(keys::YourDeadthBossCount(1, 13), std::out_of_range) << "only boss maps have a boss record";
    // Spins and treasure chests count from 1, so 0 is refused here as well as the number past the
    // end.
    EXPECT_THROW(keys::SpinsBlock(7), std::out_of_range);
    EXPECT_THROW(keys::IsGiftSpinTavern(0), std::out_of_range);
    EXPECT_THROW(keys::ClosedChestTreasure(6), std::out_of_range);
}

TEST(Keys, EveryKeyIsFoundByItsNameWithItsType) {
    auto all = keys::AllKeys();
    std::set<std::string> names;
    for (const auto& k : all) {
        // The insert reports false for a name already seen. Two keys of one name would overwrite
        // each other's value.
        EXPECT_TRUE(names.insert(k.name).second) << "two rows store " << k.name;
        auto found = keys::Find(k.name);
        // Must stop the test here, because the lines below dereference the result.
        ASSERT_TRUE(found) << k.name;
        EXPECT_EQ(found->type, k.type) << k.name;
        EXPECT_FALSE(found->meaning.empty()) << k.name;
    }
    // Spot checks of the table against the persisted format.
    const std::pair<const char*, keys::KeyType> known[] = {
        {"MyGold", keys::KeyType::Int},           {"_timer", keys::KeyType::Text},
        {"_date", keys::KeyType::Int},            {"CritChanceWeapons", keys::KeyType::Float},
        {"BoostElixirCritDmg", keys::KeyType::Float}, {"yourSecretCount2_13", keys::KeyType::Int},
        {"yourChestCount1_1", keys::KeyType::Int}, {"spinsBlock6", keys::KeyType::Int},
        {"Veilbrand_Save", keys::KeyType::Text},  {"ClaimedAchievcollectEndGame", keys::KeyType::Int},
    };
    // The loop above compares the table with itself and would accept a type that is wrong in both
    // places. These types are written out by hand, so such a change is caught.
    for (auto [name, type] : known) {
        auto found = keys::Find(name);
        ASSERT_TRUE(found) << name;
        EXPECT_EQ(found->type, type) << name;
        // A family's name could be recognised by the lookup and still be left out of the listing,
        // so both are checked.
        EXPECT_TRUE(names.count(name)) << name << " is missing from the listing";
    }
}

// The lookup is exact: no other case, no trailing space, no leading zero, no missing bracket and
// no number out of range. The name spinsBlock1 is refused because the first block has no number,
// and accepting it would give one block two names.
TEST(Keys, NamesTheGameDoesNotUseAreNotFound) {
    const char* cases[] = {"",
                           "mygold",
                           "MyGold ",
                           "itemBuyWeapon[7]",
                           "itemBuyWeapon[01]",
                           "itemBuyWeapon[-1]",
                           "itemBuyWeapon3",
                           "itemBuyWeapon[3",
                           "putOn[12]",
                           "spinsBlock1",
                           "spinsBlock7",
                           "isGiftSpinTavern_",
                           "isGiftSpinTavern_7",
                           "yourChestCount1_14",
                           "yourChestCount1_0",
                           "yourChestCount1-3",
                           "yourDeadthBossCount1_13",
                           "closedChestTreasure_0"};
    // The quotes in the message make the empty name and the trailing space visible.
    for (const char* name : cases) EXPECT_FALSE(keys::Find(name)) << '"' << name << '"';
}

}  // namespace
}  // namespace vb
