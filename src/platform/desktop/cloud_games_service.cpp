/*
 * Keeps saved games on an HTTP server and lets the player pick one on an overlay. Authenticate
 * must succeed first: it stores the settings that Make and SavePath build requests from, and sets
 * signedIn_, without which Open, Commit, List and Delete answer AuthenticationError. Open and
 * Commit remember the last body with its revision, and Read answers from that copy when the
 * revision matches. ShowSelectUI fetches the list and then opens a Picker over it. Answers that
 * need no request are posted to the main loop, so the callback does not run inside the call.
 */
#include "platform/desktop/cloud_games_service.hpp"

#include <ctime>
#include <nlohmann/json.hpp>

#include "platform/log.hpp"

namespace vb {

using nlohmann::json;

namespace {

// What a failed or unexpected reply means for a saved-game request.
SavedGameStatus StatusOf(const HttpReply& r) {
    // Without r.ok there is no HTTP status to judge, only the error text. Searching for "imeout"
    // matches both "Timeout" and "timeout".
    if (!r.ok) return r.error.find("imeout") != std::string::npos || r.error.find("timed out") != std::string::npos
                          ? SavedGameStatus::TimeoutError
                          : SavedGameStatus::NetworkError;
    if (r.status == 401 || r.status == 403) return SavedGameStatus::AuthenticationError;
    if (r.status == 409) return SavedGameStatus::Conflict;
    if (r.status >= 500) return SavedGameStatus::InternalError;
    // What is left, a 404 or an unforeseen 2xx among them, counts as a reply that makes no sense
    // here.
    return SavedGameStatus::BadReply;
}

// The account goes into the request path unescaped, so only characters that need no escaping pass,
// and "." and ".." are refused because they would read as path steps.
bool IsAccountName(const std::string& s) {
    if (s.empty() || s.size() > 32 || s == "." || s == "..") return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-'))
            return false;
    return true;
}

// 3900 seconds give 3900 / 3600 = 1 hour and 3900 / 60 % 60 = 5 minutes, shown as "1 h 05 min".
std::string Played(int64_t seconds) {
    int64_t h = seconds / 3600, m = seconds / 60 % 60;
    return std::to_string(h) + " h " + (m < 10 ? "0" : "") + std::to_string(m) + " min";
}

std::string Day(int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M UTC", &tm);
    return buf;
}

}  // namespace

// Reads one saved game from a server reply; gameBody is null when the reply carries no body or the
// caller does not need it. The result is gathered in a local and copied out after the last check,
// so on false neither meta nor gameBody has changed.
bool ParseSavedGameReply(const std::string& body, SavedGameMetadata& meta, std::string* gameBody) {
    // With exceptions turned off, bad text gives a discarded value, which the next line refuses.
    json j = json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return false;
    auto integer = [&](const char* k, int64_t& out) {
        if (!j.contains(k) || !j[k].is_number_integer()) return false;
        out = j[k].get<int64_t>();
        // An unsigned number beyond int64_t turns negative in the conversion, so this refuses it
        // together with the negative ones.
        return out >= 0;
    };
    SavedGameMetadata m;
    if (!j.contains("name") || !j["name"].is_string()) return false;
    m.name = j["name"].get<std::string>();
    if (!integer("revision", m.revision) || !integer("playedSeconds", m.playedSeconds) || !integer("modified", m.modified))
        return false;
    // The description may be absent, but one of the wrong type spoils the reply. Longer ones are
    // cut to 128 bytes.
    if (j.contains("description")) {
        if (!j["description"].is_string()) return false;
        m.description = j["description"].get<std::string>().substr(0, 128);
    }
    // Revision 0 stands for a game the server does not hold.
    m.exists = m.revision > 0;
    if (gameBody) {
        if (!j.contains("body") || !j["body"].is_string()) return false;
        *gameBody = j["body"].get<std::string>();
    }
    meta = m;
    return true;
}

// --- the picker ---------------------------------------------------------------------

class CloudGamesService::Picker : public ServiceOverlay, public std::enable_shared_from_this<Picker> {
public:
    // Must be owned by a shared_ptr, because DeleteGame calls weak_from_this. The widgets are
    // drawn from confirming_ and games_; button presses change those and set rebuild_, and the
    // next Tick draws the panel anew.
    Picker(CloudGamesService& service, std::string title, std::vector<SavedGameMetadata> games, bool allowCreate,
           bool allowDelete, std::function<void(SelectUIStatus, SavedGameMetadata)> done)
        : service_(&service), title_(std::move(title)), games_(std::move(games)), create_(allowCreate),
          delete_(allowDelete), done_(std::move(done)) {}
    std::string name() const override { return "SavePickerOverlay"; }
    // While a delete is asked about, backing out keeps the saved game.
    std::string backButton() const override { return confirming_ ? "SaveDeleteNo" : "SaveCancel"; }

