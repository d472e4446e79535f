#pragma once
// Rating the game and reading its privacy policy: the in-app review flow, asked for by
// the level-end screen after map 8, and the two link buttons of the menu. The links go
// to the two addresses of the settings ("storePageUrl", "privacyPolicyUrl"), only when
// the player clicks, and only when the address is an https one.
#include <optional>
#include <string>

#include "platform/loader.hpp"
#include "platform/object.hpp"
#include "platform/sequence.hpp"
#include "platform/services.hpp"
#include "platform/ui.hpp"
#include "progression/service_hooks.hpp"

namespace vb {

class AddReviwesLike : public ReviewHost {
public:
    VB_COMPONENT(AddReviwesLike)
    static AddReviwesLike* MyInstance();
    void Inspect(Inspector&) override;

    // The review flow, as a timed sequence that waits for each answer.
    Sequence ReviewOperation();
    // Starts the flow on this component (bound to a button where there is one).
    void startReviewLike();
    void StartReview() override { startReviewLike(); }

    ReviewService* _reviewManager = nullptr;
    std::optional<ReviewTicket> _playReviewInfo;
    WidgetRef errorLog;  // shows the name of the last error code
    int flows = 0;       // flows started
};

// A button that opens one of the two addresses of the settings.
class LinkButton : public Behaviour {
public:
    void Inspect(Inspector&) override;
    void Start() override;
    WidgetRef button;

protected:
    virtual void Clicked() = 0;
    // Opens the address the setting holds; refuses anything but an https address.
    void OpenSetting(const std::string& settingName, const std::string& address);
};

class RaitingButton : public LinkButton {
public:
    VB_COMPONENT(RaitingButton)
    // Opens the app's store page.
    void Rate();

protected:
    void Clicked() override { Rate(); }
};

class PrivacyPolicy : public LinkButton {
public:
    VB_COMPONENT(PrivacyPolicy)
    // Opens the privacy-policy page.
    void Open();

protected:
    void Clicked() override { Open(); }
};

void RegisterReviewComponents(ComponentRegistry& r);

}  // namespace vb
