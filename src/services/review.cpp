#include "services/review.hpp"

#include <memory>

#include "platform/log.hpp"
#include "platform/runtime.hpp"
#include "progression/keys.hpp"

namespace vb {

namespace {

// The answers may come after the component is gone: they land in a state of their
// own, which the sequence reads only while it still runs.
struct Answer {
    bool done = false;
    std::optional<ReviewTicket> ticket;
    std::string error;
};

// Made outside the sequence's body: the compiler mishandles a lambda that copies a
// local of a coroutine inside its co_await.
WaitBase Arrives(std::shared_ptr<Answer> a) {
    return WaitUntil([a = std::move(a)] { return a->done; });
}

}  // namespace

AddReviwesLike* AddReviwesLike::MyInstance() { return ActiveScene().Instance<AddReviwesLike>(); }

void AddReviwesLike::Inspect(Inspector& in) {
    std::string n = errorLog.name();
    in.Field("errorLog", n, RefKind::Widget);
    errorLog.SetName(n);
}

void AddReviwesLike::startReviewLike() { StartSequence(ReviewOperation()); }

Sequence AddReviwesLike::ReviewOperation() {
    ++flows;
    _reviewManager = Rt().services().review;
    if (!_reviewManager) co_return;
    auto request = std::make_shared<Answer>();
    _reviewManager->RequestReviewFlow([request](std::optional<ReviewTicket> ticket, const std::string& error) {
        request->done = true;
        request->ticket = ticket;
        request->error = error;
    });
    co_await Arrives(request);
    if (!request->ticket) {
        if (auto* w = errorLog.get()) w->text = request->error;
        co_return;
    }
    _playReviewInfo = request->ticket;
    auto launch = std::make_shared<Answer>();
    _reviewManager->LaunchReviewFlow(*_playReviewInfo, [launch](const std::string& error) {
        launch->done = true;
        launch->error = error;
    });
    co_await Arrives(launch);
    _playReviewInfo.reset();
    if (!launch->error.empty())
        if (auto* w = errorLog.get()) w->text = launch->error;
}

void LinkButton::Inspect(Inspector& in) {
    std::string n = button.name();
    in.Field("button", n, RefKind::Widget);
    button.SetName(n);
}

void LinkButton::Start() {
    // Only a click opens an address: a press, a release, a scene start open nothing.
    if (auto* w = button.get()) w->onClick = [ref = Ref<LinkButton>(this)] {
        if (auto* self = ref.get()) self->Clicked();
    };
}

void LinkButton::OpenSetting(const std::string& settingName, const std::string& address) {
    if (!IsHttpsAddress(address)) {
        LogLine("link: the setting \"" + settingName + "\" is not an https address; nothing was opened");
        return;
    }
    auto* urls = Rt().services().urls;
    if (!urls || !urls->Open(address)) LogLine("link: the system could not open the address of \"" + settingName + "\"");
}

void RaitingButton::Rate() { OpenSetting(keys::storePageUrl.name, keys::Get(Rt().store(), keys::storePageUrl)); }

void PrivacyPolicy::Open() {
    OpenSetting(keys::privacyPolicyUrl.name, keys::Get(Rt().store(), keys::privacyPolicyUrl));
}

void RegisterReviewComponents(ComponentRegistry& r) {
    r.Add<AddReviwesLike>();
    r.Add<RaitingButton>();
    r.Add<PrivacyPolicy>();
}

}  // namespace vb
