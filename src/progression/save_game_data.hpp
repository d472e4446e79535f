#pragma once
// The progress snapshot: the wallet and the ownership of every item as one short text,
// the body of the cloud saved game. 41 fields, each a decimal integer followed by "|":
//
//   0        gold ("MyGold")
//   1        reserved, always 1
//   2..7     armors 0..5 owned (1/0)
//   8..19    runes 0..11 owned, feeding the bought-rune keys ("itemBuyRune[i]")
//   20..25   weapons 0..5 owned
//   26..37   the rune ownership flags ("itemBuyRuneTrue[j]") as stored
//   38       armor 6 owned
//   39       weapon 6 owned
//   40       armor 7 owned
//
// Ownership in a snapshot is built from the stored ownership keys, not from the shops'
// lists in memory, so a shop screen that was never refreshed cannot leave owned items
// out of the cloud copy. Applying a snapshot replaces the wallet and only ever adds
// ownership: a 0 never takes an item away.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/object.hpp"
#include "platform/store.hpp"

namespace vb {

inline constexpr int kSnapshotFields = 41;
inline constexpr size_t kSnapshotMaxBytes = 600;

using SnapshotFields = std::array<int32_t, kSnapshotFields>;

// Which items the stored keys say are owned: weapon 0 and armor 0 always are (their
// index-valued keys read 0), weapon 1 also through the treasure gift, rune 2 likewise.
std::array<bool, 7> OwnedWeapons(SettingsStore& store);
std::array<bool, 8> OwnedArmors(SettingsStore& store);
std::array<bool, 12> OwnedRunes(SettingsStore& store);

// The snapshot of what the store holds now. Writes nothing.
SnapshotFields SnapshotFromStore(SettingsStore& store);
std::string FormatSnapshot(const SnapshotFields& fields);

struct SnapshotParse {
    std::optional<SnapshotFields> fields;
    std::string error;  // what is wrong and where, when rejected
};
// Accepts exactly 41 fields, each a decimal 32-bit integer followed by "|", pure ASCII,
// at most 600 bytes, gold not negative, fields 2 to 40 (the owned flags) 0 or 1.
// Anything else is rejected whole.
SnapshotParse ParseSnapshot(std::string_view text);

struct SnapshotApply {
    bool applied = false;  // false: rejected, and the store was not touched
    bool saved = false;    // the applied values were committed to disk in one transaction
    int32_t gold = 0;      // the wallet now
    std::string error;
};
// Validates, then writes the wallet and the ownership keys and flushes them together.
SnapshotApply ApplySnapshot(SettingsStore& store, std::string_view text);

// The snapshot keeper of the menu scene; its two operations keep their game names.
// In a scene it works on the runtime's store; tests may hand it a store of their own.
class SaveGameData : public Behaviour {
public:
    VB_COMPONENT(SaveGameData)
    SaveGameData() = default;
    explicit SaveGameData(SettingsStore& store) : store_(&store) {}
    static SaveGameData* MyInstance();

    // Called with the new wallet whenever a snapshot is applied, besides the scene's
    // wallet keeper, whose in-memory gold would otherwise be written back next frame.
    std::function<void(int32_t)> onWalletLoaded;

    // Builds the snapshot text and records the wallet it carries in "saveGold".
    std::string OnSaveGame();
    // Applies a snapshot text; false (and a log line saying why) when it was rejected.
    bool onLoadData(const std::string& save);

private:
    SettingsStore& store();
    SettingsStore* store_ = nullptr;
};

}  // namespace vb
