/*
 * Turns one request into one JSON answer over a store that holds a single saved game per account.
 * Api::Handle drives the rest: ParseRoute picks the resource, BearerToken extracts the token, and
 * then, under one mutex, Db::Check compares it with the stored hash before a saved game is read,
 * deleted or written. ParsePutBody and IsSnapshotText refuse a malformed upload before Db::Put
 * opens its transaction. The parsers report a refusal as an empty or false result plus a reason,
 * which Handle turns into a status and an error body.
 */
#include "app/cloud/cloud_api.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sqlite3.h>

#include <algorithm>
#include <nlohmann/json.hpp>

namespace vb::cloud {

using nlohmann::json;

namespace {

// Plain ASCII ranges, so the answer does not depend on the locale as isalnum would.
bool NameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-';
}

// The empty test is needed because all_of holds for an empty range. "." and ".." pass NameChar, so
// they are refused by name.
bool IsName(const std::string& s) {
    return !s.empty() && s.size() <= 32 && std::all_of(s.begin(), s.end(), NameChar) && s != "." && s != "..";
}

// Building the text through json escapes quotes inside `why`, which several reasons contain.
Response Error(int status, const std::string& why) { return {status, json{{"error", why}}.dump()}; }

// Leaves the body out, so the list, a finished write and a 409 stay small; the GET of the save
// adds it itself.
json Meta(const SavedGame& g) {
    return {{"name", kSaveName}, {"revision", g.revision}, {"playedSeconds", g.playedSeconds},
            {"modified", g.modified}, {"description", g.description}};
}

constexpr size_t kSaltBytes = 16, kHashBytes = 32;

// PBKDF2 with HMAC-SHA-256. The same token, salt and rounds give the same 32 bytes, which is how
// Check recognises a token without the token being stored. The result is raw bytes and may contain
// zeros, so it is built with an explicit length and bound as a blob.
std::string Hash(const std::string& token, const std::string& salt, int rounds) {
    unsigned char out[kHashBytes];
    PKCS5_PBKDF2_HMAC(token.data(), static_cast<int>(token.size()), reinterpret_cast<const unsigned char*>(salt.data()),
                      static_cast<int>(salt.size()), rounds, EVP_sha256(), sizeof out, out);
    return std::string(reinterpret_cast<char*>(out), sizeof out);
}

// A statement that finalizes itself.
struct Stmt {
    sqlite3_stmt* s = nullptr;
    // A failed prepare leaves `s` null. Step then returns SQLITE_ERROR, so callers need to test
    // only the result of Step, and finalizing a null statement does nothing.
    Stmt(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
    ~Stmt() { sqlite3_finalize(s); }
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so a temporary such as the result of
    // Hash may be passed. Bind indexes start at 1, column indexes at 0.
    void Text(int i, const std::string& v) { sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT); }
    void Blob(int i, const std::string& v) { sqlite3_bind_blob(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT); }
    void Int(int i, int64_t v) { sqlite3_bind_int64(s, i, v); }
    int Step() { return s ? sqlite3_step(s) : SQLITE_ERROR; }
    // Reads text and blob columns alike, by length, so zero bytes inside a salt or hash survive.
    // The pointer is fetched before the byte count, as SQLite advises. NULL and zero-length blobs
    // give a null pointer, returned as an empty string.
    std::string ColText(int i) {
        auto* p = reinterpret_cast<const char*>(sqlite3_column_blob(s, i));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(s, i))) : std::string();
    }
    int64_t ColInt(int i) { return sqlite3_column_int64(s, i); }
};

}  // namespace

