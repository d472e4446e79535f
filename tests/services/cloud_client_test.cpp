// The game's side of the cloud against servers that misbehave, one request at a time
// with its own intent, and the saved-game picker.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/desktop/cloud_games_service.hpp"
#include "platform/desktop/curl_http.hpp"
#include "platform/log.hpp"
#include "progression/keys.hpp"
#include "progression/save_game_data.hpp"
#include "services/cloud_save.hpp"
#include "tests/flow/map_fixture.hpp"
#include "tests/support/raw_http_server.hpp"

namespace vb::test {
namespace {

using nlohmann::json;

// Each call uses a store of its own, so the text depends on the gold alone. The gold is the first
// field: Snapshot(75) begins with "75|", which the fake Commit below relies on when it notes an
// upload.
std::string Snapshot(int gold) {
    MemoryStore s;
    s.SetInt("MyGold", gold);
    return FormatSnapshot(SnapshotFromStore(s));
}

// A device that already matched the cloud at revision 3, then earned gold offline.
void PlayedOffline(MemoryStore& store) {
    store.SetInt("MyGold", 20);
    store.SetInt("cloudRevision", 3);
    // The text is built from a separate store with gold 20, so it matches what this store held at
    // revision 3.
    store.SetString("cloudSynced", Snapshot(20));
    // Has to differ from the 20 inside cloudSynced: 75 against 20 is the offline progress that the
    // tests look for afterwards.
    store.SetInt("MyGold", 75);
}

// The members are declared in the order they need each other: games is built on http and loop, and
// sync on store and games. They are destroyed in reverse, so nothing goes before its user does.
struct Rig {
    MainLoopQueue loop;
    CurlHttpClient http{true};
    MemoryStore store;
    CloudGamesService games;
    CloudSync sync;
    // The settings lambda copies url, because the argument may be a temporary string, as it is in
    // the test below, and the lambda outlives the constructor.
    explicit Rig(const std::string& url)
        : games(http, loop, [url] { return CloudSettings{url, "ann", "token-of-ann"}; }), sync(store, games, "") {
        // Kept short so that a silent server is given up on well before Until stops waiting.
        games.connectTimeout = 1;
        games.totalTimeout = 1.5;
        PlayedOffline(store);
    }
    // Nothing else in the rig drives the transfers or the main loop queue, so an answer can only
    // arrive while this runs. 2000 turns with a sleep of 2 ms each give it at least 4 seconds.
    template <class F>
    bool Until(F done) {
        for (int i = 0; i < 2000 && !done(); ++i) {
            http.Poll();
            loop.Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Asked once more because the loop can end on its count, and the last turn may have
        // brought the answer.
        return done();
    }
    // No answer in time is reported as Canceled, so the caller compares a status and need not
    // handle a missing one.
    SignInStatus SignIn() {
        std::optional<SignInStatus> got;
        games.Authenticate([&](SignInStatus s) { got = s; });
        Until([&] { return got.has_value(); });
        return got.value_or(SignInStatus::Canceled);
    }
};

// A server that signs in fine and then answers the saved game as the case says.
std::string Reply(const std::string& request, const std::string& saveReply) {
    // The raw request text is searched, so the sign-in is told apart by its path and every other
    // request gets the reply of the case.
    if (request.find("/signin") != std::string::npos) return RawHttpServer::HttpText(R"({"account":"ann"})", 200);
    return saveReply;
}

// Each case gets a new server and a new device. Where the sign-in works, all three intents must
// fail and say so; in every case the device's three stored values must come out exactly as
// PlayedOffline left them.
TEST(CloudClient, ADownSlowOrGarbageServerNeverLowersOrLosesLocalProgress) {
    // Revision 4 is one past the device's 3, so the cloud looks newer and the reply is tempting to
    // take. Only the body and the HTTP status differ between the cases that use this.
    auto meta = [](const std::string& body) {
        return json{{"name", "Veilbrand_Save"}, {"revision", 4}, {"playedSeconds", 9}, {"modified", 1}, {"body", body}}.dump();
    };
    // The bad bodies are cut from a good one: substr(4) drops "999|", leaving one field too few,
    // and the non-ASCII case swaps the first 9 for a two-byte character. Gold 999 or 5 turning up
    // in the store would show that a refused reply was used.
    struct Case {
        const char* what;
        RawHttpServer::Mode mode;
        std::string saveReply;
        bool signsIn;
    } cases[] = {
        {"silent", RawHttpServer::Mode::Silent, "", false},
        {"closes", RawHttpServer::Mode::Close, "", false},
        {"not JSON", RawHttpServer::Mode::Reply, RawHttpServer::HttpText("<html>hello</html>"), true},
        {"JSON of another shape", RawHttpServer::Mode::Reply, RawHttpServer::HttpText(R"({"revision":"four"})"), true},
        {"a snapshot of 40 fields", RawHttpServer::Mode::Reply, RawHttpServer::HttpText(meta(Snapshot(999).substr(4))), true},
        {"a snapshot with non-ASCII", RawHttpServer::Mode::Reply,
         RawHttpServer::HttpText(meta(std::string("\xc3\xa9") + Snapshot(999).substr(1))), true},
        {"an overlong snapshot", RawHttpServer::Mode::Reply, RawHttpServer::HttpText(meta(std::string(700, '1') + "|")), true},
        {"a server error", RawHttpServer::Mode::Reply, RawHttpServer::HttpText(R"({"error":"x"})", 500), true},
        {"a write refused every time", RawHttpServer::Mode::Reply, RawHttpServer::HttpText(meta(Snapshot(5)), 409), true},
    };
    for (auto& c : cases) {
        RawHttpServer server(c.mode);
        // Set before the rig exists, so the first request already finds it. It refers to the case
        // in place, which lives as long as the server does.
        server.respond = [&](const std::string& r) { return Reply(r, c.saveReply); };
        Rig rig("http://127.0.0.1:" + std::to_string(server.port()));
        SignInStatus s = rig.SignIn();
        EXPECT_EQ(s == SignInStatus::Success, c.signsIn) << c.what << ": " << StatusName(s);
        if (s == SignInStatus::Success) {
            // Starts after the sign-in, so the lines checked below can only come from the three
            // requests.
            LogCapture log;
            std::optional<CloudOutcome> out;
            // All three go through the same CloudSync, so this also shows that a failed request
            // does not block the one after it.
            for (CloudIntent intent : {CloudIntent::Sync, CloudIntent::Load, CloudIntent::Save}) {
                // Without the reset, Until would return at once on the outcome of the previous
                // intent.
                out.reset();
                rig.sync.Request(intent, [&](const CloudOutcome& o) { out = o; });
                // An assertion that stops the test, since the next line reads the outcome and must
                // not do so when none came.
                ASSERT_TRUE(rig.Until([&] { return out.has_value(); })) << c.what;
                EXPECT_FALSE(out->ok) << c.what << ": " << out->what;
            }
            EXPECT_FALSE(log.Lines().empty()) << "a failure is said in the log: " << c.what;
        }
        // Checked for the cases without a sign-in too. The gold alone is not enough: the revision
        // and the synced text record which cloud copy the device last matched, so a failure must
        // not move them either.
        EXPECT_EQ(rig.store.GetInt("MyGold"), 75) << c.what;
        EXPECT_EQ(rig.store.GetInt("cloudRevision"), 3) << c.what;
        EXPECT_EQ(rig.store.GetString("cloudSynced"), Snapshot(20)) << c.what;
        for (auto& r : server.Requests()) EXPECT_NE(r.find("Authorization: Bearer token-of-ann"), std::string::npos);
    }
}

// A games service that answers when the test says, and keeps what it was asked.
class ScriptedGames : public GamesService {
public:
    // Answers inside the call, so the sign-in is over before Authenticate returns.
    void Authenticate(std::function<void(SignInStatus)> done) override { done(SignInStatus::Success); }
    bool Authenticated() const override { return true; }
    std::string UserName() const override { return "ann"; }
    // The one call here that holds its answer back. A request stops at this point until
    // AnswerOpen, which lets a test look at what is waiting.
    void Open(const std::string& name, std::function<void(SavedGameStatus, SavedGameMetadata)> done) override {
        asked.push_back("open");
        pendingOpen.push_back(std::move(done));
    }
    void Read(const SavedGameMetadata&, std::function<void(SavedGameStatus, std::optional<std::string>)> done) override {
        asked.push_back("read");
        done(SavedGameStatus::Success, cloudBody);
    }
    // Notes only the gold of the upload, cut at the first '|', so Snapshot(75) is logged as
    // "commit 75". The new state is stored before done runs, because done may start the next
    // request, whose open must see this revision.
    void Commit(const SavedGameMetadata& game, const SavedGameUpdate& u, const std::string& bytes,
                std::function<void(SavedGameStatus, SavedGameMetadata)> done) override {
        asked.push_back("commit " + bytes.substr(0, bytes.find('|')));
        meta.revision = game.revision + 1;
        meta.exists = true;
        meta.playedSeconds = u.playedSeconds;
        cloudBody = bytes;
        done(SavedGameStatus::Success, meta);
    }
    // The same answer is given each time, so a picker that reopens after a cancel is cancelled
    // again.
    void ShowSelectUI(const std::string& title, int maxEntries, bool, bool,
                      std::function<void(SelectUIStatus, SavedGameMetadata)> done) override {
        ++pickers;
        lastTitle = title;
        done(pickerAnswer, meta);
    }
    // Needs at least one waiting open. The callback is moved out and its slot erased before the
    // call, because it may run a whole request and open the next one, which changes this same
    // vector.
    void AnswerOpen() {
        auto d = std::move(pendingOpen.front());
        pendingOpen.erase(pendingOpen.begin());
        d(SavedGameStatus::Success, meta);
    }
    // Revision 3 equals the cloudRevision set by PlayedOffline, so the cloud has not moved since
    // that device last matched it.
    SavedGameMetadata meta{"Veilbrand_Save", true, 3, 0, 0, ""};
    std::string cloudBody;
    std::vector<std::function<void(SavedGameStatus, SavedGameMetadata)>> pendingOpen;
    std::vector<std::string> asked;
    SelectUIStatus pickerAnswer = SelectUIStatus::UserClosedUI;
    int pickers = 0;
    std::string lastTitle;
};

TEST(CloudClient, RequestsRunOneAtATimeEachWithItsOwnIntent) {
    MemoryStore store;
    PlayedOffline(store);
    ScriptedGames games;
    // The same text as cloudSynced, so only the device has changed and the save may upload without
    // a merge.
    games.cloudBody = Snapshot(20);
    CloudSync sync(store, games, "");
    std::vector<std::string> done;
    // A save and a load asked for close together: the save still uploads, the load
    // still only loads, and the second waits for the first.
    sync.Request(CloudIntent::Save, [&](const CloudOutcome& o) { done.push_back("save: " + o.what); });
    sync.Request(CloudIntent::Load, [&](const CloudOutcome& o) { done.push_back("load: " + o.what); });
    EXPECT_EQ(games.pendingOpen.size(), 1u) << "one request at a time";
    // Read and commit answer at once, so this single call takes the save from its open to its end
    // and then starts the waiting load, which stops at its own open.
    games.AnswerOpen();
    EXPECT_EQ(games.asked, (std::vector<std::string>{"open", "read", "commit 75", "open"}));
    games.AnswerOpen();
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[0], "save: uploaded (revision 4)");
    // Compares only the start of the message; the rest may vary and is printed on failure.
    EXPECT_EQ(done[1].rfind("load: in step", 0), 0u) << done[1];
    EXPECT_EQ(store.GetInt("MyGold"), 75);
    // Nothing in the test sets saveGold, so the 75 was written by the sync.
    EXPECT_EQ(store.GetInt("saveGold"), 75);
    EXPECT_EQ(store.GetInt("cloudRevision"), 4);
    // Uploads waiting together are one: the snapshot is built when it runs.
    sync.Request(CloudIntent::Save);
    sync.Request(CloudIntent::Save);
    sync.Request(CloudIntent::Save);
    games.AnswerOpen();
    EXPECT_TRUE(games.pendingOpen.size() <= 1u);
}

struct PickerRoom : FlowGame {
    ScriptedGames games;
    PickerRoom() : FlowGame(FlowMap("\n#   P   #\n#########\n")) {
        // The base has already built the game with the default service, so the fake is put in
        // place here and the steps that follow reach it.
        s().rt().services().games = &games;
        s().Steps(2);
        // The sign-in's own merge, answered: there is nothing in the cloud to take.
        while (!games.pendingOpen.empty()) games.AnswerOpen();
    }
    // The fake is a member and is destroyed before the FlowGame base, so the game must stop
    // pointing at it first.
    ~PickerRoom() { s().rt().services().games = DefaultServices().games; }
};

// The fake repeats its answer, so a cancel gives two pickers: the first, and one reopening whose
// cancel is final. The other three answers must leave it at one.
TEST(CloudClient, ThePickerReopensOnceAfterACancelAndNeverAfterAnError) {
    struct Case {
        SelectUIStatus answer;
        int shown;
    } cases[] = {{SelectUIStatus::UserClosedUI, 2}, {SelectUIStatus::InternalError, 1},
                 {SelectUIStatus::TimeoutError, 1}, {SelectUIStatus::SavedGameSelected, 1}};
    for (auto& c : cases) {
        PickerRoom g;
        g.games.pickerAnswer = c.answer;
        auto* cloud = CloudSaveSystem::MyInstance();
        ASSERT_NE(cloud, nullptr);
        // Drops the open of the room's own sign-in; otherwise asked[0] would look like a merge in
        // every case.
        g.games.asked.clear();
        cloud->showUI();
        g.s().Steps(2);
        EXPECT_EQ(g.games.pickers, c.shown) << StatusName(c.answer);
        EXPECT_EQ(g.games.lastTitle, "ann's saves");
        // Choosing the saved game merges it at once.
        bool merged = !g.games.asked.empty() && g.games.asked[0] == "open";
        EXPECT_EQ(merged, c.answer == SelectUIStatus::SavedGameSelected) << StatusName(c.answer);
    }
}

TEST(CloudClient, AnUploadAskedForJustBeforeASceneChangeStillFinishes) {
    PickerRoom g;
    auto* cloud = CloudSaveSystem::MyInstance();
    ASSERT_NE(cloud, nullptr);
    g.games.asked.clear();
    // With no saved game to read, the request goes from open straight to commit, which is why no
    // "read" is expected below.
    g.games.meta = SavedGameMetadata{.name = "Veilbrand_Save"};  // nothing in the cloud yet
    g.store.SetInt("MyGold", 33);
    cloud->SaveToCloud();
    // The save is still waiting for its open when its scene is replaced by a fresh load of the
    // same file.
    g.s().rt().LoadSceneFileNow(g.s().rt().scene().file);
    g.s().Steps(2);
    ASSERT_FALSE(g.games.pendingOpen.empty());
    // Opens are answered in the order they were asked, so this one belongs to the upload.
    g.games.AnswerOpen();
        // The upload outlived its scene; the new scene's sign-in merges after it.
    ASSERT_GE(g.games.asked.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(g.games.asked.begin(), g.games.asked.begin() + 2),
              (std::vector<std::string>{"open", "commit 33"}));
    EXPECT_EQ(CloudSaveSystem::MyInstance(), cloud);
}

}  // namespace
}  // namespace vb::test

