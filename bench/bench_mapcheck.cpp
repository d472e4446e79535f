// The map checker's cost: a shipped map proved finishable (loading it included), and
// an unfinishable one searched to the end, the checker's worst case.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "app/map_check.hpp"
#include "platform/loader.hpp"

namespace vb {
namespace {

void BM_CheckShippedMap(benchmark::State& state) {
    std::string file = DataDir() + "/scenes/1-" + std::to_string(state.range(0)) + ".tmj";
    long states = 0;
    for (auto _ : state) {
        MapReport r = CheckScene(file, "map", true);
        if (!r.finishable) state.SkipWithError("the shipped map did not pass");
        states = r.statesSearched;
    }
    state.counters["states"] = static_cast<double>(states);
}
BENCHMARK(BM_CheckShippedMap)->DenseRange(1, 3)->Unit(benchmark::kMillisecond);

// A walled room split by a wall up to its ceiling: the search explores the whole
// left half before it can say no.
std::string Unfinishable() {
    const int W = 60, H = 12;
    std::string ground;
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c) ground += (r == 0 || r >= H - 2 || c == 0 || c == W - 1 || c == 30) ? "1," : "0,";
    ground.pop_back();
    std::string path = (std::filesystem::temp_directory_path() / ("veilbrand-bench-wall-" + std::to_string(::getpid()) + ".tmj")).string();
    std::ofstream(path) << R"({"type": "map", "width": 60, "height": 12, "tilewidth": 32, "tileheight": 32, "infinite": false,
      "properties": [{"name": "ui", "type": "string", "value": "hud,loading"}],
      "layers": [{"name": "ground", "type": "tilelayer", "width": 60, "height": 12, "data": [)" + ground + R"(]},
        {"name": "objects", "type": "objectgroup", "objects": [
          {"id": 1, "name": "Player", "type": "Hero", "point": true, "x": 112, "y": 291.2},
          {"id": 2, "name": "ExitZone", "type": "", "x": 1600, "y": 224, "width": 64, "height": 96},
          {"id": 3, "name": "", "type": "LoadingScreen", "point": true, "x": 0, "y": 384}]}]})";
    return path;
}

void BM_CheckUnfinishableMap(benchmark::State& state) {
    std::string file = Unfinishable();
    long states = 0;
    for (auto _ : state) {
        MapReport r = CheckScene(file, "wall", true, false);
        if (r.finishable) state.SkipWithError("the wall was passed");
        states = r.statesSearched;
    }
    state.counters["states"] = static_cast<double>(states);
    std::filesystem::remove(file);
}
BENCHMARK(BM_CheckUnfinishableMap)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace vb
