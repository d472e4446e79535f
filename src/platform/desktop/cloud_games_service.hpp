#pragma once
// The games service on the desktop: sign-in and the cloud saved game on a
// veilbrand-cloud server, over the platform's HTTP client. The server's address, the
// account and its token are settings the game reads from the store at every sign-in;
// the token travels only in the Authorization header and is never logged.
//
// Every answer comes from the HTTP client's Poll, on the main loop. A server that is
// down, slow (the client's time-outs) or answers garbage ends the request as an error
// status; nothing is ever assumed about what the server holds.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/http.hpp"
#include "platform/overlay.hpp"
#include "platform/services.hpp"

namespace vb {

struct CloudSettings {
    std::string url;  // "http://127.0.0.1:8090", no trailing path
    std::string account;
    std::string token;
};

class CloudGamesService : public GamesService {
public:
    CloudGamesService(HttpClient& http, MainLoopQueue& loop, std::function<CloudSettings()> settings,
                      OverlayScreens* screens = nullptr);
    void Authenticate(std::function<void(SignInStatus)> done) override;
    bool Authenticated() const override { return signedIn_; }
    std::string UserName() const override { return signedIn_ ? current_.account : std::string(); }
    void Open(const std::string& name, std::function<void(SavedGameStatus, SavedGameMetadata)> done) override;
    void Read(const SavedGameMetadata& game, std::function<void(SavedGameStatus, std::optional<std::string>)> done) override;
    void Commit(const SavedGameMetadata& game, const SavedGameUpdate& update, const std::string& bytes,
                std::function<void(SavedGameStatus, SavedGameMetadata)> done) override;
    void ShowSelectUI(const std::string& title, int maxEntries, bool allowCreate, bool allowDelete,
                      std::function<void(SelectUIStatus, SavedGameMetadata)> done) override;
    // The saved games of the account (the picker's list).
    void List(std::function<void(SavedGameStatus, std::vector<SavedGameMetadata>)> done);
    void Delete(std::function<void(SavedGameStatus)> done);
    // The buttons of the saved-game list (input scripts may press them).
    static std::set<std::string> ButtonNames() {
        return {"SaveEntry1", "SaveEntry2",  "SaveEntry3",    "SaveDelete1",  "SaveDelete2",
                "SaveDelete3", "SaveDeleteYes", "SaveDeleteNo", "SaveNew", "SaveCancel"};
    }

    // Limits of each request (tests shorten them).
    double connectTimeout = 3, totalTimeout = 8;

private:
    class Picker;
    HttpClient* http_;
    MainLoopQueue* loop_;
    std::function<CloudSettings()> settings_;
    OverlayScreens* screens_;
    CloudSettings current_;
    bool signedIn_ = false;
    // The body that came with the last metadata read, by revision, so a read after an
    // open needs no second request.
    int64_t cachedRevision_ = -1;
    std::string cachedBody_;
    HttpRequest Make(const std::string& method, const std::string& path, std::string body = {}) const;
    std::string SavePath(const std::string& name) const;
};

// The metadata a server reply carries; false when the reply is not such an object.
bool ParseSavedGameReply(const std::string& body, SavedGameMetadata& meta, std::string* gameBody);

}  // namespace vb