namespace vb::test {
namespace {

TEST(CloudClient, TheMenuCornerSaysWhereTheCloudStandsAndItsButtonActsOnIt) {
    PickerRoom g;
    auto& ui = g.s().rt().scene().ui();
    // The room's scene is given both widgets by hand, under the names the panel is told to look
    // for, before the panel wakes.
    for (const char* name : {"CloudButton", "CloudStatus"}) {
        auto w = std::make_unique<Widget>();
        w->name = name;
        w->kind = std::string(name) == "CloudButton" ? WidgetKind::Button : WidgetKind::Label;
        ui.root().Add(std::move(w));
    }
    auto& o = g.s().rt().scene().CreateObject("Corner");
    auto& panel = o.AddComponent<CloudPanel>();
    panel.button.SetName("CloudButton");
    panel.status.SetName("CloudStatus");
    g.s().rt().scene().Awaken(o);
    g.s().Steps(2);
    EXPECT_EQ(g.widget("CloudStatus").text.rfind("Cloud: ann", 0), 0u) << g.widget("CloudStatus").text;
    // Signed in: the button opens the saved-game list.
    ASSERT_TRUE(g.Click("CloudButton"));
    EXPECT_EQ(g.games.pickers, 2) << "shown, cancelled, shown once more";
    // Signed out (no service set up): the button signs in again, and says so.
    NoGamesService none(*DefaultServices().mainLoop);
    // Swapped while the panel is alive, so the button has to go by the service in force at the
    // click.
    g.s().rt().services().games = &none;
    ASSERT_TRUE(g.Click("CloudButton"));
    g.s().Steps(2);
    EXPECT_EQ(g.widget("CloudStatus").text, "Cloud: not set up - progress stays on this device");
    // Pressed again while not set up: the corner tells how to set it up, at once and
    // after the retry, with no "signing in..." in between.
    const std::string howTo =
        "Cloud: not set up - progress stays on this device\nTo sync, set cloudUrl, cloudAccount and cloudToken";
    ASSERT_TRUE(g.Click("CloudButton"));
    for (int step = 0; step < 3; ++step) {
        g.s().Steps(1);
        EXPECT_EQ(g.widget("CloudStatus").text, howTo) << "step " << step;
    }
    // The local service is destroyed before the room, so the room's own is put back while both
    // still exist.
    g.s().rt().services().games = &g.games;
}

}  // namespace
}  // namespace vb::test

namespace vb::test {
namespace {

TEST(CloudClient, EverySceneStartMergesAgainWithTheOneCloudSaveOfTheRun) {
    PickerRoom g;
    auto* cloud = CloudSaveSystem::MyInstance();
    g.games.asked.clear();
    // Two rounds, so the second starts from a scene that was itself reloaded.
    for (int scene = 0; scene < 2; ++scene) {
        g.s().rt().LoadSceneFileNow(g.s().rt().scene().file);
        g.s().Steps(2);
        ASSERT_EQ(g.games.pendingOpen.size(), 1u) << "the new scene's sign-in asked for the saved game";
        g.games.AnswerOpen();
        EXPECT_NE(SignInManager::MyInstance(), nullptr);
        EXPECT_EQ(CloudSaveSystem::MyInstance(), cloud);
        // A further copy brought in by the reload would make this 2.
        EXPECT_EQ(g.s().rt().scene().FindObjectsOfType<CloudSaveSystem>().size(), 1u);
    }
}

}  // namespace
}  // namespace vb::test
