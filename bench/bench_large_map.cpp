// Loading and closing the largest map the loader takes (2048 x 2048 tiles): the ground's
// outline, its Box2D chains and the teardown of the whole world. Two grounds: a level
// as maps are drawn (a floor, walls and rows of ledges) and a worst case of scattered
// single tiles, each an outline of its own, near the loader's limit of ground edges.
// Counters: load_s (the build and wake of the scene), first_step_s (the frame in which
// Box2D pairs up the new ground), close_s (the scene replaced by a small one).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>

#include "app/game_setup.hpp"
#include "platform/runtime.hpp"

namespace vb {
namespace {

std::string LargeMap(int n, bool scattered) {
    std::string path = (std::filesystem::temp_directory_path() /
                        ("vb-bench-" + std::string(scattered ? "scattered20-" : "ledges") + std::to_string(n) + ".tmj"))
                           .string();
    if (std::filesystem::exists(path)) return path;
    std::mt19937 rng(1);
    std::vector<int> data(static_cast<size_t>(n) * n, 0);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            bool solid = r >= n - 2 || c == 0 || c == n - 1;
            // One tile in twenty: as scattered a ground as the loader takes at this size.
            if (scattered) solid = solid || rng() % 20 == 0;
            else solid = solid || (r % 16 == 0 && (c / 8) % 3 == 0);
            data[static_cast<size_t>(r) * n + c] = solid ? 1 : 0;
        }
    nlohmann::json m = {{"type", "map"}, {"width", n}, {"height", n}, {"tilewidth", 32}, {"tileheight", 32},
                        {"infinite", false},
                        {"layers", nlohmann::json::array({{{"name", "ground"}, {"type", "tilelayer"}, {"width", n},
                                                           {"height", n}, {"data", data}}})}};
    std::ofstream(path) << m.dump();
    return path;
}

void LoadAndClose(benchmark::State& state, bool scattered) {
    const int n = static_cast<int>(state.range(0));
    std::string path = LargeMap(n, scattered);
    MemoryStore store;
    SilentAudio audio(DataDir() + "/sounds");
    Runtime rt(store, audio, 1);
    SetupGame(rt);
    const std::string small = DataDir() + "/scenes/practice.tmj";
    using Clock = std::chrono::steady_clock;
    auto seconds = [](Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); };
    double load = 0, step = 0, close = 0;
    long runs = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        rt.LoadSceneFileNow(path, -1);
        auto t1 = Clock::now();
        rt.Frame(1.f / 50.f);
        auto t2 = Clock::now();
        rt.LoadSceneFileNow(small, -1);
        auto t3 = Clock::now();
        load += seconds(t0, t1);
        step += seconds(t1, t2);
        close += seconds(t2, t3);
        ++runs;
    }
    state.counters["load_s"] = load / runs;
    state.counters["first_step_s"] = step / runs;
    state.counters["close_s"] = close / runs;
}

void BM_LargeMapLedges(benchmark::State& state) { LoadAndClose(state, false); }
void BM_LargeMapScattered(benchmark::State& state) { LoadAndClose(state, true); }
BENCHMARK(BM_LargeMapLedges)->Arg(1024)->Arg(2048)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_LargeMapScattered)->Arg(1024)->Arg(2048)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace vb
