// The path finder under bats. Counters:
// - BM_FiftyBatsChasing: one frame of the whole game (one physics step) with fifty bats
//   chasing the hero on a map of 200 x 60 tiles with pillars and ledges in the way;
//   "ratio" is the frame over Box2D's own step of the same bodies (goal: at most 1.5),
//   "paths_us" the path service's time per frame and "paths_share" its part of the frame.
// - BM_PathRequest: one search on that map between random open cells, as a bat asks it;
//   "median_us" and "worst_us" over all the searches of the run (goal: median under 200),
//   each search timed at its fastest of three runs.
// - BM_PathGridBuild: the grid's part of a map's load.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <unistd.h>

#include "app/game_setup.hpp"
#include "enemies/bats.hpp"
#include "platform/pathfinding.hpp"
#include "platform/store.hpp"
#include "player/player_stat.hpp"

namespace vb {
namespace {

constexpr int kW = 200, kH = 60;

// Row 0 at the top. A floor, walls round the edge, and every few metres a pillar
// hanging from above or standing from below, with ledges between: flights around them
// are what the bats ask for.
std::vector<int> Ground() {
    std::vector<int> g(kW * kH, 0);
    auto set = [&](int c, int r) {
        if (c >= 0 && c < kW && r >= 0 && r < kH) g[r * kW + c] = 1;
    };
    for (int c = 0; c < kW; ++c) set(c, kH - 1), set(c, kH - 2), set(c, 0);
    for (int r = 0; r < kH; ++r) set(0, r), set(kW - 1, r);
    for (int c = 12; c < kW - 10; c += 14) {
        bool fromAbove = (c / 14) % 2 == 0;
        for (int r = 0; r < 38; ++r) set(c, fromAbove ? r : kH - 2 - r), set(c + 1, fromAbove ? r : kH - 2 - r);
        for (int k = 3; k < 9; ++k) set(c + k, 20 + (c / 14) % 3 * 9);
    }
    return g;
}

std::string WriteBatMap(int bats) {
    using nlohmann::json;
    std::vector<int> ground = Ground();
    json objects = json::array();
    int id = 1;
    // The hero stands on the floor in the middle, between two pillars.
    const int heroCol = 104;
    objects.push_back({{"id", id++}, {"name", "Player"}, {"type", "Hero"}, {"point", true}, {"x", heroCol * 32 + 16},
                       {"y", (kH - 2) * 32 - 0.9 * 32}, {"width", 0}, {"height", 0}, {"rotation", 0}});
    // Bats on both sides of him, some behind the pillars next to him.
    std::mt19937 rnd(7);
    for (int placed = 0; placed < bats;) {
        int c = heroCol - 9 + static_cast<int>(rnd() % 19), r = kH - 3 - static_cast<int>(rnd() % 8);
        if (ground[r * kW + c] || ground[(r - 1) * kW + c]) continue;
        objects.push_back({{"id", id++}, {"name", ""}, {"type", "BatAI"}, {"point", true}, {"x", c * 32 + 16},
                           {"y", r * 32 + 16}, {"width", 0}, {"height", 0}, {"rotation", 0}});
        ++placed;
    }
    for (const char* t : {"CameraRig", "AfterImagePool", "Controls"})
        objects.push_back({{"id", id++}, {"name", ""}, {"type", t}, {"point", true}, {"x", 0}, {"y", 0}, {"width", 0}, {"height", 0}});
    json map{{"type", "map"}, {"width", kW}, {"height", kH}, {"tilewidth", 32}, {"tileheight", 32}, {"infinite", false},
             {"orientation", "orthogonal"},
             {"properties", json::array({{{"name", "ui"}, {"type", "string"}, {"value", "hud,combat_hud"}}})},
             {"layers", json::array({{{"name", "ground"}, {"type", "tilelayer"}, {"width", kW}, {"height", kH}, {"data", ground}},
                                     {{"name", "objects"}, {"type", "objectgroup"}, {"objects", objects}}})}};
    auto path = std::filesystem::temp_directory_path() / ("veilbrand-bench-bats-" + std::to_string(::getpid()) + ".tmj");
    std::ofstream(path) << map.dump();
    return path.string();
}

void BM_FiftyBatsChasing(benchmark::State& state) {
    MemoryStore store;
    SilentAudio audio{DataDir() + "/sounds"};
    Runtime rt(store, audio, 1);
    SetupGame(rt);
    rt.LoadSceneFileNow(WriteBatMap(50), -1);
    rt.Frame(0.02f);
    if (auto* stat = PlayerStat::MyInstance(); stat && stat->health) stat->health->Initialize(1e9f, 1e9f);
    // Every bat sees him: the near circle reaches the whole crowd.
    for (auto* bat : rt.scene().FindObjectsOfType<BatAI>()) {
        bat->minAgroDistance = 14;
        bat->maxAgroDistance = 20;
    }
    for (int i = 0; i < 50; ++i) rt.Frame(0.02f);
    auto& paths = rt.scene().paths();
    double game = 0, physicsMs = 0;
    double searchBefore = paths.searchSeconds;
    long answeredBefore = paths.answered;
    rt.onFixedStep = [&] { physicsMs += rt.scene().physics().world().GetProfile().step; };
    long n = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        rt.Frame(0.02f);
        auto t1 = std::chrono::steady_clock::now();
        game += std::chrono::duration<double>(t1 - t0).count();
        ++n;
        // The hero walks to and fro between the pillars, so the paths keep changing.
        rt.input().SetAxis("Horizontal", "bench", (n / 100) % 3 == 0 ? 0.f : (n / 100) % 3 == 1 ? 1.f : -1.f);
    }
    rt.onFixedStep = nullptr;
    double physics = physicsMs * 1e-3;
    double search = paths.searchSeconds - searchBefore;
    int chasing = 0;
    for (auto* bat : rt.scene().FindObjectsOfType<BatAI>())
        if (bat->hasPath && !bat->reachedEndPath) ++chasing;
    state.counters["game_us"] = game / n * 1e6;
    state.counters["box2d_us"] = physics / n * 1e6;
    state.counters["ratio"] = physics > 0 ? game / physics : 0;
    state.counters["paths_us"] = search / n * 1e6;
    state.counters["paths_share"] = game > 0 ? search / game : 0;
    state.counters["paths_per_frame"] = static_cast<double>(paths.answered - answeredBefore) / n;
    state.counters["bats_flying"] = chasing;
}
BENCHMARK(BM_FiftyBatsChasing)->MinTime(2.0);

void BM_PathRequest(benchmark::State& state) {
    std::vector<int> g = Ground();
    std::vector<uint8_t> solid(g.begin(), g.end());
    PathGrid grid(solid, kW, kH, {0, static_cast<float>(kH)}, 1.f);
    // Open cells the bats' clearance allows, start and goal drawn among them.
    std::vector<Vec2> open;
    for (int r = 0; r < kH; ++r)
        for (int c = 0; c < kW; ++c)
            if (!grid.Solid(c, r) && grid.Clearance(c, r) >= 0.45f) open.push_back(grid.CentreOf(c, r));
    std::mt19937 rnd(11);
    // As a bat asks: from where it flies to the hero some metres away (up to twenty).
    auto pick = [&] {
        Vec2 from = open[rnd() % open.size()];
        for (;;) {
            Vec2 to = open[rnd() % open.size()];
            if ((to - from).Length() < 20) return std::make_pair(from, to);
        }
    };
    grid.Find({1.5f, 1.5f}, {2.5f, 1.5f}, 0.45f);  // the clearance's regions, once per map
    std::vector<double> times;
    long found = 0;
    int mostCells = 0;
    for (auto _ : state) {
        auto [from, to] = pick();
        // The same search three times, its fastest kept: a search is the same work each
        // time, and a busy machine's preemptions are not its cost.
        double best = 1e9;
        Path p;
        for (int k = 0; k < 3; ++k) {
            auto t0 = std::chrono::steady_clock::now();
            p = grid.Find(from, to, 0.45f);
            auto t1 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(p);
            best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
        }
        times.push_back(best);
        found += p.error ? 0 : 1;
        mostCells = std::max(mostCells, grid.lastExpansions());
    }
    std::sort(times.begin(), times.end());
    state.counters["median_us"] = times[times.size() / 2] * 1e6;
    state.counters["p99_us"] = times[times.size() * 99 / 100] * 1e6;
    state.counters["worst_us"] = times.back() * 1e6;
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(times.size());
    state.counters["most_cells"] = mostCells;
}
BENCHMARK(BM_PathRequest)->MinTime(1.0);

// The grid built as a map loads: the cells' clearance from the ground. Arg: the map's
// side in tiles (a floor, walls and rows of ledges, as the large-map bench draws them).
void BM_PathGridBuild(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<uint8_t> solid(static_cast<size_t>(n) * n, 0);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            solid[static_cast<size_t>(r) * n + c] = r >= n - 2 || c == 0 || c == n - 1 || (r % 16 == 0 && (c / 8) % 3 == 0);
    for (auto _ : state) {
        PathGrid grid(solid, n, n, {0, static_cast<float>(n)}, 1.f);
        benchmark::DoNotOptimize(grid);
    }
}
BENCHMARK(BM_PathGridBuild)->Arg(200)->Arg(2048)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vb
