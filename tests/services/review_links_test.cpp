// The review flow, the two links, and the social service's screens over the game.
#include <gtest/gtest.h>

#include "platform/desktop/review_dialog.hpp"
#include "platform/log.hpp"
#include "platform/overlay.hpp"
#include "services/analytics_manager.hpp"
#include "services/review.hpp"
#include "tests/flow/map_fixture.hpp"

namespace vb::test {
namespace {

const char* kRoom = R"(
#                #
#    P           #
##################
)";

// The step runs before a test calls review(), which uses the instance without checking that there
// is one.
struct ServiceRoom : FlowGame {
    ServiceRoom() : FlowGame(FlowMap(kRoom)) { s().Steps(1); }
    AddReviwesLike& review() { return *AddReviwesLike::MyInstance(); }
};

// Answers what it is told to.
class ScriptedReview : public ReviewService {
public:
    // The answer is posted to the main loop, so it arrives in a later step and not inside the
    // call. The error text is read when the post runs, and the script must still exist by then.
    void RequestReviewFlow(std::function<void(std::optional<ReviewTicket>, const std::string&)> done) override {
        ++requests;
        DefaultServices().mainLoop->Post([this, done] {
            if (requestError.empty()) done(ReviewTicket{7}, "");
            else done(std::nullopt, requestError);
        });
    }
    // The ticket is noted at once, whatever the answer will be. Since the tickets handed out are
    // numbered 7, a launched of 0 means that no launch was asked for.
    void LaunchReviewFlow(ReviewTicket t, std::function<void(const std::string&)> done) override {
        launched = t.id;
        DefaultServices().mainLoop->Post([this, done] { done(launchError); });
    }
    std::string requestError, launchError;
    int requests = 0;
    uint64_t launched = 0;
};

// The three cases are a clean run, a request that fails and so never launches, and a launch that
// fails after its ticket was used. In the last two the label shows the bare error name.
TEST(ReviewFlow, ErrorsShowOnlyTheirNameAndTheTicketIsHeldOnlyUntilTheLaunch) {
    struct Case {
        const char* request;
        const char* launch;
        bool launched;
        const char* shown;
    } cases[] = {{"", "", true, "-"}, {"PlayStoreNotFound", "", false, "PlayStoreNotFound"},
                 {"", "ReviewFlowFailed", true, "ReviewFlowFailed"}};
    for (auto& c : cases) {
        ServiceRoom g;
        ScriptedReview r;
        r.requestError = c.request;
        r.launchError = c.launch;
        g.s().rt().services().review = &r;
        auto& label = g.s().rt().scene().ui().root().Add(std::make_unique<Widget>());
        label.name = "ReviewError";
        label.kind = WidgetKind::Label;
        // A starting text that no error uses, so a clean run can be seen to leave the label alone.
        label.text = "-";
        g.review().errorLog.SetName("ReviewError");
        g.review().startReviewLike();
        // Request and launch each answer through the main loop, one after the other, so several
        // steps are needed before the end state can be checked.
        g.s().Steps(6);
        EXPECT_EQ(r.requests, 1);
        EXPECT_EQ(r.launched != 0, c.launched) << c.request << c.launch;
        EXPECT_FALSE(g.review()._playReviewInfo.has_value()) << "the ticket is let go";
        EXPECT_EQ(label.text, c.shown) << c.request << c.launch;
        // The script is destroyed before the game, so the default service is put back first.
        g.s().rt().services().review = DefaultServices().review;
    }
}

// Both ways out of the dialog must uncover the game and remove the overlay. Submitting has an
// extra condition: the button refuses the click until a star is chosen.
TEST(ReviewFlow, TheDesktopDialogHoldsTheGameUntilThePlayerAnswers) {
    for (const char* answer : {"ReviewNotNow", "ReviewSubmit"}) {
        ServiceRoom g;
        OverlayScreens screens;
        DesktopReview review(*DefaultServices().mainLoop, screens);
        g.s().rt().services().review = &review;
        g.s().rt().services().screens = &screens;
        g.review().startReviewLike();
        g.s().Steps(4);
        // Stops the test if the dialog did not come up, since the clicks below need its buttons.
        ASSERT_TRUE(screens.Covering());
        EXPECT_EQ(review.dialogsShown(), 1);
        if (std::string(answer) == "ReviewSubmit") {
            EXPECT_FALSE(g.Click("ReviewSubmit")) << "no stars, nothing to send";
            ASSERT_TRUE(g.Click("ReviewStar4"));
        }
        ASSERT_TRUE(g.Click(answer));
        g.s().Steps(3);
        EXPECT_FALSE(screens.Covering()) << answer;
        EXPECT_EQ(g.s().rt().scene().ui().Find("ReviewOverlay"), nullptr);
        // A ticket serves once.
        std::string error;
        review.LaunchReviewFlow(ReviewTicket{1}, [&](const std::string& e) { error = e; });
        g.s().Steps(1);
        EXPECT_EQ(error, "InvalidRequest");
        // Both services are locals of this round and go before the game does, so neither may stay
        // referenced.
        g.s().rt().services().review = DefaultServices().review;
        g.s().rt().services().screens = nullptr;
    }
}

// Each refused address breaks one thing: empty, another scheme, no host, a user part before the
// host, a space, a line break, or a scheme in capitals. The last shows that the scheme is compared
// exactly as written.
TEST(Links, OnlyAClickOpensAndOnlyAnHttpsAddressFromTheSettings) {
    struct Case {
        const char* address;
        bool opens;
    } cases[] = {
        {"https://veilbrand.example/privacy", true},
        {"", false},
        {"http://veilbrand.example/privacy", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https://user@evil.example/", false},
        {"https://veilbrand.example/a b", false},
        {"https://veilbrand.example/\n", false},
        {"HTTPS://veilbrand.example/", false},
    };
    for (auto& c : cases) {
        ServiceRoom g;
        RecordingUrls urls;
        g.s().rt().services().urls = &urls;
        // Stored before the link's object wakes, so the address is there whenever the component
        // reads it.
        g.store.SetString("privacyPolicyUrl", c.address);
        auto& b = g.s().rt().scene().ui().root().Add(std::make_unique<Widget>());
        b.name = "PrivacyButton";
        b.kind = WidgetKind::Button;
        auto& o = g.s().rt().scene().CreateObject("Privacy");
        auto& link = o.AddComponent<PrivacyPolicy>();
        link.button.SetName("PrivacyButton");
        g.s().rt().scene().Awaken(o);
        g.s().Steps(2);
        EXPECT_TRUE(urls.opened.empty()) << "nothing opens by itself";
        // Press and release are sent separately to show which half of the click opens the page.
        ASSERT_TRUE(g.s().rt().scene().ui().PressButton("PrivacyButton"));
        EXPECT_TRUE(urls.opened.empty()) << "a press alone opens nothing";
        // Starts after the press, so the refusal has to be logged by the release.
        LogCapture log;
        ASSERT_TRUE(g.s().rt().scene().ui().ReleaseButton("PrivacyButton"));
        EXPECT_EQ(urls.opened.size(), c.opens ? 1u : 0u) << c.address;
        if (!c.opens) { EXPECT_TRUE(log.Contains("not an https address")) << c.address; }
        g.s().rt().services().urls = DefaultServices().urls;
    }
}

TEST(Links, TheStorePageHasASafeDefault) {
    ServiceRoom g;
    RecordingUrls urls;
    g.s().rt().services().urls = &urls;
    auto& o = g.s().rt().scene().CreateObject("Rate");
    // No address is stored in this test, so Rate has to fall back on its own. It is called
    // directly, without a button or a wake.
    o.AddComponent<RaitingButton>().Rate();
    ASSERT_EQ(urls.opened.size(), 1u);
    EXPECT_TRUE(IsHttpsAddress(urls.opened[0]));
    g.s().rt().services().urls = DefaultServices().urls;
}

// The social service's own screens hide the game and show it again.
class CoveringSocial : public SocialService {
public:
    // Stays false even after Init, so the answer never tells a manager that the service is already
    // running.
    bool IsInitialized() const override { return false; }
    // Reports the result inside the call and keeps the second callback, through which the test
    // later plays the part of a screen that covers and uncovers the game.
    void Init(std::function<void(bool)> initialized, std::function<void(bool)> shown) override {
        initialized(ok);
        gameShown = shown;
    }
    void ActivateApp() override { ++activations; }
    std::function<void(bool)> gameShown;
    bool ok = true;
    int activations = 0;
};

// Running, the time scale goes 1, 0, 0, 1; paused, it is 0 throughout. Showing the game must
// therefore lift only the hold that hiding it placed, and not simply set the scale to 1.
TEST(Social, TheGameShownAgainKeepsThePauseThatWasInForce) {
    struct Case {
        bool paused;
        float after;
    } cases[] = {{false, 1.f}, {true, 0.f}};
    for (auto& c : cases) {
        CoveringSocial social;
        FlowGame g(FlowMap(kRoom), [&](MemoryStore& st) { SeasonedPlayer(st); });
        g.s().rt().services().social = &social;
        // The scene's own copy starts the service (the one of the drawing started the default).
        auto& o = g.s().rt().scene().CreateObject("SocialManager2");
        // The managers already in the scene are removed and a step is run before the new one
        // wakes, so that the single activation counted below is its own.
        for (auto* m : g.s().rt().scene().FindObjectsOfType<SocialManager>()) g.s().rt().scene().Destroy(&m->gameObject());
        g.s().Steps(1);
        o.AddComponent<SocialManager>();
        g.s().rt().scene().Awaken(o);
        // Shows that Init was reached, and stops the test before an empty callback would be
        // called.
        ASSERT_TRUE(social.gameShown);
        EXPECT_EQ(social.activations, 1);
        auto& clock = g.s().rt().time();
        if (c.paused) clock.Hold(TimeHold::Pause, 0);
        social.gameShown(false);
        EXPECT_EQ(clock.timeScale, 0.f);
        // Hidden twice but shown once: the holds must not add up, or the running case would stay
        // at 0.
        social.gameShown(false);
        social.gameShown(true);
        EXPECT_EQ(clock.timeScale, c.after) << (c.paused ? "paused" : "running");
        g.s().rt().services().social = DefaultServices().social;
    }
}

}  // namespace
}  // namespace vb::test
