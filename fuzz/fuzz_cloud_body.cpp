// Any reply a cloud server may send for the saved game: the reply is refused, or its
// metadata is sane, and a body that reaches the merge is refused whole by the snapshot
// parser unless it is a snapshot; a device's store is never touched by a refusal.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/desktop/cloud_games_service.hpp"
#include "platform/log.hpp"
#include "progression/keys.hpp"
#include "progression/save_game_data.hpp"

using namespace vb;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (SetLogSink([](const std::string&) {}), true);
    (void)quiet;
    std::string reply(reinterpret_cast<const char*>(data), size);
    SavedGameMetadata meta;
    std::string body;
    if (ParseSavedGameReply(reply, meta, &body)) {
        if (meta.revision < 0 || meta.playedSeconds < 0 || meta.modified < 0) std::abort();
        if (meta.description.size() > 128) std::abort();
    } else {
        body = reply;  // the merge sees no body then; the raw text still must not pass as one
    }
    MemoryStore store;
    keys::Set(store, keys::MyGold, 77);
    store.Flush();
    const auto before = store.All();
    SnapshotApply applied = ApplySnapshot(store, body);
    if (!applied.applied && (store.All() != before || store.Dirty())) std::abort();
    if (applied.applied && (body.size() > kSnapshotMaxBytes || body.back() != '|')) std::abort();
    return 0;
}
