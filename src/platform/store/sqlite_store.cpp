#include "platform/store/sqlite_store.hpp"

#include <sqlite3.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include <pwd.h>
#include <unistd.h>

#include "platform/log.hpp"

namespace vb {
namespace {

namespace fs = std::filesystem;

// "VBND": tells our store apart from any other SQLite file dropped in the folder.
constexpr int32_t kApplicationId = 0x56424E44;
constexpr int kFormatVersion = 1;

// Each value carries its type, and the CHECK ties the type to SQLite's storage class,
// so a value can never come back as another type than it was written with. The value
// column has no declared type, hence no affinity: a float that happens to be whole is
// kept as a REAL, not folded into an integer.
constexpr const char* kTableSql =
    "CREATE TABLE kv (\n"
    "    key TEXT PRIMARY KEY NOT NULL,\n"
    "    type TEXT NOT NULL,\n"
    "    value NOT NULL,\n"
    "    CHECK ((type = 'int' AND typeof(value) = 'integer' AND value BETWEEN -2147483648 AND 2147483647)\n"
    "        OR (type = 'float' AND typeof(value) = 'real')\n"
    "        OR (type = 'text' AND typeof(value) = 'text'))\n"
    ") WITHOUT ROWID";

enum class Outcome { Ok, Damaged, Unavailable };

struct Verdict {
    Outcome outcome = Outcome::Ok;
    std::string problem;
};

// Only what the device can cure by itself (permissions, space, locks, I/O, memory)
// leaves a file alone to be retried; any other error reading a file means the file
// is not a store we can use, and it is set aside. A header of an unsupported format,
// for instance, reports a plain SQLITE_ERROR.
bool IsDamage(int rc) {
    switch (rc & 0xff) {
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_NOMEM:
    case SQLITE_NOLFS:
    case SQLITE_PROTOCOL:
    case SQLITE_INTERRUPT:
        return false;
    default:
        return true;
    }
}

std::string Describe(sqlite3* db, int rc) {
    std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return msg + " (SQLite code " + std::to_string(rc) + ")";
}

Verdict Fail(sqlite3* db, int rc, const std::string& during) {
    return {IsDamage(rc) ? Outcome::Damaged : Outcome::Unavailable, during + ": " + Describe(db, rc)};
}

// Runs one statement, handing each result row to `row`.
int Run(sqlite3* db, const char* sql, const std::function<void(sqlite3_stmt*)>& row = {}) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        if (row) row(st);
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string ColumnText(sqlite3_stmt* st, int col) {
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(st, col))) : std::string();
}

using Rows = std::vector<std::pair<std::string, StoreValue>>;

