// veilbrand: the game in a window, or headless with scripted input, or `save` over
// the player's progress. Exit codes: 0 done, 2 bad usage, 3 bad data.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/cloud_command.hpp"
#include "app/desktop_services.hpp"
#include "app/frame_stats.hpp"
#include "app/game_setup.hpp"
#include "app/save_command.hpp"
#include "bosses/register.hpp"
#include "player/player_stat.hpp"
#include "platform/desktop/curl_http.hpp"
#include "platform/headless/input_script.hpp"
#include "platform/log.hpp"
#include "platform/sdl/sdl_platform.hpp"
#include "platform/store/sqlite_store.hpp"
#include "progression/equipment.hpp"

using namespace vb;

namespace {

const char* kUsage =
    "usage: veilbrand [options]            play in a window\n"
    "       veilbrand --headless [options] run with no window and no sound\n"
    "       veilbrand save COMMAND ...      read or change saved progress (veilbrand save help)\n"
    "       veilbrand cloud status|push|pull [--data-dir DIR]   the cloud saved game\n"
    "options:\n"
    "  --scene N        start scene (default 0, the menu)\n"
    "  --map FILE       start a map file directly\n"
    "  --seed S         seed of the game's random generator (default 1)\n"
    "  --seconds T      game seconds to run, then quit\n"
    "  --input FILE     scripted input (headless, or played in the window)\n"
    "  --data-dir DIR   where saved progress lives\n"
    "  --report json    print the final state as one JSON object\n"
    "  --trace FILE     one JSON line per physics step with the hero's state\n"
    "  --screenshot FILE  save the last frame as PNG (window)\n"
    "  --renderer software|accelerated  what draws the window (default: the graphics\n"
    "                   card's, SDL's software renderer where OpenGL is a software one)\n"
    "  --frame-stats    print what the frames cost as one JSON object (window)\n";

struct Options {
    bool headless = false;
    int scene = 0;
    std::string map;
    uint64_t seed = 1;
    double seconds = -1;
    std::string input;
    std::string dataDir;
    bool report = false;
    std::string trace;
    std::string screenshot;
    RendererChoice renderer = RendererChoice::Automatic;
    bool rendererGiven = false;
    bool frameStats = false;
};

int Usage(const std::string& why) {
    std::cerr << "veilbrand: " << why << "\n" << kUsage;
    return 2;
}

// The longest run asked for: some hundred days of game time, far past any soak, and
// still a frame count a long holds.
constexpr double kMaxSeconds = 1e7;

// Whole numbers are read as whole numbers, in plain decimal: "1.5", "1e3", "0x1", "nan"
// and anything out of the type's range are refused rather than cast.
template <class T>
bool ParseWhole(const std::string& s, T& out) {
    if (s.empty() || s[0] == '+') return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc{} && end == s.data() + s.size();
}

bool ParseSeconds(const std::string& s, double& out) {
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc{} && end == s.data() + s.size() && std::isfinite(out) && out >= 0 && out <= kMaxSeconds;
}

// Returns -1 when parsing succeeded, else the exit code.
int ParseOptions(const std::vector<std::string>& a, Options& o) {
    for (size_t i = 0; i < a.size(); ++i) {
        const std::string& k = a[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= a.size()) return false;
            out = a[++i];
            return true;
        };
        std::string v;
        if (k == "--headless") o.headless = true;
        else if (k == "--help" || k == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (k == "--scene") {
            if (!value(v) || !ParseWhole(v, o.scene) || o.scene < 0)
                return Usage("--scene takes a scene number (a whole number from 0), not \"" + v + "\"");
        } else if (k == "--map") {
            if (!value(o.map)) return Usage("--map takes a file");
        } else if (k == "--seed") {
            if (!value(v) || !ParseWhole(v, o.seed))
                return Usage("--seed takes a whole number from 0 to 18446744073709551615, not \"" + v + "\"");
        } else if (k == "--seconds") {
            if (!value(v) || !ParseSeconds(v, o.seconds))
                return Usage("--seconds takes a number of seconds from 0 to 10000000, not \"" + v + "\"");
        } else if (k == "--input") {
            if (!value(o.input)) return Usage("--input takes a file");
            std::error_code ec;
            if (std::filesystem::is_directory(o.input, ec)) return Usage("--input takes a file; " + o.input + " is a folder");
        } else if (k == "--data-dir") {
            if (!value(o.dataDir)) return Usage("--data-dir takes a folder");
        } else if (k == "--report") {
            if (!value(v) || v != "json") return Usage("--report takes json");
            o.report = true;
        } else if (k == "--trace") {
            if (!value(o.trace)) return Usage("--trace takes a file");
        } else if (k == "--screenshot") {
            if (!value(o.screenshot)) return Usage("--screenshot takes a file");
        } else if (k == "--renderer") {
            if (!value(v) || (v != "software" && v != "accelerated"))
                return Usage("--renderer takes software or accelerated, not \"" + v + "\"");
            o.renderer = v == "software" ? RendererChoice::Software : RendererChoice::Accelerated;
            o.rendererGiven = true;
        } else if (k == "--frame-stats") {
            o.frameStats = true;
        } else {
            return Usage("unknown option " + k);
        }
    }
    if (o.headless && o.seconds < 0) return Usage("--headless needs --seconds T");
    // Headless draws nothing: what draws the window and what its frames cost mean nothing there.
    if (o.headless && o.rendererGiven) return Usage("--renderer is for the window, not --headless");
    if (o.headless && o.frameStats) return Usage("--frame-stats measures the window, not --headless");
    if (!o.dataDir.empty()) {
        // Only a folder that is not one is a mistake of the command line; a store file
        // that cannot be used is reported by the store, and play goes on in memory.
        std::string problem = StoreLocationProblem(o.dataDir);
        std::error_code ec;
        if (!problem.empty() && !std::filesystem::is_directory(o.dataDir, ec)) return Usage("--data-dir: " + problem);
    }
    return -1;
}

bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// Opens the first scene. The stat keys of the equipment worn are written only once a
// scene has been built, so a run that refuses its map changes nothing in the store.
void StartGame(Runtime& rt, SettingsStore& store, const Options& o) {
    rt.onSceneBuilt = [&store](Scene&) { WearEquipped(store, Catalogue()); };
    if (o.map.empty()) {
        rt.LoadSceneNow(o.scene);
        return;
    }
    // A file of the play order is that map; any other file is a draft, which plays but
    // leaves the saved progress as it was.
    int index = rt.SceneIndexOfFile(o.map);
    if (index >= 0) rt.LoadSceneFileNow(o.map, index);
    else rt.LoadDraftFileNow(o.map);
}

// Reads the --input script, if any; false (with the message given) when it cannot.
bool LoadInputScript(const Options& o, std::vector<ScriptEvent>& events) {
    if (o.input.empty()) return true;
    std::string text;
    if (!ReadFile(o.input, text)) {
        std::cerr << "veilbrand: cannot read the input script " << o.input << "\n";
        return false;
    }
    try {
        events = ParseInputScript(text);
        CheckScriptButtons(events, DataDir() + "/ui", DesktopServices::ScreenButtons());
    } catch (const ScriptError& e) {
        std::cerr << "veilbrand: " << o.input << ": " << e.what() << "\n";
        return false;
    }
    return true;
}

int RunHeadless(const Options& o) {
    std::vector<ScriptEvent> events;
    if (!LoadInputScript(o, events)) return 3;
    std::ofstream trace;
    if (!o.trace.empty()) {
        trace.open(o.trace, std::ios::binary);
        if (!trace) {
            std::cerr << "veilbrand: cannot write the trace " << o.trace << "\n";
            return 3;
        }
    }
    auto store = OpenStore(o.dataDir);
    SilentAudio audio(DataDir() + "/sounds");
    // Headless waits for each answer in the next frame, so a scripted run does not
    // depend on how fast a server happens to answer. The client outlives the runtime,
    // whose objects may cancel their requests as they go.
    CurlHttpClient http(true);
    // The services outlive the runtime too: its scene's objects let go of them as the
    // scene is torn down.
    DesktopServices services(*store, o.dataDir.empty() ? DefaultDataDir() : o.dataDir, http, false);
    Runtime rt(*store, audio, o.seed);
    rt.services().http = &http;
    SetupGame(rt);
    services.Install(rt);
    try {
        StartGame(rt, *store, o);
    } catch (const DataError& e) {
        std::cerr << "veilbrand: " << e.what() << "\n";
        return 3;
    }
    double clock = 0;
    if (trace) {
        // `t` is the game's clock, which a hit stop or a slow motion holds back; `clock`
        // is the run's own, the one input scripts are timed by: where the frame holding
        // the step ends, so that an input given at that time comes just after the step,
        // rounded down so that it still meets that frame.
        rt.onFixedStep = [&] {
            double frameEnd = clock + 1.0 / 60.0;
            nlohmann::json hero = HeroReport();
            if (!hero.is_null())
                if (auto* stat = PlayerStat::MyInstance(); stat && stat->health) hero["health"] = stat->health->currentValue;
            nlohmann::json line{{"step", rt.time().fixedStepCount}, {"t", std::round(rt.time().fixedTime * 10000) / 10000},
                                {"clock", std::floor(frameEnd * 10000 + 1e-7) / 10000}, {"scene", rt.activeSceneIndex()},
                                {"hero", hero}, {"boss", BossTrace()}};
            AddTraceFight(line, line["hero"]);
            trace << line.dump() << "\n";
        };
    }
    InputScriptPlayer script(std::move(events));
    const double dt = 1.0 / 60.0;
    const long long frames = std::llround(o.seconds / dt);
    for (long long f = 0; f < frames && !rt.quitRequested(); ++f) {
        for (auto& miss : script.Apply(clock, rt.input(), rt.scene().ui())) LogLine("input script: " + miss);
        rt.Frame(static_cast<float>(dt));
        clock = (f + 1) * dt;
        if (!rt.lastLoadError.empty()) {
            std::cerr << "veilbrand: " << rt.lastLoadError << "\n";
            return 3;
        }
    }
    rt.FlushStore();
    if (o.report) std::cout << RunReport(rt, clock).dump() << std::endl;
    return 0;
}

int RunWindow(const Options& o) {
    // A script plays in the window too (a demonstration, or a look at a recorded route),
    // alongside whatever the player presses.
    std::vector<ScriptEvent> events;
    if (!LoadInputScript(o, events)) return 3;
    std::string why;
    if (!SdlPlatform::HasDisplay(&why)) {
        std::cerr << "veilbrand: no display to open a window on" << (why.empty() ? "" : " (" + why + ")")
                  << "; run `veilbrand --headless --seconds T` instead\n";
        return 1;
    }
    SdlPlatform platform;
    WindowOptions wo;
    wo.soundDir = DataDir() + "/sounds";
    wo.renderer = o.renderer;
    std::string error;
    if (!platform.Init(wo, error)) {
        std::cerr << "veilbrand: cannot open a window (" << error << "); run `veilbrand --headless --seconds T` instead\n";
        return 1;
    }
    auto store = OpenStore(o.dataDir);
    CurlHttpClient http;
    // The services outlive the runtime too: its scene's objects let go of them as the
    // scene is torn down.
    DesktopServices services(*store, o.dataDir.empty() ? DefaultDataDir() : o.dataDir, http, true);
    Runtime rt(*store, platform.audio(), o.seed);
    rt.services().http = &http;
    SetupGame(rt);
    services.Install(rt);
    try {
        StartGame(rt, *store, o);
    } catch (const DataError& e) {
        std::cerr << "veilbrand: " << e.what() << "\n";
        return 3;
    }
    const bool scripted = !events.empty();
    InputScriptPlayer script(std::move(events));
    double clock = 0;
    double dt = 1.0 / 60.0;
    long long frame = 0;
    const long long scriptedFrames = o.seconds >= 0 ? std::llround(o.seconds * 60.0) : 0;
    FrameStats stats;
    stats.Start();
    while (true) {
        platform.SetTargetFps(rt.targetFrameRate);
        if (!platform.PumpEvents(rt.input(), &rt.scene().ui(), [&] { rt.FlushStore(); })) break;
        if (rt.quitRequested()) break;
        for (auto& miss : script.Apply(clock, rt.input(), rt.scene().ui())) LogLine("input script: " + miss);
        rt.Frame(static_cast<float>(dt));
        ++frame;
        // A script's frames are counted as headless counts them, so that a run of T
        // seconds is the same frames in the window as there.
        clock = scripted ? static_cast<double>(frame) * (1.0 / 60.0) : clock + dt;
        DrawScene(rt.scene(), platform.renderer());
        bool last = o.seconds >= 0 && (scripted ? frame >= scriptedFrames : clock >= o.seconds);
        if (last && !o.screenshot.empty()) platform.SaveScreenshot(o.screenshot);
        platform.renderer().Present();
        stats.Presented();
        if (last) break;
        dt = platform.WaitFrame();
        // With a script the run keeps the headless game's even frames, so a recorded
        // route plays in the window exactly as it does headless.
        if (scripted) dt = 1.0 / 60.0;
    }
    rt.FlushStore();
    if (o.report) std::cout << RunReport(rt, clock).dump() << std::endl;
    if (o.frameStats) std::cout << stats.Report(platform.rendererName(), platform.vsync(), rt.targetFrameRate).dump() << std::endl;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "save") {
        // The subcommand reads --data-dir itself, wherever it stands.
        std::vector<std::string> rest(args.begin() + 1, args.end());
        return RunSaveCommand(rest, "", std::cout, std::cerr);
    }
    if (!args.empty() && args[0] == "cloud") {
        std::vector<std::string> rest(args.begin() + 1, args.end());
        return RunCloudCommand(rest, std::cout, std::cerr);
    }
    Options o;
    if (int code = ParseOptions(args, o); code >= 0) return code;
    try {
        return o.headless ? RunHeadless(o) : RunWindow(o);
    } catch (const DataError& e) {
        std::cerr << "veilbrand: " << e.what() << "\n";
        return 3;
    } catch (const ScriptError& e) {
        // A script naming a button the scene does not have, found as it plays.
        std::cerr << "veilbrand: " << o.input << ": " << e.what() << "\n";
        return 3;
    }
}
