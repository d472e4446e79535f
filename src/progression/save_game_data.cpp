/*
 * Turns the stored wallet and item ownership into a text of bar-terminated integers and back.
 * Saving goes from SnapshotFromStore to FormatSnapshot; loading goes through ParseSnapshot to
 * ApplySnapshot, which writes to the store once the whole text has passed. SaveGameData wraps both
 * directions for a scene and, after a load, brings the in-memory wallet into line. The field
 * positions are shared by both directions and by texts already saved, so moving one changes the
 * meaning of old snapshots.
 */
#include "progression/save_game_data.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "platform/log.hpp"
#include "platform/runtime.hpp"
#include "progression/coins_manager.hpp"
#include "progression/keys.hpp"

namespace vb {
namespace {

// Field positions of the items whose place in the text is not simply base + index.
constexpr int kArmorFieldsLow = 2;    // armors 0..5
constexpr int kRuneBought = 8;        // runes 0..11, bought
constexpr int kWeaponFieldsLow = 20;  // weapons 0..5
constexpr int kRuneOwned = 26;        // runes 0..11, ownership flags
// Armors 6 and 7 and weapon 6 lie outside their blocks, so the block loops stop after index 5 and
// these three are handled by name.
constexpr int kArmor6 = 38, kWeapon6 = 39, kArmor7 = 40;

// A field quoted for an error message: short, and with control bytes made visible.
std::string Quote(std::string_view s) {
    std::string out = "\"";
    for (size_t i = 0; i < s.size() && i < 24; ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (s.size() > 24) out += "...";
    return out + "\"";
}

}  // namespace

// The key for a position holds an item index, not a flag: a value of 3 marks weapon 3, and a key
// reading 0 marks weapon 0. The range check keeps a stray stored value from indexing outside the
// array.
std::array<bool, 7> OwnedWeapons(SettingsStore& store) {
    std::array<bool, 7> owned{};
    for (int p = 0; p < keys::kWeaponCount; ++p) {
        int32_t i = keys::Get(store, keys::ItemBuyWeapon(p));
        if (i >= 0 && i < keys::kWeaponCount) owned[static_cast<size_t>(i)] = true;
    }
    if (keys::Get(store, keys::GiftBroneSword) == 1) owned[1] = true;
    return owned;
}

std::array<bool, 8> OwnedArmors(SettingsStore& store) {
    std::array<bool, 8> owned{};
    for (int p = 0; p < keys::kArmorCount; ++p) {
        int32_t i = keys::Get(store, keys::ItemBuyArmor(p));
        if (i >= 0 && i < keys::kArmorCount) owned[static_cast<size_t>(i)] = true;
    }
    return owned;
}

// Runes use flags where exactly 1 means owned, so a key reading 0 leaves rune 0 unowned, unlike
// weapon 0 and armor 0.
std::array<bool, 12> OwnedRunes(SettingsStore& store) {
    std::array<bool, 12> owned{};
    for (int p = 0; p < keys::kRuneCount; ++p) owned[static_cast<size_t>(p)] = keys::Get(store, keys::ItemBuyRuneTrue(p)) == 1;
    if (keys::Get(store, keys::GiftRune) == 1) owned[2] = true;
    return owned;
}

SnapshotFields SnapshotFromStore(SettingsStore& store) {
    auto weapons = OwnedWeapons(store);
    auto armors = OwnedArmors(store);
    auto runes = OwnedRunes(store);
    SnapshotFields f{};
    // The wallet is never meant to go below zero; should it have, the cloud copy still
    // has to be one that can be applied again, so it carries 0.
    f[0] = keys::WalletGold(keys::Get(store, keys::MyGold));
    f[1] = 1;
    for (int k = 0; k < 6; ++k) f[kArmorFieldsLow + k] = armors[k];
    // This block includes the treasure gift, the flag block at 26 does not: with rune 2 owned
    // through GiftRune alone, field 10 is 1 and field 28 is 0.
    for (int i = 0; i < 12; ++i) f[kRuneBought + i] = runes[i];
    for (int l = 0; l < 6; ++l) f[kWeaponFieldsLow + l] = weapons[l];
    // A flag is 1 or 0 in the text even when the store holds something else (the game
    // reads only 1 as owned), so every snapshot built can be applied again.
    for (int j = 0; j < 12; ++j) f[kRuneOwned + j] = keys::Get(store, keys::ItemBuyRuneTrue(j)) == 1 ? 1 : 0;
    f[kArmor6] = armors[6];
    f[kWeapon6] = weapons[6];
    f[kArmor7] = armors[7];
    return f;
}

std::string FormatSnapshot(const SnapshotFields& fields) {
    std::string text;
    for (int32_t v : fields) text += std::to_string(v) + "|";
    return text;
}

// Checks run from the whole text down to the single field, and the first failure returns its
// reason with no fields. The length limit comes first, so an oversized text is refused before it
// is scanned.
SnapshotParse ParseSnapshot(std::string_view text) {
    auto reject = [](std::string why) { return SnapshotParse{std::nullopt, std::move(why)}; };
    if (text.size() > kSnapshotMaxBytes)
        return reject("the snapshot is " + std::to_string(text.size()) + " bytes long; at most " +
                      std::to_string(kSnapshotMaxBytes) + " are accepted");
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c > 0x7F) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "byte 0x%02X at offset %zu is not ASCII", c, i);
            return reject(buf);
        }
    }
    if (text.empty()) return reject("the snapshot is empty");
    if (text.back() != '|') return reject("the snapshot does not end with \"|\"");
    // Exactly 41 bars, with one as the last byte, means the 41 searches below all find a bar: end
    // is never npos, and the last field uses up the text.
    auto count = std::count(text.begin(), text.end(), '|');
    if (count != kSnapshotFields)
        return reject("the snapshot has " + std::to_string(count) + " fields; exactly " +
                      std::to_string(kSnapshotFields) + " are needed");

    SnapshotFields fields{};
    size_t start = 0;
    for (int k = 0; k < kSnapshotFields; ++k) {
        size_t end = text.find('|', start);
        std::string_view piece = text.substr(start, end - start);
        start = end + 1;
        if (piece.empty()) return reject("field " + std::to_string(k) + " is empty");
        int32_t v = 0;
        // from_chars takes a leading minus but no plus sign or spaces, and stops at the first byte
        // it cannot use. Comparing p with the end is what rejects 12a, where the value 12 was
        // read.
        auto [p, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), v);
        bool digits = piece.find_first_not_of("-0123456789") == std::string_view::npos;
        // The digits test picks the message: 99999999999 is reported as too large, while
        // 99999999999x overflows as well but is reported as not an integer.
        if (ec == std::errc::result_out_of_range && digits)
            return reject("field " + std::to_string(k) + " (" + Quote(piece) + ") does not fit a 32-bit integer");
        if (ec != std::errc{} || p != piece.data() + piece.size())
            return reject("field " + std::to_string(k) + " (" + Quote(piece) + ") is not a decimal integer");
        fields[static_cast<size_t>(k)] = v;
    }
    if (fields[0] < keys::kWalletMin)
        return reject("field 0 (gold) is " + std::to_string(fields[0]) + "; gold cannot be negative");
    // Every field after the reserved one is an owned flag: 1 or 0, nothing else.
    for (int k = 2; k < kSnapshotFields; ++k)
        if (fields[static_cast<size_t>(k)] != 0 && fields[static_cast<size_t>(k)] != 1)
            return reject("field " + std::to_string(k) + " is " + std::to_string(fields[static_cast<size_t>(k)]) +
                          "; an owned flag is 0 or 1");
    return {fields, {}};
}