// Checks that `db` is a sound store of ours and reads every value. A file with nothing
// in it yet becomes a store when `mayCreate`, and reads as empty otherwise.
Verdict Verify(sqlite3* db, bool fullCheck, bool mayCreate, Rows* rows) {
    int32_t appId = 0, version = 0;
    std::vector<std::pair<std::string, std::string>> objects;  // name, sql
    int rc = Run(db, "PRAGMA application_id", [&](sqlite3_stmt* st) { appId = sqlite3_column_int(st, 0); });
    if (rc == SQLITE_OK)
        rc = Run(db, "PRAGMA user_version", [&](sqlite3_stmt* st) { version = sqlite3_column_int(st, 0); });
    if (rc == SQLITE_OK)
        rc = Run(db, "SELECT name, sql FROM sqlite_schema", [&](sqlite3_stmt* st) {
            objects.emplace_back(ColumnText(st, 0), ColumnText(st, 1));
        });
    if (rc != SQLITE_OK) return Fail(db, rc, "reading the layout");

    if (objects.empty() && appId == 0) {
        if (!mayCreate) return {};
        std::string create = std::string("BEGIN IMMEDIATE; ") + kTableSql + "; PRAGMA application_id = " +
                             std::to_string(kApplicationId) + "; PRAGMA user_version = " +
                             std::to_string(kFormatVersion) + "; COMMIT;";
        rc = sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            Verdict v = Fail(db, rc, "creating the store");
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return v;
        }
        return {};
    }
    if (appId != kApplicationId) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(appId));
        return {Outcome::Damaged, std::string("not a store of this game (application id ") + hex + ")"};
    }
    if (version != kFormatVersion)
        return {Outcome::Damaged, "unknown store format version " + std::to_string(version)};
    if (objects.size() != 1 || objects[0].first != "kv" || objects[0].second != kTableSql)
        return {Outcome::Damaged, "unexpected table layout"};

    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(db, "SELECT key, type, value FROM kv", -1, &st, nullptr);
    if (rc != SQLITE_OK) return Fail(db, rc, "reading the values");
    Verdict verdict;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        std::string key = ColumnText(st, 0), type = ColumnText(st, 1);
        int storage = sqlite3_column_type(st, 2);
        StoreValue value;
        if (type == "int" && storage == SQLITE_INTEGER) {
            int64_t v = sqlite3_column_int64(st, 2);
            if (v < INT32_MIN || v > INT32_MAX) storage = -1;
            value = static_cast<int32_t>(v);
        } else if (type == "float" && storage == SQLITE_FLOAT) {
            value = static_cast<float>(sqlite3_column_double(st, 2));
        } else if (type == "text" && storage == SQLITE_TEXT) {
            value = ColumnText(st, 2);
        } else {
            storage = -1;
        }
        if (storage == -1) {
            verdict = {Outcome::Damaged, "the value of \"" + key + "\" does not fit its type \"" + type + "\""};
            break;
        }
        if (rows) rows->emplace_back(std::move(key), std::move(value));
    }
    sqlite3_finalize(st);
    if (verdict.outcome != Outcome::Ok) return verdict;
    if (rc != SQLITE_DONE) return Fail(db, rc, "reading the values");

    // Last, so that a value of the wrong type is reported by its key above.
    if (fullCheck) {
        std::vector<std::string> findings;
        rc = Run(db, "PRAGMA integrity_check(5)", [&](sqlite3_stmt* row) { findings.push_back(ColumnText(row, 0)); });
        if (rc != SQLITE_OK) return Fail(db, rc, "integrity check");
        if (findings.size() != 1 || findings[0] != "ok") {
            std::string joined;
            for (auto& f : findings) joined += (joined.empty() ? "" : "; ") + f;
            return {Outcome::Damaged, "integrity check failed: " + joined};
        }
    }

    return {};
}

bool SameValue(const StoreValue& a, const StoreValue& b) {
    if (a.index() != b.index()) return false;
    if (auto* f = std::get_if<float>(&a)) return std::bit_cast<uint32_t>(*f) == std::bit_cast<uint32_t>(std::get<float>(b));
    return a == b;
}

