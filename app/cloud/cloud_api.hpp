#pragma once
// veilbrand-cloud's whole behaviour, without the network: the requests it understands,
// the checks on each, and what it stores. main.cpp only carries requests to Api::Handle.
//
// One saved game per account, "Veilbrand_Save", with a revision that grows by one at
// every accepted write and the time played the write carried. Requests (JSON bodies):
//
//   POST   /v1/accounts/NAME/signin          first use creates the account with the token
//   GET    /v1/accounts/NAME/saves           the account's saved games (metadata only)
//   GET    /v1/accounts/NAME/saves/SAVE      metadata and body; 404 when never written
//   PUT    /v1/accounts/NAME/saves/SAVE      {"baseRevision","playedSeconds","description","body"}:
//                                            written only over the revision it names, else 409
//                                            with the current metadata
//   DELETE /v1/accounts/NAME/saves/SAVE
//   GET    /v1/status
//
// Every account request carries "Authorization: Bearer TOKEN". Tokens are kept only as
// salted, stretched hashes. Names are 1 to 32 of A-Z a-z 0-9 _ . -; tokens 8 to 128
// printable characters; a body is a progress snapshot (41 integer fields, each followed
// by "|", at most 600 bytes). Anything else is refused with its reason, changing nothing.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace vb::cloud {

inline constexpr const char* kSaveName = "Veilbrand_Save";
inline constexpr size_t kMaxRequestBytes = 4096;

struct Request {
    std::string method;
    std::string path;
    std::string authorization;  // the header's value
    std::string body;
};

struct Response {
    int status = 200;
    std::string body;  // JSON
};

// Where a request goes. A bad path, name or method is an error with its reason.
struct Route {
    enum Kind { Status, SignIn, List, Save } kind = Status;
    std::string account;
};
std::optional<Route> ParseRoute(const std::string& method, const std::string& path, std::string& error);

// "Bearer TOKEN" -> TOKEN when the token is acceptable.
std::optional<std::string> BearerToken(const std::string& header, std::string& error);

struct PutBody {
    int64_t baseRevision = 0;
    int64_t playedSeconds = 0;
    std::string description;
    std::string body;
};
std::optional<PutBody> ParsePutBody(const std::string& json, std::string& error);

// A progress snapshot's shape: 41 fields of an optional "-" and digits, each followed
// by "|", nothing else, at most 600 bytes.
bool IsSnapshotText(const std::string& text, std::string& why);

struct SavedGame {
    int64_t revision = 0;
    int64_t playedSeconds = 0;
    int64_t modified = 0;
    std::string description;
    std::string body;
};

// The server's store: one SQLite file.
class Db {
public:
    // `hashRounds`: the stretching of each token's hash (fewer only for fuzzing).
    explicit Db(const std::string& path, int hashRounds = 20000);
    ~Db();
    Db(const Db&) = delete;
    bool ok() const { return db_ != nullptr; }
    const std::string& error() const { return error_; }

    enum class Auth { Unknown, Wrong, Right };
    Auth Check(const std::string& account, const std::string& token);
    bool CreateAccount(const std::string& account, const std::string& token);
    std::optional<SavedGame> Get(const std::string& account);
    // Writes over `baseRevision`; false (and the current game in `current`) when the
    // stored revision is another.
    bool Put(const std::string& account, const PutBody& put, int64_t now, SavedGame& current);
    bool Delete(const std::string& account);

private:
    sqlite3* db_ = nullptr;
    int rounds_;
    std::string error_;
    bool Exec(const char* sql);
};

class Api {
public:
    explicit Api(Db& db) : db_(&db) {}
    Response Handle(const Request& request, int64_t now);

private:
    Db* db_;
    std::mutex mutex_;  // the server answers on several threads; the store is one
};

}  // namespace vb::cloud