// Parsing finishes before the transaction opens, so a rejected text writes nothing. applied and
// saved are separate answers: a text can be applied while its commit to disk fails.
SnapshotApply ApplySnapshot(SettingsStore& store, std::string_view text) {
    SnapshotParse parsed = ParseSnapshot(text);
    if (!parsed.fields) return {false, false, 0, parsed.error};
    const SnapshotFields& f = *parsed.fields;
    auto owned = [&](int field) { return f[static_cast<size_t>(field)] == 1; };
    bool saved = store.Transaction([&] {
        keys::Set(store, keys::MyGold, f[0]);
        // Only ever adds: an item marked 0 keeps whatever the device already stores.
        for (int k = 0; k < 6; ++k)
            if (owned(kArmorFieldsLow + k)) keys::Set(store, keys::ItemBuyArmor(k), k);
        // Restores the index-valued keys; the flags that OwnedRunes reads come from fields 26..37
        // below.
        for (int i = 0; i < 12; ++i)
            if (owned(kRuneBought + i)) keys::Set(store, keys::ItemBuyRune(i), i);
        for (int l = 0; l < 6; ++l)
            if (owned(kWeaponFieldsLow + l)) keys::Set(store, keys::ItemBuyWeapon(l), l);
        for (int j = 0; j < 12; ++j)
            if (owned(kRuneOwned + j)) keys::Set(store, keys::ItemBuyRuneTrue(j), 1);
        if (owned(kArmor6)) keys::Set(store, keys::ItemBuyArmor(6), 6);
        if (owned(kWeapon6)) keys::Set(store, keys::ItemBuyWeapon(6), 6);
        if (owned(kArmor7)) keys::Set(store, keys::ItemBuyArmor(7), 7);
    });
    return {true, saved, f[0], {}};
}

SaveGameData* SaveGameData::MyInstance() { return ActiveScene().Instance<SaveGameData>(); }

// A store passed to the constructor takes precedence; it is held by plain pointer, so it must
// outlive this object.
SettingsStore& SaveGameData::store() { return store_ ? *store_ : Rt().store(); }

// saveGold is taken from the same fields as the text, so the recorded amount and the one in the
// text cannot differ.
std::string SaveGameData::OnSaveGame() {
    SnapshotFields fields = SnapshotFromStore(store());
    keys::Set(store(), keys::saveGold, fields[0]);
    return FormatSnapshot(fields);
}

// The store is updated first, then the scene's wallet keeper, then the callback, so a listener
// finds both already at the new gold. True means the text was applied, even if the commit to disk
// did not succeed.
bool SaveGameData::onLoadData(const std::string& save) {
    SnapshotApply result = ApplySnapshot(store(), save);
    if (!result.applied) {
        LogLine("snapshot: rejected, nothing changed: " + result.error);
        return false;
    }
    if (Runtime::HasCurrent())
        if (CoinsManager* wallet = CoinsManager::MyInstance()) wallet->scoreGold = result.gold;
    if (onWalletLoaded) onWalletLoaded(result.gold);
    return true;
}

}  // namespace vb