std::string UtcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// A file name as the path of an SQLite URI: the characters that URIs give a meaning
// to are escaped, so a data folder may be called anything.
std::string UriPath(const std::string& path) {
    std::string out;
    for (unsigned char c : path) {
        if (c == '%' || c == '?' || c == '#' || c < 0x20) {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

const char* const kSidecars[] = {"-wal", "-shm", "-journal"};

// Renames a damaged store and its sidecar files out of the way; returns the new name of
// the store, or empty with `error` set when even that is impossible.
std::string MoveAside(const std::string& path, std::string& error) {
    std::string base = path + ".corrupt-" + UtcStamp();
    std::string aside = base;
    std::error_code ec;
    for (int n = 2; fs::exists(aside, ec); ++n) aside = base + "-" + std::to_string(n);
    if (std::rename(path.c_str(), aside.c_str()) != 0 && errno != ENOENT) {
        error = std::strerror(errno);
        return {};
    }
    for (const char* side : kSidecars) std::rename((path + side).c_str(), (aside + side).c_str());
    return aside;
}

class SqliteStore final : public SettingsStore {
public:
    explicit SqliteStore(std::string dir) : dir_(std::move(dir)), path_(StorePath(dir_)) {
        // Without a file there is nothing to read: it is made at the first commit.
        std::error_code ec;
        if (!fs::exists(path_, ec) && !fs::is_symlink(path_, ec)) return;
        if (!Connect()) LoadReadOnly();
    }

    ~SqliteStore() override {
        Flush();
        Disconnect();
    }

    int32_t GetInt(const std::string& key, int32_t def) override { return Read<int32_t>(key, def); }
    float GetFloat(const std::string& key, float def) override { return Read<float>(key, def); }
    std::string GetString(const std::string& key, const std::string& def) override {
        return Read<std::string>(key, def);
    }
    void SetInt(const std::string& key, int32_t v) override { Put(key, v); }
    void SetFloat(const std::string& key, float v) override {
        // SQLite turns a NaN into NULL, which would make every later commit fail; no
        // value the game keeps is meant to be NaN, so the write is refused instead.
        if (std::isnan(v)) {
            LogOnce(nanLogged_, key, "store: refusing to store NaN under \"" + key + "\"; it keeps its value");
            return;
        }
        Put(key, v);
    }
    void SetString(const std::string& key, const std::string& v) override { Put(key, v); }
    bool HasKey(const std::string& key) override { return values_.count(key) != 0; }
    std::vector<std::pair<std::string, StoreValue>> All() override {
        std::vector<std::pair<std::string, StoreValue>> out;
        out.reserve(values_.size());
        for (auto& [k, e] : values_) out.emplace_back(k, e.value);
        return out;
    }
    bool Flush() override { return pending_.empty() || Commit(); }
    bool Dirty() const override { return !pending_.empty(); }

private:
    struct Entry {
        StoreValue value;
        bool pending = false;
    };
    using Values = std::map<std::string, Entry>;

    template <class T>
    T Read(const std::string& key, T def) {
        auto it = values_.find(key);
        if (it == values_.end()) return def;
        if (auto* v = std::get_if<T>(&it->second.value)) return *v;
        LogOnce(mismatchLogged_, key,
                "store: key \"" + key + "\" read with another type than it was written with; using the default");
        return T{};
    }

    void LogOnce(std::set<std::string>& seen, const std::string& key, const std::string& line) {
        if (seen.insert(key).second) LogLine(line);
    }

    void Put(const std::string& key, StoreValue v) {
        auto [it, inserted] = values_.try_emplace(key);
        if (!inserted && SameValue(it->second.value, v)) return;
        it->second.value = std::move(v);
        MarkPending(it);
    }

    void MarkPending(Values::iterator it) {
        if (it->second.pending) return;
        it->second.pending = true;
        pending_.push_back(it);
    }

    void Merge(Rows& rows) {
        // Values already in memory are the game's view and win; the file only fills in
        // keys the game has not seen (after starting without a readable file).
        for (auto& [k, v] : rows) values_.try_emplace(std::move(k), Entry{std::move(v), false});
    }

    // Ensures an open, verified connection; false when the file cannot be used now.
    bool Connect() {
        if (db_) return true;
        std::error_code ec;
        fs::create_directories(dir_, ec);  // it may have been removed, or become creatable
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        Verdict verdict;
        Rows rows;
        if (rc != SQLITE_OK) {
            verdict = Fail(db, rc, "opening");
        } else {
            // The store holds the cloud account's token: for the player's eyes only
            // (SQLite gives its journal files the same permissions).
            for (const char* suffix : {"", "-wal", "-shm"})
                fs::permissions(path_ + suffix, fs::perms::owner_read | fs::perms::owner_write, ec);
            sqlite3_busy_timeout(db, 2000);
            // Verified before anything is changed, so a file that is not ours is set
            // aside exactly as it was found.
            verdict = Verify(db, !verified_, true, &rows);
            // Checked once per run: a later reconnection (after a failed commit) only
            // needs the cheap layout check.
            if (verdict.outcome == Outcome::Ok) verified_ = true;
            // WAL with synchronous=NORMAL: a commit appends to the log without waiting
            // for the disk, which keeps a per-frame commit in the tens of microseconds.
            // A killed process loses nothing that was committed, and the file is never
            // left half-written; only a power cut can drop the last commits (the file
            // still opens sound). Waiting for the disk on every commit (FULL) costs a
            // device flush per changed frame, too slow for a phone's frame budget.
            if (verdict.outcome == Outcome::Ok) {
                rc = Run(db, "PRAGMA journal_mode=WAL");
                if (rc == SQLITE_OK) rc = Run(db, "PRAGMA synchronous=NORMAL");
                if (rc != SQLITE_OK) verdict = Fail(db, rc, "setting up");
            }
            if (verdict.outcome == Outcome::Ok) {
                rc = sqlite3_prepare_v3(db,
                                        "INSERT INTO kv (key, type, value) VALUES (?1, ?2, ?3) "
                                        "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value",
                                        -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
                if (rc != SQLITE_OK) verdict = Fail(db, rc, "preparing writes");
            }
        }
        if (verdict.outcome == Outcome::Ok) {
            db_ = db;
            Merge(rows);
            return true;
        }
        sqlite3_close_v2(db);
        if (verdict.outcome == Outcome::Damaged) return SetAside(verdict.problem);
        // The library's own words ("disk I/O error") rarely say what is in the way.
        std::string cause = StoreLocationProblem(dir_);
        ReportFailure("cannot open " + path_ + " (" + (cause.empty() ? verdict.problem : cause) + ")");
        return false;
    }

    bool SetAside(const std::string& problem) {
        std::string error;
        std::string aside = MoveAside(path_, error);
        if (aside.empty()) {
            ReportFailure(path_ + " is damaged (" + problem + ") and cannot be moved aside (" + error + ")");
            return false;
        }
        LogLine("store: " + path_ + " is damaged (" + problem + "); moved it to " + aside +
                " and started a fresh store");
        // Whatever is in memory is now the whole of the progress: all of it goes into
        // the fresh file.
        for (auto it = values_.begin(); it != values_.end(); ++it) MarkPending(it);
        verified_ = true;  // the fresh file needs no check
        if (settingAside_) return false;
        settingAside_ = true;
        bool ok = Connect();
        settingAside_ = false;
        return ok;
    }

    // Used when the store cannot be opened for writing at start: the saved progress is
    // still read so that play starts from it, and writes are retried at every flush.
    void LoadReadOnly() {
        std::error_code ec;
        if (!fs::exists(path_, ec)) return;
        std::string uri = "file:" + UriPath(path_) + "?mode=ro";
        auto load = [&](const std::string& name) {
            sqlite3* db = nullptr;
            Rows rows;
            bool ok = sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) ==
                          SQLITE_OK &&
                      Verify(db, true, false, &rows).outcome == Outcome::Ok;
            sqlite3_close_v2(db);
            if (ok) {
                Merge(rows);
                verified_ = true;
            }
            return ok;
        };
        if (load(uri)) return;
        // Without a writable folder SQLite may be unable to set up its shared index;
        // reading the file as it lies is right only when no log holds later commits.
        if (fs::file_size(path_ + "-wal", ec) > 0 && !ec) return;
        load(uri + "&immutable=1");
    }

    bool Commit() {
        if (!Connect()) return false;
        int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (size_t i = 0; rc == SQLITE_OK && i < pending_.size(); ++i) {
            const std::string& key = pending_[i]->first;
            const StoreValue& value = pending_[i]->second.value;
            sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            if (auto* iv = std::get_if<int32_t>(&value)) {
                sqlite3_bind_text(upsert_, 2, "int", 3, SQLITE_STATIC);
                sqlite3_bind_int64(upsert_, 3, *iv);
            } else if (auto* fv = std::get_if<float>(&value)) {
                sqlite3_bind_text(upsert_, 2, "float", 5, SQLITE_STATIC);
                sqlite3_bind_double(upsert_, 3, static_cast<double>(*fv));
            } else {
                const std::string& s = std::get<std::string>(value);
                sqlite3_bind_text(upsert_, 2, "text", 4, SQLITE_STATIC);
                sqlite3_bind_text(upsert_, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
            }
            rc = sqlite3_step(upsert_);
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
            sqlite3_reset(upsert_);
        }
        sqlite3_clear_bindings(upsert_);
        if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            std::string what = Describe(db_, rc);
            if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            // Reconnect on the next flush: a connection that was opened read-only, or
            // one that met a full disk, is best started again once the cause is gone.
            Disconnect();
            ReportFailure("cannot save to " + path_ + " (" + what + ")");
            return false;
        }
        for (auto it : pending_) it->second.pending = false;
        pending_.clear();
        if (failing_) {
            failing_ = false;
            LogLine("store: saving to " + path_ + " works again");
        }
        return true;
    }

    void Disconnect() {
        if (upsert_) sqlite3_finalize(upsert_);
        upsert_ = nullptr;
        if (db_) sqlite3_close_v2(db_);
        db_ = nullptr;
    }

    // One line per spell of trouble, however many flushes fail during it.
    void ReportFailure(const std::string& what) {
        if (failing_) return;
        failing_ = true;
        LogLine("store: " + what + "; progress is kept in memory and saving is retried at every flush");
    }

    std::string dir_;
    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    Values values_;
    std::vector<Values::iterator> pending_;
    std::set<std::string> mismatchLogged_;
    std::set<std::string> nanLogged_;
    bool verified_ = false;
    bool failing_ = false;
    bool settingAside_ = false;
};

}  // namespace

std::string DefaultDataDir() {
    std::string base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) {
            const passwd* pw = getpwuid(getuid());
            home = pw ? pw->pw_dir : "/tmp";
        }
        base = std::string(home) + "/.local/share";
    }
    std::string dir = base + "/veilbrand";
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) LogLine("store: cannot create the data folder " + dir + " (" + ec.message() + ")");
    return dir;
}

