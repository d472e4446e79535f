#pragma once
// Outside services the game only talks to through these interfaces: analytics, a
// social network it only starts, rewarded videos, the games service with sign-in and
// the cloud saved game, the in-app review, opening an address with the system,
// network reachability and HTTP (http.hpp).
//
// Every answer comes later, through a callback run on the main loop: a service posts
// to `Services::mainLoop`, which the runtime drains at the start of each frame (see
// runtime.hpp). The defaults below are quiet stand-ins (no video, nobody signed in, a
// review that is never shown); the executable installs the desktop services
// (src/platform/desktop/), and tests install doubles that fail, answer late or twice.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/http.hpp"
#include "platform/main_loop.hpp"

namespace vb {

// --- analytics ------------------------------------------------------------------

// The start-up check of the analytics service; the first value means available.
enum class AnalyticsStatus { Available, UnavailableDisabled, UnavailableInvalid, UnavailableMissing, UnavailableOther };
const char* AnalyticsStatusName(AnalyticsStatus s);

class Analytics {
public:
    virtual ~Analytics() = default;
    // One event with one named text parameter.
    virtual void LogEvent(const std::string& name, const std::string& parameter, const std::string& value) = 0;
    // Checks that the service can record; answers on the main loop. Events may be
    // logged before the answer (they are kept or dropped as the service sees fit).
    virtual void CheckAndFixDependencies(MainLoopQueue& loop, std::function<void(AnalyticsStatus)> done) {
        loop.Post([done = std::move(done)] { done(AnalyticsStatus::Available); });
    }
};

// Keeps every event (the tests' view of what was logged).
class RecordingAnalytics : public Analytics {
public:
    struct Event {
        std::string name, parameter, value;
        bool operator==(const Event&) const = default;
    };
    void LogEvent(const std::string& name, const std::string& parameter, const std::string& value) override {
        events.push_back({name, parameter, value});
    }
    int Count(const std::string& name) const {
        int n = 0;
        for (auto& e : events)
            if (e.name == name) ++n;
        return n;
    }
    std::vector<Event> events;
};

// --- social network (only started by the game) ----------------------------------

class SocialService {
public:
    virtual ~SocialService() = default;
    virtual bool IsInitialized() const = 0;
    // `initialized` answers once with whether the service came up; `gameShown` runs
    // with false while the service's own screens hide the game and true when the
    // game shows again. Both on the main loop.
    virtual void Init(std::function<void(bool initialized)> initialized, std::function<void(bool gameShown)> gameShown) = 0;
    virtual void ActivateApp() = 0;
};

// Comes up at once and never covers the game.
class QuietSocial : public SocialService {
public:
    explicit QuietSocial(MainLoopQueue& loop) : loop_(&loop) {}
    bool IsInitialized() const override { return initialized_; }
    void Init(std::function<void(bool)> initialized, std::function<void(bool)>) override;
    void ActivateApp() override { ++activations; }
    int activations = 0;

private:
    MainLoopQueue* loop_;
    bool initialized_ = false;
};

// --- rewarded videos ------------------------------------------------------------

enum class AdEventKind { Opened, Closed, Available, Unavailable, ShowFailed, Rewarded, Clicked };
// The service's name of each event ("RewardedVideoOnAdRewardedEvent", ...).
const char* AdEventName(AdEventKind k);

struct AdEvent {
    AdEventKind kind = AdEventKind::Opened;
    std::string placement;  // empty for availability changes
    uint64_t video = 0;     // the video the event belongs to (0: none)
    std::string reason;     // why a show failed
};

class RewardedAds {
public:
    virtual ~RewardedAds() = default;
    virtual bool IsAvailable(const std::string& placement) = 0;
    // Shows a video of the placement; `onRewarded` runs on the main loop only when
    // the video was watched to its end, and at most once. The placement's screen
    // grants its reward there; the listeners below hear the event just before.
    virtual void Show(const std::string& placement, std::function<void()> onRewarded) = 0;

