// The screens of the desktop services: every button they show is one an input script
// may name (the script check knows them), and a scripted run watches a video.
#include <gtest/gtest.h>

#include <functional>

#include "app/desktop_services.hpp"
#include "platform/headless/input_script.hpp"
#include "platform/scripted_http.hpp"
#include "tests/services/cloud_fixture.hpp"

namespace vb::test {
namespace {

// Walks the whole tree below the given widget, the widget itself included, and gathers the names
// of its buttons. Hidden buttons count as well, since the walk does not look at whether a widget
// is active, and two buttons of one name give one entry.
std::set<std::string> ButtonsUnder(Widget& w) {
    std::set<std::string> out;
    // A std::function, because the lambda has to call itself by name for the children.
    std::function<void(Widget&)> walk = [&](Widget& x) {
        if (x.kind == WidgetKind::Button) out.insert(x.name);
        for (auto& c : x.children) walk(*c);
    };
    walk(w);
    return out;
}

// An empty set of shown buttons gives false. Otherwise an overlay that came up without buttons
// would pass as having no unknown ones.
bool Within(const std::set<std::string>& shown, const std::set<std::string>& known) {
    for (auto& s : shown)
        if (!known.count(s)) return false;
    return !shown.empty();
}

TEST(ServiceScreens, EveryButtonTheyShowIsKnownToTheScriptCheck) {
    MainLoopQueue loop;
    OverlayScreens screens;
    UiTree ui;
    const auto known = DesktopServices::ScreenButtons();

    DesktopRewardedVideos videos(loop, screens);
    videos.Show("ChestReward", [] {});
    // The Tick has to come before the search: the result of Find is dereferenced at once, so the
    // overlay must already be in the tree.
    screens.Tick(0, ui);
    EXPECT_TRUE(Within(ButtonsUnder(*ui.Find("AdOverlay")), DesktopRewardedVideos::ButtonNames()));
    // One OverlayScreens and one tree serve all three screens, so each is closed and ticked away
    // before the next is asked for.
    ui.ClickButton("AdClose");
    screens.Tick(0, ui);

    DesktopReview review(loop, screens);
    // The launch sits inside the request's callback because it needs the ticket that only the
    // callback receives. Both are through once the queue has been drained, and the next Tick can
    // show the screen.
    review.RequestReviewFlow([&](std::optional<ReviewTicket> t, const std::string&) {
        review.LaunchReviewFlow(*t, [](const std::string&) {});
    });
    loop.Drain();
    screens.Tick(0, ui);
    EXPECT_TRUE(Within(ButtonsUnder(*ui.Find("ReviewOverlay")), DesktopReview::ButtonNames()));
    ui.ClickButton("ReviewNotNow");
    screens.Tick(0, ui);

    ScriptedHttp http;
    // Answers by address: a sign-in gets the account, and anything else gets a list of one saved
    // game, so the picker has an entry with its buttons to show.
    http.responder = [](const HttpRequest& r) {
        if (r.url.find("/signin") != std::string::npos) return HttpReply::Text(200, R"({"account":"ann"})");
        return HttpReply::Text(200, R"({"saves":[{"name":"Veilbrand_Save","revision":2,"playedSeconds":61,"modified":5}]})");
    };
    CloudGamesService games(http, loop, [] { return CloudSettings{"http://127.0.0.1:1", "ann", "token-of-ann"}; }, &screens);
    games.Authenticate([](SignInStatus) {});
    // The sign-in is answered here, before the list is asked for. The Poll after ShowSelectUI does
    // the same for the list, and only then does the Tick have entries to draw.
    http.Poll();
    games.ShowSelectUI("ann's saves", 3, true, true, [](SelectUIStatus, SavedGameMetadata) {});
    http.Poll();
    screens.Tick(0, ui);
    ASSERT_NE(ui.Find("SavePickerOverlay"), nullptr);
    EXPECT_TRUE(Within(ButtonsUnder(*ui.Find("SavePickerOverlay")), CloudGamesService::ButtonNames()));
    // The picker's names are also looked up in the set for all screens, one by one, so that a
    // failure prints the button that is not in it.
    for (auto& b : ButtonsUnder(*ui.Find("SavePickerOverlay"))) EXPECT_TRUE(known.count(b)) << b;
}

// The back key leaves each screen as its own way out does (the video's is played
// through the whole game in ads_test): the rating for later, the list cancelled.
TEST(ServiceScreens, TheBackKeyLeavesEachAsItsWayOutDoes) {
    MainLoopQueue loop;
    OverlayScreens screens;
    UiTree ui;

    DesktopReview review(loop, screens);
    // The optional tells "the callback never ran" (empty) from "it ran with no error" (an empty
    // string).
    std::optional<std::string> reviewed;
    review.RequestReviewFlow([&](std::optional<ReviewTicket> t, const std::string&) {
        review.LaunchReviewFlow(*t, [&](const std::string& e) { reviewed = e; });
    });
    loop.Drain();
    screens.Tick(0, ui);
    ASSERT_TRUE(screens.Covering());
    // Back acts on the screen, the Tick lets the overlays catch up, and the Drain runs what was
    // queued. The result is read only after all three.
    screens.Back(ui);
    screens.Tick(0, ui);
    loop.Drain();
    EXPECT_FALSE(screens.Covering());
    EXPECT_EQ(reviewed, std::optional<std::string>("")) << "the flow ends as with Not now";

    ScriptedHttp http;
    http.responder = [](const HttpRequest& r) {
        if (r.url.find("/signin") != std::string::npos) return HttpReply::Text(200, R"({"account":"ann"})");
        return HttpReply::Text(200, R"({"saves":[{"name":"Veilbrand_Save","revision":2,"playedSeconds":61,"modified":5}]})");
    };
    CloudGamesService games(http, loop, [] { return CloudSettings{"http://127.0.0.1:1", "ann", "token-of-ann"}; }, &screens);
    games.Authenticate([](SignInStatus) {});
    http.Poll();
    // Stays empty until the picker answers, so a back key that closed the screen without telling
    // the caller would fail below.
    std::optional<SelectUIStatus> picked;
    games.ShowSelectUI("ann's saves", 3, true, true, [&](SelectUIStatus s, SavedGameMetadata) { picked = s; });
    http.Poll();
    screens.Tick(0, ui);
    ASSERT_TRUE(screens.Covering());
    screens.Back(ui);
    screens.Tick(0, ui);
    loop.Drain();
    EXPECT_FALSE(screens.Covering());
    EXPECT_EQ(picked, std::optional<SelectUIStatus>(SelectUIStatus::UserClosedUI)) << "as Cancel, not a choice";
}

// The cloud copy cannot be had back: Delete asks first, and backing out (Keep, the back
// key) keeps it; only the answer Delete sends the request.
TEST(ServiceScreens, DeletingASavedGameAsksFirst) {
    MainLoopQueue loop;
    OverlayScreens screens;
    UiTree ui;
    ScriptedHttp http;
    // The DELETE is told apart by its method and must be tested before the last line, which would
    // answer it with the list.
    http.responder = [](const HttpRequest& r) {
        if (r.url.find("/signin") != std::string::npos) return HttpReply::Text(200, R"({"account":"ann"})");
        if (r.method == "DELETE") return HttpReply::Text(200, "{}");
        return HttpReply::Text(200, R"({"saves":[{"name":"Veilbrand_Save","revision":2,"playedSeconds":61,"modified":5}]})");
    };
    CloudGamesService games(http, loop, [] { return CloudSettings{"http://127.0.0.1:1", "ann", "token-of-ann"}; }, &screens);
    games.Authenticate([](SignInStatus) {});
    http.Poll();
    games.ShowSelectUI("ann's saves", 3, true, true, [](SelectUIStatus, SavedGameMetadata) {});
    http.Poll();
    screens.Tick(0, ui);
    // Counts over everything sent so far, sign-in and list included, so the number is a running
    // total for the whole test and not for one step.
    auto deletes = [&] {
        int n = 0;
        for (auto& s : http.sent) n += s.request.method == "DELETE";
        return n;
    };
    // A widget may be in the tree and yet be hidden, so being found is not enough: it and its
    // parents must be active too.
    auto shown = [&](const char* name) { return ui.Find(name) != nullptr && ui.Find(name)->activeInHierarchy(); };
    // Asked, and kept: by its button, then by the back key.
    for (bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "the back key" : "Keep");
        ASSERT_TRUE(ui.ClickButton("SaveDelete1"));
        screens.Tick(0, ui);
        EXPECT_TRUE(shown("SaveDeleteYes"));
        // While the question is up the list's entry must be gone from view, or both could be
        // clicked at once.
        EXPECT_FALSE(shown("SaveEntry1"));
        if (byKey) screens.Back(ui);
        else ASSERT_TRUE(ui.ClickButton("SaveDeleteNo"));
        screens.Tick(0, ui);
        // The count is taken after the Tick and the Poll, so a request started by backing out
        // would be in it.
        http.Poll();
        EXPECT_EQ(deletes(), 0);
        EXPECT_TRUE(shown("SaveEntry1")) << "the list again";
        // The back key leaves the question only. The picker itself stays open, and the second pass
        // of the loop relies on that.
        EXPECT_TRUE(screens.Covering());
    }
    ASSERT_TRUE(ui.ClickButton("SaveDelete1"));
    screens.Tick(0, ui);
    ASSERT_TRUE(ui.ClickButton("SaveDeleteYes"));
    http.Poll();
    loop.Drain();
    screens.Tick(0, ui);
    // One in total: neither of the two refusals above added a request.
    EXPECT_EQ(deletes(), 1);
    // The responder goes on listing the save after the DELETE, so a list fetched anew would not be
    // empty. The entry has to go because the deletion succeeded.
    EXPECT_TRUE(shown("SavePickerEmpty"));
}

// Two devices play the same route for the same time and differ only in the two clicks added for
// the first, so the gold can be compared exactly without knowing the amount.
TEST(ServiceScreens, AScriptedRunWatchesTheVideoAndDoublesTheGold) {
    fs::path dir = FreshDir("x2");
    Device d(dir, "d");
    d.Set("FirstTime", "1");
    // The route's last line, and the end screen's count-up after it, come first.
    std::string route = Slurp(fs::path(VB_SOURCE_DIR) / "data/scripts/1-1.txt");
    // Finds the time on the route's last line. The search starts at size - 2 to step over the
    // final newline, and atof reads the leading number and stops at the word after it. A last line
    // starting with 52.5 gives an end of 57.5: the doubling button is clicked at 57.5, the video
    // closed at 63.5, and the run stops at 65.5.
    double end = std::atof(route.substr(route.rfind('\n', route.size() - 2) + 1).c_str()) + 5;
    // The added lines go straight after the route's text, so the route must end in a newline. The
    // stream is a temporary, closed at the semicolon, so the file is complete before the run reads
    // it.
    std::ofstream(dir / "s.txt") << route << end << " click X2Button\n" << end + 6 << " click AdClose\n";
    std::string seconds = std::to_string(end + 8);
    ASSERT_EQ(d.Run("--headless --scene 1 --seconds " + seconds + " --input " + (dir / "s.txt").string()), 0) << d.lastErr;
    Device plain(dir, "p");
    plain.Set("FirstTime", "1");
    ASSERT_EQ(plain.Run("--headless --scene 1 --seconds " + seconds + " --input " + VB_SOURCE_DIR + "/data/scripts/1-1.txt"), 0);
    // Without this a route that earns nothing would pass the next check, as 0 is twice 0.
    EXPECT_GT(plain.Gold(), 0);
    EXPECT_EQ(d.Gold(), 2 * plain.Gold()) << d.lastErr;
}

}  // namespace
}  // namespace vb::test
