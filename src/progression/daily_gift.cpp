#include "progression/daily_gift.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/log.hpp"
#include "platform/runtime.hpp"
#include "progression/coins_manager.hpp"
#include "progression/keys.hpp"
#include "progression/menu_support.hpp"

namespace vb {

namespace {

bool Online() {
    auto* n = Rt().services().network;
    return n && n->Reachable();
}

// Control characters of a hostile reply stay out of the log.
std::string Printable(const std::string& s) {
    std::string out;
    for (unsigned char c : s.substr(0, 40)) out += (c >= 0x20 && c < 0x7f) ? static_cast<char>(c) : '?';
    return s.size() > 40 ? out + "..." : out;
}

// A failed connection's text carries how many milliseconds it took, so the same trouble
// met again at the next retry reads differently; compared without its figures it is not news.
bool SameTrouble(const std::string& a, const std::string& b) {
    auto noFigures = [](const std::string& s) {
        std::string out;
        for (unsigned char c : s)
            if (c < '0' || c > '9') out += static_cast<char>(c);
        return out;
    };
    return noFigures(a) == noFigures(b);
}

// The reward of the "GiftGoldRewarded" video (its analytics and the upload are the ads
// handler's): it may arrive after the menu is gone, so it leans on nothing but the
// store and whatever of the menu is still there. The gold and the claim ("Standby",
// stamped with the server's time by the next check) are written together: a video
// closed early, or one that never played, spends no gift.
void PayGiftGold() {
    auto& store = Rt().store();
    store.Transaction([&] {
        AddToWallet(kGiftGold);
        keys::Set(store, keys::giftTimer, "Standby");
    });
    Rt().FlushStore();
    if (auto* d = DailyReward::MyInstance()) {
        d->timeValue = d->CountdownLength();
        d->CheckTime();
    }
}

}  // namespace

// --- TimeManager ------------------------------------------------------------------------

TimeManager* TimeManager::MyInstance() {
    TimeManager* t = ActiveScene().Instance<TimeManager>();
    if (t && (t->duplicate_ || t->gameObject().pendingDestroy())) {
        for (auto* other : ActiveScene().FindObjectsOfType<TimeManager>())
            if (!other->duplicate_ && !other->gameObject().pendingDestroy()) return other;
        return nullptr;
    }
    return t;
}

void TimeManager::Inspect(Inspector& in) {
    in.Field("connectTimeout", connectTimeout, 0.1f, 60);
    in.Field("totalTimeout", totalTimeout, 0.1f, 120);
}

void TimeManager::Awake() {
    // The menu places one on every visit; the one that came along from before keeps its
    // request and its last answer.
    for (auto* other : ActiveScene().FindObjectsOfType<TimeManager>(true)) {
        if (other == this || other->duplicate_ || other->gameObject().pendingDestroy()) continue;
        duplicate_ = true;
        ActiveScene().Destroy(&gameObject());
        return;
    }
    gameObject().persistent = true;
}

void TimeManager::Start() {
    if (!duplicate_) getTime();
}

void TimeManager::OnDestroy() {
    if (request_ && client_) client_->Cancel(request_);
    request_ = 0;
}

void TimeManager::getTime() {
    if (duplicate_ || request_) return;
    _url = keys::Get(Rt().store(), keys::timeUrl);
    if (_url.empty()) _url = kDefaultTimeUrl;
    client_ = Rt().services().http;
    if (!client_) {
        Answered(HttpReply::Failed("no network client"));
        return;
    }
    HttpRequest r;
    r.url = _url;
    r.connectTimeoutSeconds = connectTimeout;
    r.totalTimeoutSeconds = totalTimeout;
    // A valid reply is 21 bytes; anything much longer is not worth reading.
    r.maxReplyBytes = 1024;
    // Another answer to the same request (a client answering twice), or the answer of a
    // request given up on, is not a new reply.
    auto mine = std::make_shared<HttpRequestId>(0);
    HttpRequestId id = client_->Send(std::move(r), [life = Life(), this, mine](const HttpReply& reply) {
        if (life.expired() || request_ == 0 || *mine != request_) return;
        Answered(reply);
    });
    *mine = id;
    request_ = id;
}

int32_t TimeManager::getCurrentDateNow() {
    getTime();
    return last ? last->DateNumber() : 0;
}

void TimeManager::Answered(const HttpReply& reply) {
    request_ = 0;
    ++answers;
    std::string problem;
    if (!reply.ok) {
        problem = reply.error;
    } else if (!reply.Success()) {
        problem = "the server answered with status " + std::to_string(reply.status);
    } else {
        _timeData = reply.body;
        if (auto t = ParseTimeReply(reply.body)) {
            lastValid = true;
            last = t;
            auto slash = reply.body.find('/');
            _currentDate = reply.body.substr(0, slash);
            _currentTime = t->TimeOfDay();
            if (!lastProblem.empty()) LogLine("time server: " + _url + " answers again");
            lastProblem.clear();
            return;
        }
        problem = "the reply \"" + Printable(reply.body) + "\" is not a date and time (YYYY-MM-DD/HH:MM:SS)";
    }
    lastValid = false;
    // A server that stays down is logged once, not at every retry.
    if (lastProblem.empty() || !SameTrouble(problem, lastProblem))
        LogLine("time server: no time from " + _url + ": " + problem);
    lastProblem = problem;
}

// --- DailyReward ------------------------------------------------------------------------

DailyReward* DailyReward::MyInstance() { return ActiveScene().Instance<DailyReward>(); }

void DailyReward::Inspect(Inspector& in) {
    InspectWidget(in, "interaction", interaction);
    InspectWidget(in, "listOpitonInLvls", listOpitonInLvls);
    InspectWidget(in, "redIconQuicMenuGift", redIconQuicMenuGift);
    InspectWidget(in, "menuGiftMarker", menuGiftMarker);
    InspectWidget(in, "timeLabel", timeLabel);
    InspectWidget(in, "timerButton", timerButton);
    InspectWidget(in, "buttonEffect", buttonEffect);
    in.Object("ButtonSound", ButtonSound);
    in.Field("hours", hours, 0, 1000);
    in.Field("minutes", minutes, 0, 59);
    in.Field("seconds", seconds, 0, 59);
    in.Field("retrySeconds", retrySeconds, 1, 3600);
}

bool DailyReward::VideoReady() const {
    auto* ads = Rt().services().ads;
    return ads && ads->IsAvailable("GiftGoldRewarded");
}

void DailyReward::Dot(bool shown) {
    redIconQuicMenuGift.SetActive(shown);
    menuGiftMarker.SetActive(shown);
}

void DailyReward::Start() {
    timeValue = CountdownLength();
    timeReady = true;
    interaction.SetActive(false);
    Dot(false);
    BindClick(timerButton, this, [](DailyReward& d) { d.rewardClicked(); });
    disableButton();
    CheckTime();
}

void DailyReward::enableButton() {
    interaction.SetActive(true);
    timerButton.SetUsable(true);
    buttonEffect.SetActive(true);
    timeLabel.SetText("CLAIM");
}

void DailyReward::disableButton() {
    interaction.SetActive(false);
    timerButton.SetUsable(false);
    buttonEffect.SetActive(false);
    timeLabel.SetText("WAIT...");
}

void DailyReward::CheckTime() {
    if (check_) return;  // one question at a time; its answer serves every caller
    disableButton();
    if (!Online()) {
        Offline("no network");
        return;
    }
    phase_ = Phase::Checking;
    timeLabel.SetText("Checking");
    check_ = StartSequence(CheckSequence());
}

Sequence DailyReward::CheckSequence() {
    TimeManager* tm = TimeManager::MyInstance();
    if (!tm) {
        check_ = SequenceId{};
        Offline("no time manager in the scene");
        co_return;
    }
    const long before = tm->answers;
    // A request already on its way is as good as a new one: its answer is newer than
    // anything this check could have known.
    tm->getTime();
    co_await WaitUntil([before] {
        TimeManager* t = TimeManager::MyInstance();
        return !t || t->answers != before;
    });
    check_ = SequenceId{};
    tm = TimeManager::MyInstance();
    if (!tm || !tm->lastValid || !tm->last) {
        Offline(tm ? tm->lastProblem : "no time manager");
        co_return;
    }
    updateTime(*tm->last);
}

void DailyReward::updateTime(const ServerTime& now) {
    auto& store = Rt().store();
    std::string timer = keys::Get(store, keys::giftTimer);
    if (timer.empty()) {
        // Never claimed: nothing to wait for.
        Claimable();
        return;
    }
    std::optional<int> at = ParseTimeOfDay(timer);
    int32_t date = keys::Get(store, keys::giftDate);
    if (timer == "Standby" && ValidDateNumber(date) && now.DateNumber() < date) {
        // Even a fresh claim cannot start on a day before the last one.
        LogLine("daily gift: the server's date " + std::to_string(now.DateNumber()) + " is earlier than the stored claim's " +
                std::to_string(date));
        Offline("the server's date is earlier than the stored claim");
        return;
    }
    if (timer == "Standby" || !at || !ValidDateNumber(date)) {
        // A claim just made takes the server's time as its start; so does a stored claim
        // that no longer reads as a time, which then cannot pay out early.
        if (timer != "Standby")
            LogLine("daily gift: the stored claim (\"_timer\" \"" + Printable(timer) + "\", \"_date\" " + std::to_string(date) +
                    ") is not a time; the countdown starts again from the server's time");
        keys::Set(store, keys::giftTimer, now.TimeOfDay());
        keys::Set(store, keys::giftDate, now.DateNumber());
        Rt().FlushStore();
        _configTimerSettings(now);
        return;
    }
    const int64_t claimedAt = DayNumber(date) * 86400 + *at;
    const int64_t nowAt = DayNumber(now.DateNumber()) * 86400 + now.secondsOfDay;
    if (nowAt < claimedAt) {
        // A server behind the stored claim cannot say how long is left.
        LogLine("daily gift: the server's time " + now.TimeOfDay() + " of " + std::to_string(now.DateNumber()) +
                " is earlier than the stored claim");
        Offline("the server's time " + now.TimeOfDay() + " of " + std::to_string(now.DateNumber()) +
                " is earlier than the stored claim");
        return;
    }
    if (now.DateNumber() > date) {
        // A new server day: the gift is there again.
        Claimable();
        return;
    }
    _configTimerSettings(now);
}

void DailyReward::_configTimerSettings(const ServerTime& now) {
    auto at = ParseTimeOfDay(keys::Get(Rt().store(), keys::giftTimer));
    startTime = at.value_or(now.secondsOfDay);
    endTime = static_cast<int>(CountdownLength());
    int elapsed = now.secondsOfDay - startTime;
    remainingTime = endTime - elapsed;
    timeValue = remainingTime;
    if (elapsed >= endTime) {
        Claimable();
        return;
    }
    interaction.SetActive(false);
    timerComplete = false;
    disableButton();
    timerIsReady = true;
    phase_ = Phase::Counting;
}

void DailyReward::Claimable() {
    timerComplete = true;
    timerIsReady = false;
    timeReady = true;
    phase_ = Phase::Claimable;
    if (VideoReady()) enableButton();
    else disableButton();
}

void DailyReward::Offline(const std::string& why) {
    phase_ = Phase::Offline;
    timerIsReady = false;
    disableButton();
    timeLabel.SetText("OFFLINE");
    retryAt_ = Clock().unscaledTime + retrySeconds;
}

void DailyReward::Update() {
    const bool online = Online();
    const bool back = online && !wasOnline_;
    wasOnline_ = online;
    Dot(online && phase_ == Phase::Claimable && VideoReady());
    // The network is back: ask at once rather than at the next try.
    if (back && phase_ == Phase::Offline) CheckTime();
    if (!online) {
        timeLabel.SetText("Offline");
        timerButton.SetUsable(false);
        buttonEffect.SetActive(false);
        interaction.SetActive(false);
        if (phase_ == Phase::Claimable) phase_ = Phase::Offline;
        if (phase_ == Phase::Offline) retryAt_ = Clock().unscaledTime + retrySeconds;
        return;
    }
    switch (phase_) {
    case Phase::Idle:
    case Phase::Waiting:
        disableButton();
        break;
    case Phase::Checking:
        disableButton();
        timeLabel.SetText("Checking");
        break;
    case Phase::Offline:
        disableButton();
        timeLabel.SetText("OFFLINE");
        if (Clock().unscaledTime >= retryAt_) CheckTime();
        break;
    case Phase::Claimable:
        if (VideoReady()) enableButton();
        else disableButton();
        break;
    case Phase::Counting:
        // Real seconds: the server's clock does not slow down with the game.
        if (timeValue > 0) {
            timeReady = false;
            timeValue -= Clock().unscaledDeltaTime;
        }
        if (timeValue > 0) {
            disableButton();
            timeLabel.SetText(CountdownText(timeValue));
        } else {
            timeValue = 0;
            timerIsReady = false;
            if (!timerComplete && !keys::Get(Rt().store(), keys::giftTimer).empty()) {
                timeReady = true;
                timerComplete = true;
                // The server, not this countdown, says whether the wait is over.
                CheckTime();
            }
        }
        break;
    }
}

void DailyReward::rewardClicked() {
    // Only a gift the server has vouched for can be claimed, once.
    if (phase_ != Phase::Claimable || !Online()) return;
    PlayHeldSound(ButtonSound);
    // The button closes while the video plays; its reward makes the claim.
    if (!ShowRewardedVideo(Rt().services().ads, "GiftGoldRewarded", PayGiftGold)) return;
    phase_ = Phase::Waiting;
    disableButton();
}

void DailyReward::OnRewardedVideoClosed() {
    // The countdown ends now and its end asks the server how long is really left.
    if (phase_ == Phase::Counting) timeValue = 0;
    // A gift video that closes (or fails) without its reward leaves the gift as it was:
    // the server is asked again, and with no claim stored the gift is there.
    if (phase_ == Phase::Waiting) CheckTime();
}

void DailyReward::AfterSignIn(bool) { CheckTime(); }

std::string DailyReward::ReportState() const {
    if (!Online()) return "offline";
    switch (phase_) {
    case Phase::Checking: return "checking";
    case Phase::Offline: return "offline";
    case Phase::Counting: return timeValue > 0 ? "countdown" : "checking";
    case Phase::Claimable: return VideoReady() ? "claim" : "wait";
    default: return "wait";
    }
}

// --- Gift box ---------------------------------------------------------------------------

void Gift::Inspect(Inspector& in) {
    InspectWidget(in, "interaction", interaction);
    InspectWidget(in, "box", box);
    in.Field("degreesPerSecond", degreesPerSecond);
    in.Field("amplitude", amplitude, 0, 200);
    in.Field("frequency", frequency, 0, 20);
}

void Gift::Start() {
    if (Widget* w = box.get()) {
        posOffset = {w->offset, 0};
        size_ = w->size;
    }
}

void Gift::FixedUpdate() {
    Widget* w = box.get();
    if (!w || !interaction.Shown()) return;
    angle = std::fmod(angle + degreesPerSecond * Clock().fixedDeltaTime, 360.f);
    tempPos = posOffset;
    tempPos.y += amplitude * std::sin(static_cast<float>(Clock().fixedTime) * 3.14159265f * frequency);
    w->offset = {tempPos.x, tempPos.y};
    // A turn about the vertical axis, seen from the front: the box narrows and widens.
    float turn = std::abs(std::cos(angle * 3.14159265f / 180.f));
    w->size = {size_.x * std::max(0.2f, turn), size_.y};
}

void RegisterDailyGiftComponents(ComponentRegistry& r) {
    r.Add<TimeManager>();
    r.Add<DailyReward>();
    r.Add<Gift>();
}

}  // namespace vb
