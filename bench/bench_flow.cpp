// The cost of a map's own systems per frame: the tally, the sound switches (which walk
// the scene's objects), the item flights and the end screen's count-up, over maps with
// more or fewer placed objects.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/game_setup.hpp"
#include "flow/level_end.hpp"
#include "flow/map_play.hpp"
#include "level/collectibles.hpp"

namespace vb {
namespace {

// A flat map with the hero, `pickups` coins in a row and, when `systems`, the map's
// systems: the difference between the two is what the systems cost.
std::string FlatMap(int pickups, bool systems) {
    using nlohmann::json;
    const int W = std::max(40, pickups + 10), H = 8, T = 32;
    json ground = json::array(), objects = json::array();
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c) ground.push_back(r == H - 1 || c == 0 || c == W - 1 ? 1 : 0);
    int id = 1;
    auto place = [&](const std::string& tmpl, double x, double y, const std::string& name = "") {
        objects.push_back({{"id", id++}, {"name", name}, {"type", tmpl}, {"point", true}, {"x", x}, {"y", y}});
    };
    place("Hero", 3 * T, (H - 1) * T - 0.9 * T, "Player");
    for (int i = 0; i < pickups; ++i) place("CoinGold", (6 + i) * T + T / 2.0, (H - 3) * T);
    std::string sys = systems ? "CameraRig AfterImagePool Controls MapSystems" : "CameraRig AfterImagePool Controls";
    std::istringstream in(sys);
    for (std::string t; in >> t;) place(t, 0, 0);
    json props = json::array({{{"name", "ui"}, {"type", "string"}, {"value", "hud,combat_hud,flow_hud"}}});
    json map{{"type", "map"}, {"width", W}, {"height", H}, {"tilewidth", T}, {"tileheight", T}, {"infinite", false},
             {"orientation", "orthogonal"}, {"properties", props},
             {"layers", json::array({{{"name", "ground"}, {"type", "tilelayer"}, {"width", W}, {"height", H}, {"data", ground}},
                                     {{"name", "objects"}, {"type", "objectgroup"}, {"objects", objects}}})}};
    auto path = std::filesystem::temp_directory_path() /
                ("vb-bench-flow-" + std::to_string(pickups) + (systems ? "s" : "") + ".tmj");
    std::ofstream(path) << map.dump();
    return path.string();
}

struct Game {
    MemoryStore store;
    SilentAudio audio{DataDir() + "/sounds"};
    std::unique_ptr<Runtime> rt;
    Game(int pickups, bool systems) {
        store.SetInt("FirstTime", 1);
        store.SetInt("sfxBit", 1);
        store.SetInt("musicBit", 1);
        rt = std::make_unique<Runtime>(store, audio, 1);
        SetupGame(*rt);
        rt->LoadSceneFileNow(FlatMap(pickups, systems));
        rt->Frame(0.02f);
    }
};

// One frame of one physics step while standing, with and without the map's systems.
void BM_MapFrame(benchmark::State& state) {
    Game g(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) g.rt->Frame(0.02f);
    state.counters["objects"] = static_cast<double>(g.rt->scene().objectCount());
}
BENCHMARK(BM_MapFrame)->ArgsProduct({{0, 100, 400}, {0, 1}})->ArgNames({"pickups", "systems"});

// A frame while `flights` icons fly to the gold counter at once.
void BM_IconFlights(benchmark::State& state) {
    Game g(0, true);
    auto* items = ItemsManager::MyInstance();
    int flights = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < flights; ++i) items->StartCoinMove(CoinKind::Gold, {5, 2, 0}, [] {});
        state.ResumeTiming();
        while (items->flightsRunning > 0) g.rt->Frame(0.02f);
    }
    state.counters["framesPerFlight"] = 1.0 / (0.02 * items->speedCoin);
}
BENCHMARK(BM_IconFlights)->Arg(1)->Arg(20);

// The end screen counting 1000 gold up to the end, in frames of 1/60 s.
void BM_EndScreenCountUp(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Game g(0, true);
        Manager::MyInstance()->ChangeScoreCoins(1000);
        auto* end = EndMap::MyInstance();
        state.ResumeTiming();
        end->Show();
        while (!end->x2True) g.rt->Frame(1.f / 60);
    }
}
BENCHMARK(BM_EndScreenCountUp)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vb