// Splits the path at "/" and matches the parts by count and position. A method is tested only once
// its resource is recognised, so an unknown path is reported as such whatever the method.
std::optional<Route> ParseRoute(const std::string& method, const std::string& path, std::string& error) {
    if (path.size() > 256) {
        error = "the path is too long";
        return std::nullopt;
    }
    std::vector<std::string> parts;
    size_t start = 1;
    if (path.empty() || path[0] != '/') {
        error = "the path must start with /";
        return std::nullopt;
    }
    // "/v1/status" gives "v1" and "status". The <= lets a trailing slash add an empty part:
    // "/v1/status/" gives three parts and so matches no resource.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    auto allow = [&](std::initializer_list<const char*> methods) {
        for (const char* m : methods)
            if (method == m) return true;
        // Handle answers 405 rather than 404 when the error begins with "method", so this wording
        // must keep that first word and no other route error may start with it.
        error = "method " + method.substr(0, 16) + " is not allowed here";
        return false;
    };
    if (parts.size() == 2 && parts[0] == "v1" && parts[1] == "status") {
        if (!allow({"GET"})) return std::nullopt;
        return Route{Route::Status, {}};
    }
    if (parts.size() < 4 || parts[0] != "v1" || parts[1] != "accounts") {
        error = "no such resource";
        return std::nullopt;
    }
    if (!IsName(parts[2])) {
        error = "an account name is 1 to 32 letters, digits, '_', '.' or '-'";
        return std::nullopt;
    }
    // Status is only a placeholder here; each branch below that reaches the return replaces it.
    Route r{Route::Status, parts[2]};
    if (parts.size() == 4 && parts[3] == "signin") {
        if (!allow({"POST"})) return std::nullopt;
        r.kind = Route::SignIn;
    } else if (parts.size() == 4 && parts[3] == "saves") {
        if (!allow({"GET"})) return std::nullopt;
        r.kind = Route::List;
    } else if (parts.size() == 5 && parts[3] == "saves") {
        if (parts[4] != kSaveName) {
            error = "an account holds one saved game, " + std::string(kSaveName);
            return std::nullopt;
        }
        if (!allow({"GET", "PUT", "DELETE"})) return std::nullopt;
        r.kind = Route::Save;
    } else {
        error = "no such resource";
        return std::nullopt;
    }
    return r;
}

std::optional<std::string> BearerToken(const std::string& header, std::string& error) {
    const std::string prefix = "Bearer ";
    // On a header shorter than the prefix, compare looks at what is there and reports a
    // difference, so an empty header is refused here too.
    if (header.compare(0, prefix.size(), prefix) != 0) {
        error = "sign in with \"Authorization: Bearer TOKEN\"";
        return std::nullopt;
    }
    std::string token = header.substr(prefix.size());
    // Bytes from 0x80 up fail whether char is signed (they are negative) or unsigned (they exceed
    // 0x7F).
    bool printable = std::all_of(token.begin(), token.end(), [](char c) { return c > 0x20 && c < 0x7F; });
    if (token.size() < 8 || token.size() > 128 || !printable) {
        error = "a token is 8 to 128 printable characters without spaces";
        return std::nullopt;
    }
    return token;
}

// Checks form only: field count, sign and digits. An empty text skips the loop and is refused by
// the field count.
bool IsSnapshotText(const std::string& text, std::string& why) {
    if (text.size() > 600) {
        why = "the body is longer than 600 bytes";
        return false;
    }
    int fields = 0;
    size_t start = 0;
    // Each round consumes one field and its "|". For "1|-2|" `start` goes 0, 2, 5, and 5 is the
    // size, so the loop ends with two fields. A text without the last "|" fails inside the loop.
    while (start < text.size()) {
        size_t end = text.find('|', start);
        if (end == std::string::npos) {
            why = "the body does not end with \"|\"";
            return false;
        }
        std::string f = text.substr(start, end - start);
        // `digits` is the offset of the first digit, 1 after a minus sign and 0 otherwise. An
        // empty field (0 == 0) and a lone "-" (1 == 1) are both refused, and at most 10 digits may
        // follow the sign.
        size_t digits = f.size() > 0 && f[0] == '-' ? 1 : 0;
        if (f.size() == digits || f.size() - digits > 10 ||
            !std::all_of(f.begin() + static_cast<long>(digits), f.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            why = "field " + std::to_string(fields) + " is not an integer";
            return false;
        }
        ++fields;
        start = end + 1;
    }
    if (fields != 41) {
        why = "the body has " + std::to_string(fields) + " fields; a snapshot has 41";
        return false;
    }
    return true;
}

std::optional<PutBody> ParsePutBody(const std::string& text, std::string& error) {
    // With exceptions turned off, a syntax error comes back as a discarded value, which the next
    // line tests.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "the body is not a JSON object";
        return std::nullopt;
    }
    PutBody p;
    auto integer = [&](const char* key, int64_t& out, int64_t hi) {
        if (!j.contains(key) || !j[key].is_number_integer()) {
            error = std::string("\"") + key + "\" must be a whole number";
            return false;
        }
        // A number too large for int64_t but still held as unsigned converts to a negative value,
        // so the `out < 0` test refuses it: 18446744073709551615 becomes -1. Anything larger is
        // parsed as floating point and already fails the integer test.
        out = j[key].get<int64_t>();
        if (out < 0 || out > hi) {
            error = std::string("\"") + key + "\" is out of range";
            return false;
        }
        return true;
    };
    if (!integer("baseRevision", p.baseRevision, int64_t{1} << 52) ||
        !integer("playedSeconds", p.playedSeconds, int64_t{1} << 40))
        return std::nullopt;
    // The one optional key; when it is absent the description stays empty, and Put then stores
    // that over the earlier one.
    if (j.contains("description")) {
        if (!j["description"].is_string() || j["description"].get<std::string>().size() > 128) {
            error = "\"description\" must be a text of at most 128 bytes";
            return std::nullopt;
        }
        p.description = j["description"].get<std::string>();
    }
    if (!j.contains("body") || !j["body"].is_string()) {
        error = "\"body\" must be the snapshot text";
        return std::nullopt;
    }
    p.body = j["body"].get<std::string>();
    std::string why;
    if (!IsSnapshotText(p.body, why)) {
        error = "\"body\" is not a progress snapshot: " + why;
        return std::nullopt;
    }
    return p;
}

