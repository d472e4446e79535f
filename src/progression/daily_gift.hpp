#pragma once
// The daily gift: gold claimed by watching a rewarded video, then a countdown measured
// against a time server (not the device clock) before the next claim.
//
// TimeManager asks the server (the store text "timeUrl") for its date and time of day.
// DailyReward keeps the claim in "_timer" / "_date", shows CLAIM, WAIT..., Checking,
// OFFLINE, Offline or the countdown, and marks the quick menu's gift entry while the
// gift can be claimed. Gift floats the gift box while a claim is possible.
//
// The server vouches for every claim: the button opens only after a reply read as
// valid in the current check shows that no countdown runs (never claimed, a new server
// day, or the waiting time over). A reply that is missing, late, malformed, or earlier
// than the stored claim counts as offline and writes nothing; a stored claim that does
// not read back as a time restarts the countdown from the server's time.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/http.hpp"
#include "platform/loader.hpp"
#include "platform/object.hpp"
#include "platform/sequence.hpp"
#include "platform/ui.hpp"
#include "progression/server_time.hpp"
#include "progression/service_hooks.hpp"

namespace vb {

inline constexpr const char* kDefaultTimeUrl = "http://127.0.0.1:8088/getdate.php";
inline constexpr int kGiftGold = 200;

class TimeManager : public Behaviour {
public:
    VB_COMPONENT(TimeManager)
    // The live time manager, which survives scene changes (the first one made wins).
    static TimeManager* MyInstance();
    void Inspect(Inspector&) override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // One GET of the server, unless one is already on its way.
    void getTime();
    // Starts a new request and returns the date of the last valid reply (0 before one).
    int32_t getCurrentDateNow();
    std::string getCurrentTimeNow() const { return _currentTime; }
    std::string getCurrentTimePause() const { return _currentTime; }

    std::string _url;
    std::string _timeData;     // the last reply's text, as it came (for the log)
    std::string _currentDate;  // date and time of day of the last valid reply
    std::string _currentTime;

    // Replies (valid or not) and failures so far: a check waits for the next one.
    long answers = 0;
    // The last answer was a valid time; then `last` holds it.
    bool lastValid = false;
    std::optional<ServerTime> last;
    std::string lastProblem;
    bool busy() const { return request_ != 0; }
    // Request limits (tuning values).
    float connectTimeout = 3, totalTimeout = 6;

private:
    HttpRequestId request_ = 0;
    HttpClient* client_ = nullptr;
    bool duplicate_ = false;
    void Answered(const HttpReply& reply);
};

class DailyReward : public DailyGiftHost {
public:
    VB_COMPONENT(DailyReward)
    static DailyReward* MyInstance();
    void Inspect(Inspector&) override;
    void Start() override;
    void Update() override;

    void rewardClicked();
    void CheckTime();
    // From the services: any rewarded video closed (the time left is asked for again),
    // and a sign-in (the gift asks the server again; it opens only on its answer).
    void OnRewardedVideoClosed() override;
    void AfterSignIn(bool giftCoins) override;
    void enableButton();
    void disableButton();

    // What the gift screen shows now: "claim", "wait", "checking", "offline", "countdown".
    std::string ReportState() const;
    // The countdown length in seconds.
    double CountdownLength() const { return hours * 3600.0 + minutes * 60.0 + seconds; }

    WidgetRef interaction, listOpitonInLvls, redIconQuicMenuGift, timeLabel, timerButton, buttonEffect;
    // The main menu's gift button says the same as the quick menu's dot with its "!".
    WidgetRef menuGiftMarker;
    Ref<GameObject> ButtonSound;
    int hours = 4, minutes = 0, seconds = 0;
    // Seconds between tries while the server cannot be reached.
    float retrySeconds = 10;

    bool timerComplete = false;
    bool timerIsReady = false;
    int startTime = 0, endTime = 0, remainingTime = 0;  // seconds of a day
    double timeValue = 0;
    bool timeReady = true;

private:
    enum class Phase { Idle, Checking, Offline, Counting, Claimable, Waiting };
    Phase phase_ = Phase::Idle;
    SequenceId check_;
    double retryAt_ = -1;
    bool wasOnline_ = true;
    Sequence CheckSequence();
    void updateTime(const ServerTime& now);
    void _configTimerSettings(const ServerTime& now);
    void Claimable();
    void Offline(const std::string& why);
    void Dot(bool shown);
    bool VideoReady() const;
};

// Floats the gift box while a claim is possible: it bobs up and down and turns about
// its vertical axis (drawn as a narrowing and widening box).
class Gift : public Behaviour {
public:
    VB_COMPONENT(Gift)
    void Inspect(Inspector&) override;
    void Start() override;
    void FixedUpdate() override;

    WidgetRef interaction, box;
    Vec3 posOffset, tempPos;
    float degreesPerSecond = 60, amplitude = 8, frequency = 0.5f;
    float angle = 0;

private:
    Vec2 size_;
};

void RegisterDailyGiftComponents(ComponentRegistry& r);

}  // namespace vb
