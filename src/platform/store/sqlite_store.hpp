#pragma once
// The persistent store on disk: one SQLite file in the player's data folder.
//
// Every value is held in memory from the moment the store opens, so reads never touch
// the disk; a flush writes only the keys changed since the last one, all of them in one
// transaction. The runtime flushes at scene changes, when the app is sent to the
// background or quits, and at the end of every frame in which something changed; a
// frame without changes costs a check of one counter.
//
// Failures never stop play: a damaged file is moved aside and a fresh store started,
// and a folder that cannot be written keeps the values in memory and is retried at
// every flush. Each is reported with one log line.
#include <memory>
#include <string>

#include "platform/store.hpp"

namespace vb {

inline constexpr const char* kStoreFileName = "veilbrand.db";

// The platform's folder for the player's data: $XDG_DATA_HOME/veilbrand, else
// ~/.local/share/veilbrand. Created when missing (a failure is logged; opening the
// store in it then reports its own error).
std::string DefaultDataDir();

// The store file inside a data folder.
std::string StorePath(const std::string& dataDir);

// What keeps a data folder from holding a store, as far as can be told without
// writing: "" when nothing does; else the cause, naming the path ("/x is a file, not a
// folder", "/x/veilbrand.db is a folder, not a store file").
std::string StoreLocationProblem(const std::string& dataDir);

// Opens (or creates) the store of a data folder; an empty folder name means
// DefaultDataDir(). Never fails: see the header comment for what happens instead. A
// store that does not exist yet is created (with its folder) at the first write, so a
// run that writes nothing leaves no trace.
std::unique_ptr<SettingsStore> OpenStore(const std::string& dataDir);

// An examination of a store file, for `veilbrand save check`: nothing is written,
// repaired or moved (SQLite may finish rolling back a commit a killed process left).
struct StoreCheck {
    bool exists = false;    // a missing file is sound: it is what a fresh install has
    bool examined = false;  // false: the file could not be read at all (see problem)
    bool sound = false;
    std::string problem;  // what is wrong, when not sound
    int keys = 0;         // number of stored values, when sound
};
StoreCheck CheckStoreFile(const std::string& path);

}  // namespace vb
