/*
 * Runs one cloud command to its end on the calling thread. It reads the settings from the local
 * store, signs in, then either compares the two sides (status) or hands the merge to CloudSync
 * (push and pull). The services answer through callbacks that set local variables, and Pump keeps
 * polling until a flag says the answer has come. Sign-in must succeed before any of the three
 * commands goes on.
 */
#include "app/cloud_command.hpp"

#include <chrono>
#include <thread>

#include "platform/desktop/cloud_games_service.hpp"
#include "platform/desktop/curl_http.hpp"
#include "platform/store/sqlite_store.hpp"
#include "progression/keys.hpp"
#include "progression/save_game_data.hpp"
#include "services/cloud_save.hpp"

namespace vb {
namespace {

constexpr const char* kUsage =
    "usage: veilbrand cloud status|push|pull [--data-dir DIR]\n"
    "  status   sign in and compare this device's progress with the cloud copy\n"
    "  push     sign in and upload what changed here (the merge keeps the newer side)\n"
    "  pull     sign in and take what changed in the cloud\n"
    "set up with: veilbrand save set cloudUrl http://127.0.0.1:8090, cloudAccount NAME,\n"
    "and cloudToken - (the token is then read from standard input)\n";

// Returns 2, the exit code for bad usage, so callers can return its result directly.
int Usage(std::ostream& err, const std::string& why) {
    err << "veilbrand cloud: " << why << "\n" << kUsage;
    return 2;
}

// Runs the answers of the HTTP client and the main-loop queue until `done`, or until
// well past every request's own time-out.
template <class F>
bool Pump(HttpClient& http, MainLoopQueue& loop, F done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        http.Poll();
        // Sleeps only when the queue had nothing to run and the answer is still outstanding, so
        // chained callbacks run without delay and waiting does not spin a core.
        if (loop.Drain() == 0 && !done()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace

int RunCloudCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string dir;
    std::vector<std::string> words;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--data-dir") {
            if (i + 1 >= args.size()) return Usage(err, "--data-dir needs a folder");
            dir = args[++i];
        } else {
            words.push_back(args[i]);
        }
    }
    if (words.size() == 1 && (words[0] == "help" || words[0] == "--help")) {
        out << kUsage;
        return 0;
    }
    // Exactly one word must remain once --data-dir and its folder are taken out; "push pull" is
    // refused, naming the first word.
    if (words.size() != 1 || (words[0] != "status" && words[0] != "push" && words[0] != "pull"))
        return Usage(err, words.empty() ? "no command given" : "unknown command \"" + words[0] + "\"");
    const std::string cmd = words[0];
    if (dir.empty()) dir = DefaultDataDir();
    auto store = OpenStore(dir);
    CloudSettings settings{keys::Get(*store, keys::cloudUrl), keys::Get(*store, keys::cloudAccount),
                           keys::Get(*store, keys::cloudToken)};
    if (settings.url.empty() || settings.account.empty() || settings.token.empty()) {
        err << "veilbrand cloud: not set up: \"cloudUrl\", \"cloudAccount\" and \"cloudToken\" are needed\n" << kUsage;
        return 1;
    }
    MainLoopQueue loop;
    CurlHttpClient http(true);
    // The lambda holds its own copy of the settings, so the service sees the same account for the
    // whole run.
    CloudGamesService games(http, loop, [settings] { return settings; });

    bool answered = false;
    // Starts as a failure, so a time-out with no callback is reported as a network error.
    SignInStatus signIn = SignInStatus::NetworkError;
    games.Authenticate([&](SignInStatus s) {
        signIn = s;
        answered = true;
    });
    if (!Pump(http, loop, [&] { return answered; }) || signIn != SignInStatus::Success) {
        err << "veilbrand cloud: sign-in to " << settings.url << " as " << settings.account
            << " failed: " << StatusName(signIn) << "\n";
        return 1;
    }
    out << "signed in to " << settings.url << " as " << settings.account << "\n";

    if (cmd == "status") {
        bool done = false;
        SavedGameStatus status = SavedGameStatus::NetworkError;
        SavedGameMetadata meta;
        std::optional<std::string> body;
        // Open and Read are chained: `done` is set either here, when there is nothing to read, or
        // in the inner callback. Setting it before Read answers would end Pump without a body.
        games.Open(CloudSaveSystem::m_saveName, [&](SavedGameStatus s, SavedGameMetadata m) {
            status = s;
            meta = m;
            if (s != SavedGameStatus::Success || !m.exists) {
                done = true;
                return;
            }
            games.Read(m, [&](SavedGameStatus rs, std::optional<std::string> b) {
                status = rs;
                body = std::move(b);
                done = true;
            });
        });
        if (!Pump(http, loop, [&] { return done; }) || status != SavedGameStatus::Success) {
            err << "veilbrand cloud: the saved game could not be read: " << StatusName(status) << "\n";
            return 1;
        }
        // cloudSynced is compared with the present snapshot as text, so any differing field shows
        // as "changed since".
        std::string local = FormatSnapshot(SnapshotFromStore(*store));
        std::string synced = keys::Get(*store, keys::cloudSynced);
        out << "this device: gold " << keys::Get(*store, keys::MyGold) << ", played "
            << keys::Get(*store, keys::playSeconds) << " s, last matched revision "
            << keys::Get(*store, keys::cloudRevision) << (local != synced ? ", changed since" : ", unchanged since")
            << "\n";
        // Having no cloud copy yet is a normal result, so it exits with 0.
        if (!meta.exists || !body) {
            out << "cloud: no saved game yet\n";
            return 0;
        }
        SnapshotParse parsed = ParseSnapshot(*body);
        // A body that does not parse is only reported, with exit code 3; nothing is written on
        // this path.
        if (!parsed.fields) {
            out << "cloud: revision " << meta.revision << ", damaged: " << parsed.error << "\n";
            return 3;
        }
        out << "cloud: revision " << meta.revision << ", gold " << (*parsed.fields)[0] << ", played "
            << meta.playedSeconds << " s" << (*body == local ? ", the same as this device" : "") << "\n";
        return 0;
    }

    CloudSync sync(*store, games, dir);
    bool done = false;
    CloudOutcome outcome;
    // The outcome is copied out of the callback because it is read only after Pump has returned.
    sync.Request(cmd == "push" ? CloudIntent::Save : CloudIntent::Load, [&](const CloudOutcome& o) {
        outcome = o;
        done = true;
    });
    if (!Pump(http, loop, [&] { return done; })) {
        err << "veilbrand cloud: the server did not answer in time; nothing changed\n";
        return 1;
    }
    // Comes before the outcome is examined, so whatever the sync put in the store is flushed on
    // failure too.
    store->Flush();
    if (!outcome.ok) {
        err << "veilbrand cloud: " << outcome.what << "\n";
        // A refused outcome exits with 3, any other failure with 1, so a script can tell them
        // apart.
        return outcome.refused ? 3 : 1;
    }
    out << outcome.what << "\n";
    return 0;
}

}  // namespace vb