    // Every event of every video, on the main loop: the game's one ads handler and
    // tests listen. Returns an id for Unsubscribe.
    using Listener = std::function<void(const AdEvent&)>;
    int Subscribe(Listener listener);
    void Unsubscribe(int id);
    // Stops the listener `id` when called, and does nothing once this service is gone:
    // a listener that may outlive the service keeps this rather than the service.
    std::function<void()> StopListening(int id) const;

protected:
    void Announce(const AdEvent& event);

private:
    using Listeners = std::vector<std::pair<int, Listener>>;
    std::shared_ptr<Listeners> listeners_ = std::make_shared<Listeners>();
    int nextListener_ = 1;
};

// What every real service and the desktop stand-in share. Each Show is one video with
// its own number. The service reports what happened to it, from any thread and in
// any order; the reports reach the main loop in order, and however often a video is
// reported rewarded, its reward is paid once. A video closed early, or one that failed
// to show, pays nothing.
class RewardedVideoService : public RewardedAds {
public:
    explicit RewardedVideoService(MainLoopQueue& loop) : loop_(&loop) {}
    void Show(const std::string& placement, std::function<void()> onRewarded) final;
    int rewardsPaid() const { return paid_; }

protected:
    // Starts the video; false when it cannot show (reported as a failed show).
    virtual bool StartVideo(uint64_t video, const std::string& placement, std::string& whyNot) = 0;
    virtual bool Playing() const = 0;
    void ReportOpened(uint64_t video) { Report(AdEventKind::Opened, video); }
    void ReportRewarded(uint64_t video) { Report(AdEventKind::Rewarded, video); }
    void ReportClosed(uint64_t video) { Report(AdEventKind::Closed, video); }
    void ReportClicked(uint64_t video) { Report(AdEventKind::Clicked, video); }
    void ReportFailed(uint64_t video, std::string reason) { Report(AdEventKind::ShowFailed, video, std::move(reason)); }
    void ReportAvailability(bool available);
    MainLoopQueue& loop() { return *loop_; }

private:
    struct Video {
        std::string placement;
        std::function<void()> reward;
        bool paid = false;
    };
    void Report(AdEventKind kind, uint64_t video, std::string reason = {});
    MainLoopQueue* loop_;
    // Kept after the close: some services report the reward after it.
    std::vector<std::pair<uint64_t, Video>> videos_;
    uint64_t next_ = 0;
    int paid_ = 0;
};

// What every placement does when its screen offers a video: show it when one is
// available, else write the log line "Rewarded video is not available" and do nothing.
// True when the video was asked for.
bool ShowRewardedVideo(RewardedAds* ads, const std::string& placement, std::function<void()> onRewarded);

// No video is ever available.
class NoRewardedAds : public RewardedAds {
public:
    bool IsAvailable(const std::string&) override { return false; }
    void Show(const std::string&, std::function<void()>) override {}
};

// --- in-app review --------------------------------------------------------------

struct ReviewTicket {
    uint64_t id = 0;
};

class ReviewService {
public:
    virtual ~ReviewService() = default;
    // Asks for a review flow: answers on the main loop with a ticket, or with the
    // name of the error code.
    virtual void RequestReviewFlow(std::function<void(std::optional<ReviewTicket>, const std::string& error)> done) = 0;
    // Launches the flow of a ticket: answers with "" when it ran (whether the player
    // rated is never told), else with the error code's name.
    virtual void LaunchReviewFlow(ReviewTicket ticket, std::function<void(const std::string& error)> done) = 0;
};

// There is no review service: every request answers an error.
class NoReview : public ReviewService {
public:
    explicit NoReview(MainLoopQueue& loop) : loop_(&loop) {}
    void RequestReviewFlow(std::function<void(std::optional<ReviewTicket>, const std::string&)> done) override;
    void LaunchReviewFlow(ReviewTicket, std::function<void(const std::string&)> done) override;
    int requests = 0;

private:
    MainLoopQueue* loop_;
};

// --- opening an address with the system -----------------------------------------

// An address that may be handed to the system: https, a host, only printable ASCII
// without spaces, at most 2000 characters.
bool IsHttpsAddress(const std::string& address);

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Hands the address to the system (the browser); false when it could not.
    virtual bool Open(const std::string& url) = 0;
};

