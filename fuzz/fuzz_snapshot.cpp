// Any text handed to the snapshot parser: it must either reject the text whole,
// leaving the store untouched, or accept it and apply exactly what it says.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/log.hpp"
#include "platform/store.hpp"
#include "progression/keys.hpp"
#include "progression/save_game_data.hpp"

using namespace vb;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (SetLogSink([](const std::string&) {}), true);
    (void)quiet;
    std::string_view text(reinterpret_cast<const char*>(data), size);

    MemoryStore store;
    keys::Set(store, keys::MyGold, 77);
    keys::Set(store, keys::ItemBuyWeapon(4), 4);
    store.Flush();
    const auto before = store.All();

    SnapshotParse parsed = ParseSnapshot(text);
    SnapshotApply applied = ApplySnapshot(store, text);
    if (parsed.fields.has_value() != applied.applied) std::abort();
    if (!parsed.fields) {
        if (parsed.error.empty() || store.All() != before || store.Dirty()) std::abort();
        return 0;
    }
    const SnapshotFields& f = *parsed.fields;
    // An accepted text is canonical up to leading zeros and "-0": formatting what was
    // read and reading it again gives the same fields.
    SnapshotParse again = ParseSnapshot(FormatSnapshot(f));
    if (!again.fields || *again.fields != f) std::abort();
    if (size > kSnapshotMaxBytes || f[0] < 0) std::abort();
    if (keys::Get(store, keys::MyGold) != f[0]) std::abort();
    // Ownership only grows: what the store owned before is still owned.
    if (!OwnedWeapons(store)[4]) std::abort();
    SnapshotFields now = SnapshotFromStore(store);
    for (int k : {2, 3, 4, 5, 6, 7, 20, 21, 22, 23, 24, 25, 38, 39, 40})
        if (f[static_cast<size_t>(k)] == 1 && now[static_cast<size_t>(k)] != 1) std::abort();
    return 0;
}