// --- store --------------------------------------------------------------------------

Db::Db(const std::string& path, int hashRounds) : rounds_(std::max(1, hashRounds)) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr) !=
        SQLITE_OK) {
        // The message belongs to the handle, so it is copied before the close. SQLite usually
        // hands out a handle even when opening fails, and it must still be closed.
        error_ = db_ ? sqlite3_errmsg(db_) : "cannot open";
        sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    // Waits up to two seconds for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(db_, 2000);
    if (!Exec("PRAGMA journal_mode=WAL") ||
        !Exec("CREATE TABLE IF NOT EXISTS accounts(name TEXT PRIMARY KEY, salt BLOB NOT NULL, hash BLOB NOT NULL)") ||
        !Exec("CREATE TABLE IF NOT EXISTS saves(account TEXT PRIMARY KEY REFERENCES accounts(name), revision INTEGER NOT "
              "NULL, played INTEGER NOT NULL, modified INTEGER NOT NULL, description TEXT NOT NULL, body TEXT NOT NULL)")) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

Db::~Db() {
    if (db_) sqlite3_close(db_);
}

bool Db::Exec(const char* sql) {
    char* msg = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
    // Copied into error_ before the SQLite buffer is freed.
    error_ = msg ? msg : "SQLite error";
    sqlite3_free(msg);
    return false;
}

// Hashes the given token with the account's own salt and compares the results. The row does not
// record the round count, so a file opened with a different hashRounds no longer matches its
// existing tokens.
Db::Auth Db::Check(const std::string& account, const std::string& token) {
    Stmt q(db_, "SELECT salt, hash FROM accounts WHERE name = ?");
    q.Text(1, account);
    if (q.Step() != SQLITE_ROW) return Auth::Unknown;
    std::string salt = q.ColText(0), hash = q.ColText(1);
    std::string given = Hash(token, salt, rounds_);
    // The sizes are compared first because CRYPTO_memcmp reads given.size() bytes from both sides.
    // It takes the same time wherever the bytes differ.
    return hash.size() == given.size() && CRYPTO_memcmp(hash.data(), given.data(), given.size()) == 0 ? Auth::Right
                                                                                                     : Auth::Wrong;
}

// A plain INSERT, so a name already taken breaks the primary key and returns false, leaving the
// existing salt and hash as they were.
bool Db::CreateAccount(const std::string& account, const std::string& token) {
    std::string salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), static_cast<int>(salt.size())) != 1) return false;
    Stmt q(db_, "INSERT INTO accounts(name, salt, hash) VALUES(?, ?, ?)");
    q.Text(1, account);
    q.Blob(2, salt);
    q.Blob(3, Hash(token, salt, rounds_));
    return q.Step() == SQLITE_DONE;
}

std::optional<SavedGame> Db::Get(const std::string& account) {
    Stmt q(db_, "SELECT revision, played, modified, description, body FROM saves WHERE account = ?");
    q.Text(1, account);
    if (q.Step() != SQLITE_ROW) return std::nullopt;
    return SavedGame{q.ColInt(0), q.ColInt(1), q.ColInt(2), q.ColText(3), q.ColText(4)};
}