std::string StorePath(const std::string& dataDir) { return (fs::path(dataDir) / kStoreFileName).string(); }

std::string StoreLocationProblem(const std::string& dataDir) {
    std::error_code ec;
    // The nearest part of the folder's path that exists must be a folder.
    for (fs::path p = fs::path(dataDir); !p.empty(); p = p.parent_path()) {
        auto st = fs::status(p, ec);
        if (fs::exists(st)) {
            if (!fs::is_directory(st))
                return p.string() + " is a file, not a folder" + (p == fs::path(dataDir) ? "" : " (on the way to " + dataDir + ")");
            break;
        }
        if (p == p.parent_path()) break;
    }
    std::string file = StorePath(dataDir);
    auto st = fs::status(file, ec);
    if (fs::is_directory(st)) return file + " is a folder, not a store file";
    if (fs::exists(st) && !fs::is_regular_file(st)) return file + " is not a regular file";
    return {};
}

std::unique_ptr<SettingsStore> OpenStore(const std::string& dataDir) {
    return std::make_unique<SqliteStore>(dataDir.empty() ? DefaultDataDir() : dataDir);
}

StoreCheck CheckStoreFile(const std::string& path) {
    StoreCheck check;
    std::error_code ec;
    check.exists = fs::exists(path, ec);
    if (!check.exists) {
        check.examined = check.sound = true;
        return check;
    }
    // Opened for writing when allowed, only so that SQLite can finish the recovery of
    // a commit that a killed process left open; nothing of ours is written.
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(db);
        db = nullptr;
        rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    }
    if (rc == SQLITE_OK) sqlite3_busy_timeout(db, 2000);
    Rows rows;
    Verdict v = rc == SQLITE_OK ? Verify(db, true, false, &rows) : Fail(db, rc, "opening");
    sqlite3_close_v2(db);
    check.examined = v.outcome != Outcome::Unavailable;
    check.sound = v.outcome == Outcome::Ok;
    check.problem = v.problem;
    check.keys = static_cast<int>(rows.size());
    return check;
}

}  // namespace vb