    void Build(Widget& panel) override {
        using namespace overlay;
        Widget& box = Panel(panel, "SavePickerBox", {0, 0}, {760, 460}, {0.93f, 0.93f, 0.96f, 1});
        Label(box, "SavePickerTitle", title_, {0, -180}, {700, 50}, 32, {0.1f, 0.1f, 0.15f, 1});
        if (confirming_) {
            // The cloud copy cannot be had back: one press on Delete only asks.
            Label(box, "SaveDeleteQuestion", "Delete this saved game from the cloud?\nWhat is on this device stays.",
                  {0, -40}, {700, 90}, 24, {0.15f, 0.15f, 0.2f, 1});
            Button(box, "SaveDeleteYes", "Delete", {-130, 170}, {220, 60}, {0.9f, 0.55f, 0.5f, 1}, [this] {
                // rebuild_ is not set here: the question stays on the panel until the server's
                // answer arrives.
                confirming_ = false;
                DeleteGame();
            });
            Button(box, "SaveDeleteNo", "Keep", {130, 170}, {220, 60}, {0.75f, 0.75f, 0.8f, 1}, [this] {
                confirming_ = false;
                rebuild_ = true;
            });
            return;
        }
        float y = -100;
        int i = 0;
        for (auto& g : games_) {
            ++i;
            std::string row = g.name + "  -  revision " + std::to_string(g.revision) + ", played " +
                              Played(g.playedSeconds) + "\n" + Day(g.modified);
            // The game is captured by value, so the press does not depend on games_ staying as it
            // was when the row was built.
            Widget& b = Button(box, "SaveEntry" + std::to_string(i), row, {-60, y}, {560, 84}, {0.8f, 0.84f, 0.95f, 1},
                               [this, g] { End(SelectUIStatus::SavedGameSelected, g); });
            b.fontSize = 20;
            if (delete_) {
                Button(box, "SaveDelete" + std::to_string(i), "Delete", {290, y}, {120, 84}, {0.9f, 0.55f, 0.5f, 1}, [this] {
                    confirming_ = true;
                    rebuild_ = true;
                });
            }
            // Rows are 84 high and 100 apart, which leaves a gap of 16.
            y += 100;
        }
        if (games_.empty()) Label(box, "SavePickerEmpty", "No saved game in the cloud yet.", {0, -60}, {700, 40}, 22,
                                  {0.3f, 0.3f, 0.38f, 1});
        if (create_ && games_.empty())
            Button(box, "SaveNew", "New saved game", {-150, 170}, {300, 60}, {0.25f, 0.45f, 0.9f, 1}, [this] {
                // Only the name is filled in; it is the same name that Delete puts in its request.
                SavedGameMetadata fresh;
                fresh.name = "Veilbrand_Save";
                End(SelectUIStatus::SavedGameSelected, fresh);
            });
        // Beside "New saved game", which spans x from -300 to 0, Cancel moves to 150 and spans 50
        // to 250; alone it sits in the middle.
        Button(box, "SaveCancel", "Cancel", {create_ && games_.empty() ? 150.f : 0.f, 170}, {200, 60},
               {0.75f, 0.75f, 0.8f, 1}, [this] { End(SelectUIStatus::UserClosedUI, {}); });
    }

private:
    CloudGamesService* service_;
    std::string title_;
    std::vector<SavedGameMetadata> games_;
    bool create_, delete_;
    bool confirming_ = false;
    std::function<void(SelectUIStatus, SavedGameMetadata)> done_;