bool Db::Put(const std::string& account, const PutBody& put, int64_t now, SavedGame& current) {
    // IMMEDIATE takes the write lock before the revision is read, so no other connection can
    // change the row between the comparison and the write.
    if (!Exec("BEGIN IMMEDIATE")) return false;
    auto existing = Get(account);
    // A missing row counts as revision 0, so a first write must name base 0 and becomes revision
    // 1. With 7 stored, base 7 writes 8; a second writer still naming 7 is refused and gets the
    // metadata of 8.
    int64_t revision = existing ? existing->revision : 0;
    if (revision != put.baseRevision) {
        Exec("ROLLBACK");
        current = existing.value_or(SavedGame{});
        return false;
    }
    Stmt q(db_, "INSERT INTO saves(account, revision, played, modified, description, body) VALUES(?, ?, ?, ?, ?, ?) "
                "ON CONFLICT(account) DO UPDATE SET revision = excluded.revision, played = excluded.played, "
                "modified = excluded.modified, description = excluded.description, body = excluded.body");
    current = SavedGame{revision + 1, put.playedSeconds, now, put.description, put.body};
    q.Text(1, account);
    q.Int(2, current.revision);
    q.Int(3, current.playedSeconds);
    q.Int(4, current.modified);
    q.Text(5, current.description);
    q.Text(6, current.body);
    if (q.Step() != SQLITE_DONE || !Exec("COMMIT")) {
        Exec("ROLLBACK");
        current = existing.value_or(SavedGame{});
        // No stored revision is negative, so -1 tells Handle that the write itself failed (500)
        // and not that the base was out of date (409).
        current.revision = -1;
        return false;
    }
    return true;
}

// Also true when there was no row. The revision goes with the row, so the next write starts again
// from base 0.
bool Db::Delete(const std::string& account) {
    Stmt q(db_, "DELETE FROM saves WHERE account = ?");
    q.Text(1, account);
    return q.Step() == SQLITE_DONE;
}

// --- requests -----------------------------------------------------------------------

Response Api::Handle(const Request& req, int64_t now) {
    std::string error;
    if (req.body.size() > kMaxRequestBytes) return Error(413, "the request is too large");
    auto route = ParseRoute(req.method, req.path, error);
    if (!route) return Error(error.rfind("method", 0) == 0 ? 405 : 404, error);
    if (route->kind == Route::Status) return {200, json{{"service", "veilbrand-cloud"}, {"ok", true}}.dump()};
    auto token = BearerToken(req.authorization, error);
    if (!token) return Error(401, error);
    // Held from the check to the answer, so two first sign-ins for one name cannot both find it
    // unknown, and no other request comes between Check and the action it permits. Parsing the
    // route and token needs no store and stays outside.
    std::lock_guard lock(mutex_);
    Db::Auth auth = db_->Check(route->account, *token);
    if (route->kind == Route::SignIn) {
        if (auth == Db::Auth::Right) return {200, json{{"account", route->account}, {"created", false}}.dump()};
        if (auth == Db::Auth::Wrong) return Error(401, "wrong token for this account");
        if (!db_->CreateAccount(route->account, *token)) return Error(500, "the account could not be made");
        return {201, json{{"account", route->account}, {"created", true}}.dump()};
    }
    // An unknown account and a wrong token get the same answer here; only a sign-in creates
    // accounts.
    if (auth != Db::Auth::Right) return Error(401, "sign in first, with the account's token");
    auto game = db_->Get(route->account);
    if (route->kind == Route::List) {
        json list = json::array();
        if (game) list.push_back(Meta(*game));
        return {200, json{{"saves", list}}.dump()};
    }
    if (req.method == "GET") {
        if (!game) return Error(404, "no saved game yet");
        json j = Meta(*game);
        j["body"] = game->body;
        return {200, j.dump()};
    }
    if (req.method == "DELETE") {
        if (!db_->Delete(route->account)) return Error(500, "the saved game could not be deleted");
        return {200, json{{"deleted", true}}.dump()};
    }
    // Only PUT is left: ParseRoute admits GET, PUT and DELETE for this resource, and the other two
    // have returned.
    auto put = ParsePutBody(req.body, error);
    if (!put) return Error(400, error);
    SavedGame current;
    if (!db_->Put(route->account, *put, now, current)) {
        if (current.revision < 0) return Error(500, "the saved game could not be written");
        json j = Meta(current);
        j["error"] = "the saved game has moved on since revision " + std::to_string(put->baseRevision);
        return {409, j.dump()};
    }
    return {200, Meta(current).dump()};
}

}  // namespace vb::cloud
