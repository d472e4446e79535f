/*
 * Tests the snapshot text: 41 decimal integers, each closed by a bar, that carry gold and owned
 * items from one key store to another. Building runs from the stored keys through
 * SnapshotFromStore and FormatSnapshot to the text; applying runs from the text through
 * ApplySnapshot back to keys. SaveGameData offers the same two directions as OnSaveGame and
 * onLoadData. A text is either applied and committed as a whole or rejected with the store left
 * alone, and a 0 in an item field writes nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/log.hpp"
#include "platform/store.hpp"
#include "progression/keys.hpp"
#include "progression/save_game_data.hpp"

namespace vb {
namespace {

// The last value gets its bar too, so pieces can be joined without a separator: Fields({0, 1}) +
// Fields({1}) is "0|1|1|".
std::string Fields(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += std::to_string(v) + "|";
    return s;
}

// A snapshot with every field 0 except those given as {field, value}.
std::string SnapshotWith(std::initializer_list<std::pair<int, int32_t>> set) {
    SnapshotFields f{};
    // Field 1 is the reserved one and starts at 1, as in the text of a fresh install. It is set
    // before the loop so that a caller can still override it.
    f[1] = 1;
    for (auto [k, v] : set) f[static_cast<size_t>(k)] = v;
    return FormatSnapshot(f);
}

// The store holds no keys at all here, yet armor 0 (field 2) and weapon 0 (field 20) must come out
// as 1.
TEST(Snapshot, FreshInstallOwnsOnlyTheFirstWeaponAndArmor) {
    MemoryStore store;
    SaveGameData save(store);
    const std::string text = save.OnSaveGame();
    // gold, reserved, armors 0..5, runes 0..11, weapons 0..5, rune flags 0..11, armor 6, weapon 6, armor 7
    const std::string expected = Fields({0, 1}) + Fields({1, 0, 0, 0, 0, 0}) + Fields({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) +
                                 Fields({1, 0, 0, 0, 0, 0}) + Fields({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) +
                                 Fields({0, 0, 0});
    EXPECT_EQ(text, expected);
    // Every field ends with a bar, so the number of bars is the number of fields.
    EXPECT_EQ(std::count(text.begin(), text.end(), '|'), 41);
}

TEST(Snapshot, BuildingRecordsTheWalletInSaveGold) {
    MemoryStore store;
    keys::Set(store, keys::MyGold, 1234);
    SaveGameData save(store);
    EXPECT_EQ(save.OnSaveGame().substr(0, 7), "1234|1|");
    // Building the text also writes to the store: the wallet is copied from MyGold to saveGold.
    EXPECT_EQ(keys::Get(store, keys::saveGold), 1234);
}

TEST(Snapshot, OwnershipComesFromTheStoredKeys) {
    MemoryStore store;
    // Armor and weapon keys hold the item's own number, while ItemBuyRuneTrue holds a plain 1.
    keys::Set(store, keys::ItemBuyArmor(3), 3);
    keys::Set(store, keys::ItemBuyArmor(6), 6);
    keys::Set(store, keys::ItemBuyArmor(7), 7);
    keys::Set(store, keys::ItemBuyWeapon(6), 6);
    keys::Set(store, keys::GiftBroneSword, 1);  // weapon 1, from the treasure
    keys::Set(store, keys::GiftRune, 1);        // rune 2, from the treasure
    keys::Set(store, keys::ItemBuyRuneTrue(5), 1);
    // An item's field is the start of its block plus its number: armors from 2, runes from 8,
    // weapons from 20, rune flags from 26. Items 6 and 7 lie outside these blocks, in fields 38 to
    // 40.
    SnapshotFields f = SnapshotFromStore(store);
    EXPECT_EQ(f[2 + 3], 1);
    EXPECT_EQ(f[38], 1) << "armor 6";
    EXPECT_EQ(f[40], 1) << "armor 7";
    EXPECT_EQ(f[39], 1) << "weapon 6";
    EXPECT_EQ(f[20 + 1], 1) << "weapon 1 given by the treasure";
    EXPECT_EQ(f[8 + 2], 1) << "rune 2 given by the treasure counts as held";
    // GiftRune raises only the held field, 10. ItemBuyRuneTrue(2) was never set, so field 28 stays
    // 0.
    EXPECT_EQ(f[26 + 2], 0) << "its stored flag is carried as stored";
    EXPECT_EQ(f[8 + 5], 1);
    EXPECT_EQ(f[26 + 5], 1);
    EXPECT_EQ(f[20], 1) << "weapon 0 is always owned";
}

// Whatever a device owns, a snapshot of it applied to a fresh device owns the same.
TEST(Snapshot, OddStoredValuesStillBuildATextThatCanBeAppliedAgain) {
    // Values no game writes (an old negative wallet, a rune flag set by hand to 7): the
    // cloud copy must still be one the game accepts back.
    MemoryStore store;
    keys::Set(store, keys::MyGold, -40);
    keys::Set(store, keys::ItemBuyRuneTrue(3), 7);
    keys::Set(store, keys::ItemBuyRuneTrue(4), 1);
    std::string text = FormatSnapshot(SnapshotFromStore(store));
    MemoryStore other;
    // The wallet of -40 must leave as 0 and the flag of 7 as 0, because applying rejects a
    // negative gold and any flag other than 0 or 1. The flag that became 0 then writes no key,
    // while rune 4's proper 1 arrives.
    SnapshotApply r = ApplySnapshot(other, text);
    ASSERT_TRUE(r.applied) << text << ": " << r.error;
    EXPECT_EQ(r.gold, 0);
    EXPECT_FALSE(other.HasKey(keys::ItemBuyRuneTrue(3).name));
    EXPECT_EQ(keys::Get(other, keys::ItemBuyRuneTrue(4)), 1);
}

TEST(Snapshot, AppliedToAFreshDeviceItOwnsTheSameItems) {
    struct Owned {
        std::vector<int> weapons, armors, runes;
    };
    // The cases are a device with nothing bought, one with the edges of the layout (runes 0 and 11
    // sit in fields 26 and 37, the items 6 and 7 in 38 to 40), and one with every weapon and
    // armor.
    const Owned cases[] = {{{}, {}, {}}, {{1, 6}, {6, 7}, {0, 11}}, {{0, 1, 2, 3, 4, 5, 6}, {0, 1, 2, 3, 4, 5, 6, 7}, {2, 3, 4}}};
    for (const Owned& c : cases) {
        MemoryStore device;
        keys::Set(device, keys::MyGold, 777);
        for (int w : c.weapons) keys::Set(device, keys::ItemBuyWeapon(w), w);
        for (int a : c.armors) keys::Set(device, keys::ItemBuyArmor(a), a);
        for (int r : c.runes) keys::Set(device, keys::ItemBuyRuneTrue(r), 1);
        MemoryStore fresh;
        SnapshotApply r = ApplySnapshot(fresh, FormatSnapshot(SnapshotFromStore(device)));
        ASSERT_TRUE(r.applied) << r.error;
        // Both stores are read through the same functions instead of being compared with the lists
        // above, since weapon 0 and armor 0 are owned even when a list leaves them out.
        EXPECT_EQ(OwnedWeapons(fresh), OwnedWeapons(device));
        EXPECT_EQ(OwnedArmors(fresh), OwnedArmors(device));
        EXPECT_EQ(OwnedRunes(fresh), OwnedRunes(device));
        EXPECT_EQ(keys::Get(fresh, keys::MyGold), 777);
    }
}

TEST(Snapshot, ApplyingReplacesTheWalletEvenWhenLower) {
    MemoryStore store;
    keys::Set(store, keys::MyGold, 5000);
    SaveGameData save(store);
    int32_t wallet = 5000;
    // The callback is how a running game learns its new gold; the test needs both this copy and
    // the stored key to drop from 5000 to 120.
    save.onWalletLoaded = [&](int32_t g) { wallet = g; };
    ASSERT_TRUE(save.onLoadData(SnapshotWith({{0, 120}})));
    EXPECT_EQ(wallet, 120);
    EXPECT_EQ(keys::Get(store, keys::MyGold), 120);
}

TEST(Snapshot, AZeroNeverTakesAnItemAway) {
    MemoryStore store;
    keys::Set(store, keys::ItemBuyWeapon(3), 3);
    keys::Set(store, keys::ItemBuyArmor(7), 7);
    keys::Set(store, keys::ItemBuyRune(4), 4);
    keys::Set(store, keys::ItemBuyRuneTrue(4), 1);
    auto before = store.All();
    ASSERT_TRUE(ApplySnapshot(store, SnapshotWith({})).applied);
    EXPECT_TRUE(OwnedWeapons(store)[3]);
    EXPECT_TRUE(OwnedArmors(store)[7]);
    EXPECT_TRUE(OwnedRunes(store)[4]);
    auto after = store.All();
    // The snapshot's gold of 0 is written to a store that had no MyGold key, so that pair is taken
    // out before the comparison. Everything else must match pair by pair.
    after.erase(std::remove_if(after.begin(), after.end(), [](auto& kv) { return kv.first == "MyGold"; }), after.end());
    EXPECT_EQ(after, before) << "only the wallet was written";
}

TEST(Snapshot, TheTwoRuneFieldsFeedTheirOwnKeys) {
    {
        MemoryStore store;
        // Field 29 is the flag of rune 3 and writes 1 to ItemBuyRuneTrue(3). Field 11 in the next
        // block is the same rune in the other group and writes the rune's number, 3, to
        // ItemBuyRune(3).
        ASSERT_TRUE(ApplySnapshot(store, SnapshotWith({{26 + 3, 1}})).applied);
        EXPECT_EQ(keys::Get(store, keys::ItemBuyRuneTrue(3)), 1);
        EXPECT_FALSE(store.HasKey(keys::ItemBuyRune(3).name));
    }
    {
        MemoryStore store;
        ASSERT_TRUE(ApplySnapshot(store, SnapshotWith({{8 + 3, 1}})).applied);
        EXPECT_EQ(keys::Get(store, keys::ItemBuyRune(3)), 3);
        EXPECT_FALSE(store.HasKey(keys::ItemBuyRuneTrue(3).name));
    }
}

TEST(Snapshot, FixedFieldsOfTheLastItemsLandOnTheirKeys) {
    MemoryStore store;
    // Fields 38, 39 and 40 are armor 6, weapon 6 and armor 7, in that order. Counting on from the
    // armor block would put armor 6 at 2 + 6 = 8, which belongs to rune 0.
    ASSERT_TRUE(ApplySnapshot(store, SnapshotWith({{38, 1}, {39, 1}, {40, 1}, {2 + 5, 1}, {20 + 5, 1}})).applied);
    EXPECT_EQ(keys::Get(store, keys::ItemBuyArmor(6)), 6);
    EXPECT_EQ(keys::Get(store, keys::ItemBuyWeapon(6)), 6);
    EXPECT_EQ(keys::Get(store, keys::ItemBuyArmor(7)), 7);
    EXPECT_EQ(keys::Get(store, keys::ItemBuyArmor(5)), 5);
    EXPECT_EQ(keys::Get(store, keys::ItemBuyWeapon(5)), 5);
}

TEST(Snapshot, AValidTextIsCommittedInOneFlush) {
    MemoryStore store;
    auto r = ApplySnapshot(store, SnapshotWith({{0, 9}, {2 + 1, 1}, {20 + 2, 1}, {26, 1}}));
    EXPECT_TRUE(r.applied && r.saved);
    // Gold and three items change, yet they share one commit, so an interruption cannot leave half
    // a snapshot in the store.
    EXPECT_EQ(store.Flushes(), 1);
    EXPECT_FALSE(store.Dirty());
}

// One text that must be refused. The name becomes the test's suffix, so it may hold only letters
// and digits, and why is a fragment that the logged reason must contain.
struct Rejected {
    const char* name;
    std::string text;
    const char* why;
};

// An unpadded text takes 82 bytes: 2 for "0|", 2 for "1|" and 78 for the other 39 fields.
// Padded(600) therefore puts 518 zeros before the 1. The size must be at least 82, or the unsigned
// subtraction wraps round.
std::string Padded(size_t bytes) {
    // 41 valid fields padded with leading zeros in field 1 up to `bytes` bytes.
    std::string tail = SnapshotWith({}).substr(2 + 2);  // drop "0|1|"
    std::string head = "0|";
    std::string one = std::string(bytes - head.size() - tail.size() - 2, '0') + "1|";
    return head + one + tail;
}

class SnapshotRejection : public ::testing::TestWithParam<Rejected> {};

TEST_P(SnapshotRejection, LeavesTheStoreExactlyAsItWas) {
    MemoryStore store;
    keys::Set(store, keys::MyGold, 300);
    keys::Set(store, keys::ItemBuyWeapon(2), 2);
    // Flushing the setup gives a clean store with a count of 1, so a later write shows up as dirty
    // and a later commit as a count of 2.
    ASSERT_TRUE(store.Flush());
    auto before = store.All();

    SaveGameData save(store);
    bool walletTouched = false;
    save.onWalletLoaded = [&](int32_t) { walletTouched = true; };
    LogCapture log;
    EXPECT_FALSE(save.onLoadData(GetParam().text));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find(GetParam().why), std::string::npos) << log.Lines()[0];
    EXPECT_EQ(store.All(), before);
    EXPECT_FALSE(store.Dirty());
    EXPECT_EQ(store.Flushes(), 1);
    EXPECT_FALSE(walletTouched);
}

// Starts with "50|1|": substr(3) drops the gold and substr(5) drops the gold and the reserved
// field, which lets a case put its own opening in front and keep 41 fields.
const std::string kValid = SnapshotWith({{0, 50}});

// Each case breaks one rule, and the numeric ones sit just past a limit: 2147483648 is one above
// the largest 32-bit integer, and 601 bytes is one above the length accepted below. In NotAscii
// the bytes before 0xC3 are "50|1|", hence offset 5.
INSTANTIATE_TEST_SUITE_P(
    Texts, SnapshotRejection,
    ::testing::Values(Rejected{"Empty", "", "empty"},
                      Rejected{"FortyFields", kValid.substr(kValid.find('|') + 1), "has 40 fields"},
                      Rejected{"FortyTwoFields", kValid + "0|", "has 42 fields"},
                      Rejected{"NoFinalBar", kValid.substr(0, kValid.size() - 1), "does not end with"},
                      Rejected{"LineEnd", kValid + "\n", "does not end with"},
                      Rejected{"EmptyField", "|" + kValid.substr(3), "field 0 is empty"},
                      Rejected{"Letters", "50|1x|" + kValid.substr(5), "field 1 (\"1x\") is not a decimal integer"},
                      Rejected{"PlusSign", "+50|" + kValid.substr(3), "field 0 (\"+50\") is not a decimal"},
                      Rejected{"Space", "50| 1|" + kValid.substr(5), "field 1 (\" 1\")"},
                      Rejected{"Fraction", "50|1.5|" + kValid.substr(5), "field 1 (\"1.5\")"},
                      Rejected{"ControlByte", "50|1\t|" + kValid.substr(5), "field 1 (\"1\\x09\")"},
                      Rejected{"TooLarge", "2147483648|" + kValid.substr(3), "does not fit a 32-bit integer"},
                      Rejected{"TooSmall", "0|-2147483649|" + kValid.substr(5), "field 1 (\"-2147483649\") does not fit"},
                      Rejected{"NegativeGold", "-1|" + kValid.substr(3), "gold cannot be negative"},
                      Rejected{"FlagOfSeven", SnapshotWith({{2, 7}}), "field 2 is 7; an owned flag is 0 or 1"},
                      Rejected{"NegativeFlag", SnapshotWith({{40, -1}}), "field 40 is -1"},
                      Rejected{"RuneFlagOfTwo", SnapshotWith({{26, 2}}), "field 26 is 2"},
                      Rejected{"NotAscii", "50|1|\xC3\xA9" + kValid.substr(5), "byte 0xC3 at offset 5 is not ASCII"},
                      Rejected{"TooLong", Padded(601), "601 bytes long"}),
    [](const auto& info) { return std::string(info.param.name); });

// The accepting side of the limits: 600 bytes, and both ends of the 32-bit range. The lowest value
// is written as a subtraction because 2147483648 does not fit an int.
TEST(Snapshot, LimitsThemselvesAreAccepted) {
    const std::string cases[] = {
        Padded(600),
        SnapshotWith({{0, 2147483647}, {1, -2147483647 - 1}}),  // the reserved field is any integer
        "0|-0|" + SnapshotWith({}).substr(4),  // a minus zero is still a decimal zero
    };
    for (const std::string& text : cases) {
        MemoryStore store;
        SnapshotApply r = ApplySnapshot(store, text);
        EXPECT_TRUE(r.applied) << text << ": " << r.error;
        // Field 2 is 0 in each text, so no key for armor 0 may appear.
        EXPECT_FALSE(store.HasKey(keys::ItemBuyArmor(0).name)) << text;
    }
}

}  // namespace
}  // namespace vb