    // Ends the overlay at most once. A late delete reply after Cancel finds finished() true and
    // stops, which matters because done_ has been moved away by then. The callback is posted, so
    // it runs from the loop and not inside a button press.
    void End(SelectUIStatus status, SavedGameMetadata game) {
        if (finished()) return;
        Finish();
        service_->loop_->Post([done = std::move(done_), status, game] {
            if (done) done(status, game);
        });
    }
    void DeleteGame() {
        // The list shows what the server holds once it has answered.
        service_->Delete([weak = weak_from_this()](SavedGameStatus s) {
            auto self = weak.lock();
            if (!self) return;
            if (s == SavedGameStatus::Success) self->games_.clear();
            else self->End(SelectUIStatus::InternalError, {});
            self->rebuild_ = true;
        });
    }

public:
    bool rebuild_ = false;
    void Tick(float, Widget& panel) override {
        if (!rebuild_) return;
        rebuild_ = false;
        // Clearing the children destroys the old buttons, so it is done here and not in a press,
        // where the callback still running could belong to one of them.
        panel.children.clear();
        Build(panel);
    }
};

// --- requests -----------------------------------------------------------------------

CloudGamesService::CloudGamesService(HttpClient& http, MainLoopQueue& loop, std::function<CloudSettings()> settings,
                                     OverlayScreens* screens)
    : http_(&http), loop_(&loop), settings_(std::move(settings)), screens_(screens) {}

// Builds a request from current_, so Authenticate has to fill that in before the first call. The
// same time and size limits go on every request, whether for one game or the whole list.
HttpRequest CloudGamesService::Make(const std::string& method, const std::string& path, std::string body) const {
    HttpRequest r;
    r.method = method;
    r.url = current_.url + path;
    r.headers = {{"Authorization", "Bearer " + current_.token}, {"Accept", "application/json"}};
    // A POST or PUT without a body, such as the sign-in, sends "{}" so that the declared JSON
    // content type holds true. GET and DELETE without a body get no content type.
    if (!body.empty() || method == "POST" || method == "PUT") {
        if (body.empty()) body = "{}";
        r.headers.push_back({"Content-Type", "application/json"});
    }
    r.body = std::move(body);
    r.connectTimeoutSeconds = connectTimeout;
    r.totalTimeoutSeconds = totalTimeout;
    r.maxReplyBytes = 16 * 1024;
    return r;
}

// Account "player1" and name "Veilbrand_Save" give "/v1/accounts/player1/saves/Veilbrand_Save".
std::string CloudGamesService::SavePath(const std::string& name) const {
    return "/v1/accounts/" + current_.account + "/saves/" + name;
}

void CloudGamesService::Authenticate(std::function<void(SignInStatus)> done) {
    // Asked anew on each sign-in, so changed settings count from the next call. Trailing slashes
    // are dropped below because the paths that Make appends begin with one.
    CloudSettings s = settings_ ? settings_() : CloudSettings{};
    while (!s.url.empty() && s.url.back() == '/') s.url.pop_back();
    bool schemeOk = s.url.rfind("http://", 0) == 0 || s.url.rfind("https://", 0) == 0;
    if (s.url.empty() || s.account.empty() || s.token.empty() || !schemeOk || !IsAccountName(s.account)) {
        signedIn_ = false;
        // An empty url is simply a cloud that is not set up and logs nothing; only a value that is
        // present but unusable gets a line.
        if (!s.url.empty() && !schemeOk) LogLine("cloud: \"cloudUrl\" must be an http or https address");
        else if (!s.account.empty() && !IsAccountName(s.account))
            LogLine("cloud: \"cloudAccount\" must be 1 to 32 letters, digits, '_', '.' or '-'");
        loop_->Post([done = std::move(done)] { done(SignInStatus::NotConfigured); });
        return;
    }
    // Set before Make, which reads the url and token from it.
    current_ = s;
    // The remembered body may belong to another account. -1 matches no parsed revision, as
    // ParseSavedGameReply refuses negative numbers.
    cachedRevision_ = -1;
    http_->Send(Make("POST", "/v1/accounts/" + s.account + "/signin"), [this, done = std::move(done)](const HttpReply& r) {
        SignInStatus status = SignInStatus::ServerError;
        if (!r.ok) status = SignInStatus::NetworkError;
        else if (r.status == 401 || r.status == 403) status = SignInStatus::InvalidCredentials;
        else if (r.status == 200 || r.status == 201) {
            json j = json::parse(r.body, nullptr, false);
            // A 200 alone is not a sign-in: the reply must name the same account, otherwise the
            // status stays ServerError.
            if (j.is_object() && j.value("account", std::string()) == current_.account) status = SignInStatus::Success;
        }
        signedIn_ = status == SignInStatus::Success;
        done(status);
    });
}

void CloudGamesService::Open(const std::string& name, std::function<void(SavedGameStatus, SavedGameMetadata)> done) {
    if (!signedIn_) {
        loop_->Post([done = std::move(done), name] { done(SavedGameStatus::AuthenticationError, SavedGameMetadata{.name = name}); });
        return;
    }
    http_->Send(Make("GET", SavePath(name)), [this, name, done = std::move(done)](const HttpReply& r) {
        SavedGameMetadata meta{.name = name};
        // A 404 is the normal answer before the first commit, so it is a success whose metadata
        // carries just the name.
        if (r.ok && r.status == 404) {
            done(SavedGameStatus::Success, meta);
            return;
        }
        std::string body;
        if (r.Success()) {
            // A reply about another game is refused, and the remembered copy is replaced only
            // after both checks.
            if (ParseSavedGameReply(r.body, meta, &body) && meta.name == name) {
                cachedRevision_ = meta.revision;
                cachedBody_ = body;
                done(SavedGameStatus::Success, meta);
            } else {
                // Built afresh because meta may already hold the other game's data.
                done(SavedGameStatus::BadReply, SavedGameMetadata{.name = name});
            }
            return;
        }
        done(StatusOf(r), meta);
    });
}

// Gives the body of exactly the revision in game, or nothing for a game that does not exist. It
// makes no sign-in check of its own; a body that is not remembered is fetched through Open, which
// does.
void CloudGamesService::Read(const SavedGameMetadata& game,
                             std::function<void(SavedGameStatus, std::optional<std::string>)> done) {
    if (!game.exists) {
        loop_->Post([done = std::move(done)] { done(SavedGameStatus::Success, std::nullopt); });
        return;
    }
    if (game.revision == cachedRevision_) {
        // The body is copied into the task, since another reply may replace cachedBody_ before the
        // loop runs it.
        loop_->Post([done = std::move(done), body = cachedBody_] { done(SavedGameStatus::Success, body); });
        return;
    }
    Open(game.name, [this, done = std::move(done), want = game.revision](SavedGameStatus s, SavedGameMetadata m) {
        if (s != SavedGameStatus::Success) return done(s, std::nullopt);
        if (!m.exists) return done(SavedGameStatus::Success, std::nullopt);
        // If the caller saw revision 5 and the server now holds 6, the new body is not passed off
        // as the old one.
        if (m.revision != want) return done(SavedGameStatus::Conflict, std::nullopt);
        // Open stored this body just before calling back, so it belongs to m.
        done(SavedGameStatus::Success, cachedBody_);
    });
}

// Sends the game with the revision it was based on, so the server can answer 409 when it holds a
// different one. The strings must be valid UTF-8, because dump throws on anything else.
void CloudGamesService::Commit(const SavedGameMetadata& game, const SavedGameUpdate& update, const std::string& bytes,
                               std::function<void(SavedGameStatus, SavedGameMetadata)> done) {
    if (!signedIn_) {
        loop_->Post([done = std::move(done), game] { done(SavedGameStatus::AuthenticationError, game); });
        return;
    }
    // 0 tells the server that the caller knows of no earlier revision.
    json body = {{"baseRevision", game.exists ? game.revision : 0},
                 {"playedSeconds", std::max<int64_t>(0, update.playedSeconds)},
                 {"description", update.description},
                 {"body", bytes}};
    std::string name = game.name;
    http_->Send(Make("PUT", SavePath(name), body.dump()), [this, name, bytes, done = std::move(done)](const HttpReply& r) {
        SavedGameMetadata meta{.name = name};
        // A 409 is parsed like a success because its body describes the game the server holds; the
        // caller gets that metadata with Conflict.
        if (r.Success() || (r.ok && r.status == 409)) {
            if (!ParseSavedGameReply(r.body, meta, nullptr) || meta.name != name) {
                done(SavedGameStatus::BadReply, SavedGameMetadata{.name = name});
                return;
            }
            if (r.status == 409) {
                done(SavedGameStatus::Conflict, meta);
                return;
            }
            // The bytes just sent are the body of the new revision, so a Read that follows needs
            // no request.
            cachedRevision_ = meta.revision;
            cachedBody_ = bytes;
            done(SavedGameStatus::Success, meta);
            return;
        }
        done(StatusOf(r), meta);
    });
}

void CloudGamesService::List(std::function<void(SavedGameStatus, std::vector<SavedGameMetadata>)> done) {
    if (!signedIn_) {
        loop_->Post([done = std::move(done)] { done(SavedGameStatus::AuthenticationError, {}); });
        return;
    }
    http_->Send(Make("GET", "/v1/accounts/" + current_.account + "/saves"), [done = std::move(done)](const HttpReply& r) {
        if (!r.Success()) return done(StatusOf(r), {});
        json j = json::parse(r.body, nullptr, false);
        if (!j.is_object() || !j.contains("saves") || !j["saves"].is_array()) return done(SavedGameStatus::BadReply, {});
        std::vector<SavedGameMetadata> games;
        for (auto& e : j["saves"]) {
            SavedGameMetadata m;
            // Each entry is turned back into text to pass the same checks as a single reply. One
            // bad entry fails the whole list, so no partial list is shown.
            if (!ParseSavedGameReply(e.dump(), m, nullptr)) return done(SavedGameStatus::BadReply, {});
            games.push_back(m);
        }
        done(SavedGameStatus::Success, games);
    });
}

void CloudGamesService::Delete(std::function<void(SavedGameStatus)> done) {
    if (!signedIn_) {
        loop_->Post([done = std::move(done)] { done(SavedGameStatus::AuthenticationError); });
        return;
    }
    http_->Send(Make("DELETE", SavePath("Veilbrand_Save")), [this, done = std::move(done)](const HttpReply& r) {
        // Forgets the remembered copy, so a Read with old metadata cannot bring the deleted body
        // back from memory.
        if (r.Success()) cachedRevision_ = -1;
        done(r.Success() ? SavedGameStatus::Success : StatusOf(r));
    });
}

void CloudGamesService::ShowSelectUI(const std::string& title, int maxEntries, bool allowCreate, bool allowDelete,
                                     std::function<void(SelectUIStatus, SavedGameMetadata)> done) {
    if (!screens_) {
        loop_->Post([done = std::move(done)] { done(SelectUIStatus::InternalError, {}); });
        return;
    }
    List([this, title, maxEntries, allowCreate, allowDelete, done = std::move(done)](SavedGameStatus s,
                                                                                     std::vector<SavedGameMetadata> games) {
        if (s != SavedGameStatus::Success) {
            // Sign-in and timeout failures keep their meaning; the others, a lost network
            // included, become InternalError.
            SelectUIStatus u = s == SavedGameStatus::AuthenticationError ? SelectUIStatus::AuthenticationError
                               : s == SavedGameStatus::TimeoutError      ? SelectUIStatus::TimeoutError
                                                                         : SelectUIStatus::InternalError;
            done(u, {});
            return;
        }
        // Keeps the first maxEntries in the server's order; a negative limit counts as 0.
        if (static_cast<int>(games.size()) > maxEntries) games.resize(static_cast<size_t>(std::max(0, maxEntries)));
        screens_->Open(std::make_shared<Picker>(*this, title, std::move(games), allowCreate, allowDelete, done));
    });
}

}  // namespace vb
