#include "platform/services.hpp"

#include <algorithm>

#include "platform/log.hpp"

namespace vb {

// The switch has no default, so a compiler can warn when a new status lacks a name; a value
// outside the enum falls through to "Unknown".
const char* AnalyticsStatusName(AnalyticsStatus s) {
    switch (s) {
    case AnalyticsStatus::Available: return "Available";
    case AnalyticsStatus::UnavailableDisabled: return "UnavailableDisabled";
    case AnalyticsStatus::UnavailableInvalid: return "UnavailableInvalid";
    case AnalyticsStatus::UnavailableMissing: return "UnavailableMissing";
    case AnalyticsStatus::UnavailableOther: return "UnavailableOther";
    }
    return "Unknown";
}

// The texts are not built from the enumerator names: the two availability events carry no "Event"
// suffix, while the other five do.
const char* AdEventName(AdEventKind k) {
    switch (k) {
    case AdEventKind::Opened: return "RewardedVideoOnAdOpenedEvent";
    case AdEventKind::Closed: return "RewardedVideoOnAdClosedEvent";
    case AdEventKind::Available: return "RewardedVideoOnAdAvailable";
    case AdEventKind::Unavailable: return "RewardedVideoOnAdUnavailable";
    case AdEventKind::ShowFailed: return "RewardedVideoOnAdShowFailedEvent";
    case AdEventKind::Rewarded: return "RewardedVideoOnAdRewardedEvent";
    case AdEventKind::Clicked: return "RewardedVideoOnAdClickedEvent";
    }
    return "Unknown";
}

// The enum type picks among the three overloads. Some texts occur in more than one of them, such
// as "NetworkError" here and for saved games, so a log line needs its own context.
const char* StatusName(SignInStatus s) {
    switch (s) {
    case SignInStatus::Success: return "Success";
    case SignInStatus::NotConfigured: return "NotConfigured";
    case SignInStatus::InvalidCredentials: return "InvalidCredentials";
    case SignInStatus::NetworkError: return "NetworkError";
    case SignInStatus::ServerError: return "ServerError";
    case SignInStatus::Canceled: return "Canceled";
    }
    return "Unknown";
}

const char* StatusName(SavedGameStatus s) {
    switch (s) {
    case SavedGameStatus::Success: return "Success";
    case SavedGameStatus::Conflict: return "Conflict";
    case SavedGameStatus::AuthenticationError: return "AuthenticationError";
    case SavedGameStatus::NetworkError: return "NetworkError";
    case SavedGameStatus::TimeoutError: return "TimeoutError";
    case SavedGameStatus::BadReply: return "BadReply";
    case SavedGameStatus::InternalError: return "InternalError";
    }
    return "Unknown";
}

const char* StatusName(SelectUIStatus s) {
    switch (s) {
    case SelectUIStatus::SavedGameSelected: return "SavedGameSelected";
    case SelectUIStatus::UserClosedUI: return "UserClosedUI";
    case SelectUIStatus::AuthenticationError: return "AuthenticationError";
    case SelectUIStatus::TimeoutError: return "TimeoutError";
    case SelectUIStatus::InternalError: return "InternalError";
    }
    return "Unknown";
}

// --- social -----------------------------------------------------------------------

void QuietSocial::Init(std::function<void(bool)> initialized, std::function<void(bool)>) {
    // IsInitialized stays false until the queue runs this job. The second callback is dropped,
    // since nothing here ever covers the game.
    loop_->Post([this, initialized = std::move(initialized)] {
        initialized_ = true;
        if (initialized) initialized(true);
    });
}

// --- rewarded videos ----------------------------------------------------------------

int RewardedAds::Subscribe(Listener listener) {
    // Ids start at 1 and are not reused, so a stale id cannot remove a later listener.
    int id = nextListener_++;
    listeners_->emplace_back(id, std::move(listener));
    return id;
}

void RewardedAds::Unsubscribe(int id) {
    std::erase_if(*listeners_, [id](auto& l) { return l.first == id; });
}

std::function<void()> RewardedAds::StopListening(int id) const {
    // The returned function holds the list weakly: it neither keeps the list alive nor touches the
    // service, and once the list is gone the lock fails and the call does nothing.
    return [list = std::weak_ptr<Listeners>(listeners_), id] {
        if (auto l = list.lock()) std::erase_if(*l, [id](auto& e) { return e.first == id; });
    };
}

void RewardedAds::Announce(const AdEvent& event) {
    // A listener may unsubscribe itself while it hears the event.
    auto copy = *listeners_;
    // Walking the copy means a listener removed during the event still hears this one, and a
    // listener added during it first hears the next.
    for (auto& [id, listener] : copy)
        if (listener) listener(event);
}

// A null service counts as no video available. True means only that Show was called: a start that
// fails is still announced later as ShowFailed, and onRewarded then does not run.
bool ShowRewardedVideo(RewardedAds* ads, const std::string& placement, std::function<void()> onRewarded) {
    if (!ads || !ads->IsAvailable(placement)) {
        LogLine("Rewarded video is not available");
        return false;
    }
    ads->Show(placement, std::move(onRewarded));
    return true;
}

void RewardedVideoService::Show(const std::string& placement, std::function<void()> onRewarded) {
    uint64_t id = ++next_;
    // The video is recorded before anything can fail, because Report looks its number up and drops
    // reports it cannot match. The seventeenth Show makes the size 17 and drops video 1, whose
    // later reports are then ignored.
    videos_.emplace_back(id, Video{placement, std::move(onRewarded), false});
    // Only the last few videos can still be spoken of; older ones are long closed.
    if (videos_.size() > 16) videos_.erase(videos_.begin());
    std::string whyNot;
    if (Playing()) {
        ReportFailed(id, "a video is already playing");
        return;
    }
    if (!StartVideo(id, placement, whyNot)) ReportFailed(id, whyNot.empty() ? "the video could not be shown" : whyNot);
}

void RewardedVideoService::ReportAvailability(bool available) {
    // Availability belongs to no video, so it skips the lookup in Report and is announced with an
    // empty placement and video 0.
    loop_->Post([this, available] {
        Announce({available ? AdEventKind::Available : AdEventKind::Unavailable, {}, 0, {}});
    });
}

void RewardedVideoService::Report(AdEventKind kind, uint64_t video, std::string reason) {
    // The lookup and the payment happen inside the posted job, so the video list is read there and
    // not on the reporting thread. The job holds a plain pointer to the service, which must still
    // exist when the job runs.
    loop_->Post([this, kind, video, reason = std::move(reason)] {
        auto it = std::find_if(videos_.begin(), videos_.end(), [&](auto& v) { return v.first == video; });
        if (it == videos_.end()) return;  // a video this service never showed, or long gone
        Video& v = it->second;
        // A first Rewarded report sets paid and raises the count from 0 to 1; a second returns
        // here, so listeners do not hear it either. Whether the video has closed is not asked, so
        // a reward reported after the close still pays.
        if (kind == AdEventKind::Rewarded) {
            if (v.paid) return;  // reported twice: paid once
            v.paid = true;
            ++paid_;
        }
        Announce({kind, v.placement, video, reason});
        // The reward runs after the listeners have heard the event. A video without a callback
        // still counts as paid.
        if (kind == AdEventKind::Rewarded && v.reward) {
            auto reward = std::move(v.reward);
            reward();
        }
    });
}

// --- review -------------------------------------------------------------------------

void NoReview::RequestReviewFlow(std::function<void(std::optional<ReviewTicket>, const std::string&)> done) {
    // Counted at the call, before the answer is delivered. The callback is called without a test,
    // so it must not be empty; the same holds for the games service below.
    ++requests;
    loop_->Post([done = std::move(done)] { done(std::nullopt, "PlayStoreNotFound"); });
}

void NoReview::LaunchReviewFlow(ReviewTicket, std::function<void(const std::string&)> done) {
    loop_->Post([done = std::move(done)] { done("PlayStoreNotFound"); });
}

// --- games service ------------------------------------------------------------------

void NoGamesService::Authenticate(std::function<void(SignInStatus)> done) {
    loop_->Post([done = std::move(done)] { done(SignInStatus::NotConfigured); });
}

void NoGamesService::Open(const std::string& name, std::function<void(SavedGameStatus, SavedGameMetadata)> done) {
    // The metadata carries only the name asked for; the rest keeps its defaults, so exists is
    // false and revision is 0.
    loop_->Post([done = std::move(done), name] { done(SavedGameStatus::AuthenticationError, SavedGameMetadata{.name = name}); });
}

void NoGamesService::Read(const SavedGameMetadata&, std::function<void(SavedGameStatus, std::optional<std::string>)> done) {
    loop_->Post([done = std::move(done)] { done(SavedGameStatus::AuthenticationError, std::nullopt); });
}

void NoGamesService::Commit(const SavedGameMetadata& game, const SavedGameUpdate&, const std::string&,
                            std::function<void(SavedGameStatus, SavedGameMetadata)> done) {
    // The metadata is captured by value because the caller's object may be gone when the job runs;
    // it comes back unchanged.
    loop_->Post([done = std::move(done), game] { done(SavedGameStatus::AuthenticationError, game); });
}

void NoGamesService::ShowSelectUI(const std::string&, int, bool, bool,
                                  std::function<void(SelectUIStatus, SavedGameMetadata)> done) {
    loop_->Post([done = std::move(done)] { done(SelectUIStatus::AuthenticationError, {}); });
}

// --- addresses ---

bool IsHttpsAddress(const std::string& address) {
    constexpr std::string_view scheme = "https://";
    // The scheme is compared by exact case, so capitals are refused. A length of 2000 passes and
    // 2001 does not.
    if (address.size() > 2000 || address.compare(0, scheme.size(), scheme) != 0) return false;
    // Refuses spaces, control characters, DEL and each byte of non-ASCII UTF-8, so such characters
    // must already be encoded.
    for (unsigned char c : address)
        if (c <= 0x20 || c >= 0x7F) return false;
    // A host must follow: not empty, and not user information smuggled in before it.
    std::string rest = address.substr(scheme.size());
    std::string host = rest.substr(0, rest.find_first_of("/?#"));
    return !host.empty() && host.find('@') == std::string::npos && host.front() != ':';
}

// --- defaults -----------------------------------------------------------------------

Services& DefaultServices() {
    static MainLoopQueue loop;
    static RecordingAnalytics analytics;
    static NoRewardedAds ads;
    static NoReview review(loop);
    static FixedNetwork network(true);
    static NoGamesService games(loop);
    static QuietSocial social(loop);
    static RecordingUrls urls;
    // The initializers must follow the order of the struct's fields. Http and dataFolder are not
    // named and keep their defaults: no client and no folder.
    static Services s{.mainLoop = &loop,
                      .analytics = &analytics,
                      .ads = &ads,
                      .review = &review,
                      .network = &network,
                      .games = &games,
                      .social = &social,
                      .urls = &urls,
                      .screens = nullptr};
    return s;
}

}  // namespace vb