// Opens nothing: keeps what it was asked to open (headless runs, tests).
class RecordingUrls : public UrlOpener {
public:
    bool Open(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
    std::vector<std::string> opened;
};

// --- network --------------------------------------------------------------------

class Network {
public:
    virtual ~Network() = default;
    virtual bool Reachable() = 0;
};

class FixedNetwork : public Network {
public:
    explicit FixedNetwork(bool up = true) : up(up) {}
    bool Reachable() override { return up; }
    bool up;
};

// --- the games service: sign-in and the cloud saved game -------------------------

// The service's statuses; the game tests for success and otherwise logs the name.
enum class SignInStatus { Success, NotConfigured, InvalidCredentials, NetworkError, ServerError, Canceled };
enum class SavedGameStatus { Success, Conflict, AuthenticationError, NetworkError, TimeoutError, BadReply, InternalError };
enum class SelectUIStatus { SavedGameSelected, UserClosedUI, AuthenticationError, TimeoutError, InternalError };
const char* StatusName(SignInStatus s);
const char* StatusName(SavedGameStatus s);
const char* StatusName(SelectUIStatus s);

struct SavedGameMetadata {
    std::string name;
    bool exists = false;        // false: no saved game of that name yet
    int64_t revision = 0;       // grows by one with every accepted commit; 0 before the first
    int64_t playedSeconds = 0;  // the time played that the last commit carried
    int64_t modified = 0;       // Unix seconds of the last commit
    std::string description{};
};

struct SavedGameUpdate {
    int64_t playedSeconds = 0;
    std::string description;
};

class GamesService {
public:
    virtual ~GamesService() = default;
    virtual void Activate() {}
    virtual void Authenticate(std::function<void(SignInStatus)> done) = 0;
    virtual bool Authenticated() const = 0;
    virtual std::string UserName() const = 0;
    // Whether saved games can be reached at all (the service's saved-game client).
    virtual bool HasSavedGameClient() const { return Authenticated(); }
    // The metadata of a saved game, whether or not it exists yet.
    virtual void Open(const std::string& name, std::function<void(SavedGameStatus, SavedGameMetadata)> done) = 0;
    // The body of an existing saved game, or none when it has never been written.
    virtual void Read(const SavedGameMetadata& game,
                      std::function<void(SavedGameStatus, std::optional<std::string>)> done) = 0;
    // Writes a body over the revision `game` names. When the cloud copy has moved on
    // since, nothing is written and the answer is Conflict with the current metadata.
    virtual void Commit(const SavedGameMetadata& game, const SavedGameUpdate& update, const std::string& bytes,
                        std::function<void(SavedGameStatus, SavedGameMetadata)> done) = 0;
    // The service's own screen to pick a saved game (at most `maxEntries` shown).
    virtual void ShowSelectUI(const std::string& title, int maxEntries, bool allowCreate, bool allowDelete,
                              std::function<void(SelectUIStatus, SavedGameMetadata)> done) = 0;
};

// Nobody is ever signed in.
class NoGamesService : public GamesService {
public:
    explicit NoGamesService(MainLoopQueue& loop) : loop_(&loop) {}
    void Authenticate(std::function<void(SignInStatus)> done) override;
    bool Authenticated() const override { return false; }
    std::string UserName() const override { return {}; }
    bool HasSavedGameClient() const override { return false; }
    void Open(const std::string& name, std::function<void(SavedGameStatus, SavedGameMetadata)> done) override;
    void Read(const SavedGameMetadata&, std::function<void(SavedGameStatus, std::optional<std::string>)> done) override;
    void Commit(const SavedGameMetadata&, const SavedGameUpdate&, const std::string&,
                std::function<void(SavedGameStatus, SavedGameMetadata)> done) override;
    void ShowSelectUI(const std::string&, int, bool, bool, std::function<void(SelectUIStatus, SavedGameMetadata)> done) override;

private:
    MainLoopQueue* loop_;
};

// --- screens of outside services over the game ----------------------------------

class UiTree;

// A service's own screen over the game: a video, a rating dialog, a saved-game list.
// While one covers the game, the runtime holds the game still, as a phone holds an
// app whose screen another has taken: no physics steps, no frame work, no clock; the
// screen alone is ticked, with the real time of the frame.
class ServiceScreens {
public:
    virtual ~ServiceScreens() = default;
    virtual bool Covering() const = 0;
    // Once per frame while covering: `ui` is the active scene's tree, where the
    // screen keeps its widgets.
    virtual void Tick(float realDelta, UiTree& ui) = 0;
    // The back key went down while covering: the screen showing now leaves, if its
    // back key means anything.
    virtual void Back(UiTree& ui) {}
};

// --- all of them ----------------------------------------------------------------

struct Services {
    MainLoopQueue* mainLoop;
    Analytics* analytics;
    RewardedAds* ads;
    ReviewService* review;
    Network* network;
    GamesService* games;
    SocialService* social;
    UrlOpener* urls;
    ServiceScreens* screens;  // may be null: no service shows screens of its own
    // None in tests unless a test gives one (a request then has nobody to answer it:
    // callers treat a missing client as no network); the host installs the real one.
    HttpClient* http = nullptr;
    // The player's data folder, where services keep files of their own (the analytics
    // record, backups of a saved game set aside); empty: nowhere.
    std::string dataFolder{};
};

// The stand-ins every runtime starts with.
Services& DefaultServices();

}  // namespace vb
