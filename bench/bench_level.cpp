// The cost of a map full of traps and moving ground against Box2D's own step of the same
// bodies. Counters: "ratio" is one fixed step of the whole game over Box2D's step alone;
// the goal for a hundred traps and fifty platforms at work is at most 1.5;
// "steps_per_frame" is below 1 while a trap's hit stop slows time (frames without a step
// still animate, and count on the game's side). The second
// run switches the traps' and platforms' own code off after the start (bodies,
// animators, contacts and the runtime's loops stay), so the two show their share.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "app/game_setup.hpp"
#include "level/falling_traps.hpp"
#include "level/hazards.hpp"
#include "level/platforms.hpp"
#include "platform/store.hpp"
#include "player/player_stat.hpp"

namespace vb {
namespace {

// The traps that keep working for as long as the map runs (a barrel or a cracking slab
// is spent after one go): blades, fire, poison, acid balls, swinging logs, spawners of
// rocks and acid, shuttling saws, water.
const char* kTraps[] = {"ChainSaw", "TrapCircle", "FireTrap", "MushroomGreen", "AcidBallTrap",
                        "SwingLog", "RockSpawner", "ShuttleSaw", "Water", "AcidDripper"};
const char* kPlatforms[] = {"MovingPlatform", "MovingPlatform", "MovingPlatform", "MovingPlatform", "MushroomJump"};

// Ten floors of ninety metres: ten traps and five platforms on each. The hero walks the
// middle floor, so the traps there meet him.
std::string WriteTrapMap() {
    using nlohmann::json;
    const int W = 96, floors = 10, gap = 9, H = floors * gap + 2;
    std::vector<int> ground(W * H, 0);
    auto set = [&](int c, int r) { ground[r * W + c] = 1; };
    json objects = json::array();
    int id = 1;
    auto place = [&](const char* type, int c, int r) {
        objects.push_back({{"id", id++}, {"name", ""}, {"type", type}, {"point", true}, {"x", c * 32 + 16},
                           {"y", r * 32 + 16}, {"width", 0}, {"height", 0}, {"rotation", 0}});
    };
    for (int f = 0; f < floors; ++f) {
        int row = (f + 1) * gap;  // the floor's ground row
        for (int c = 0; c < W; ++c) set(c, row);
        for (int r = row - gap + 1; r < row; ++r) set(0, r), set(W - 1, r);
        for (int i = 0; i < 10; ++i) {
            const char* t = kTraps[i];
            bool high = std::string(t) == "RockSpawner" || std::string(t) == "AcidDripper" || std::string(t) == "SwingLog";
            place(t, 4 + i * 9, high ? row - 7 : row - 1);
        }
        for (int i = 0; i < 5; ++i) place(kPlatforms[i], 8 + i * 17, row - 4);
    }
    for (int c = 0; c < W; ++c) set(c, H - 1);
    int heroRow = (floors / 2) * gap;
    objects.push_back({{"id", id++}, {"name", "Player"}, {"type", "Hero"}, {"point", true}, {"x", 2 * 32 + 16},
                       {"y", heroRow * 32 - 0.9 * 32}, {"width", 0}, {"height", 0}, {"rotation", 0}});
    for (const char* t : {"CameraRig", "AfterImagePool", "Controls"})
        objects.push_back({{"id", id++}, {"name", ""}, {"type", t}, {"point", true}, {"x", 0}, {"y", 0}, {"width", 0}, {"height", 0}});
    json map{{"type", "map"}, {"width", W}, {"height", H}, {"tilewidth", 32}, {"tileheight", 32}, {"infinite", false},
             {"orientation", "orthogonal"},
             {"properties", json::array({{{"name", "ui"}, {"type", "string"}, {"value", "hud,combat_hud"}}})},
             {"layers", json::array({{{"name", "ground"}, {"type", "tilelayer"}, {"width", W}, {"height", H}, {"data", ground}},
                                     {{"name", "objects"}, {"type", "objectgroup"}, {"objects", objects}}})}};
    auto path = std::filesystem::temp_directory_path() / ("veilbrand-bench-traps-" + std::to_string(::getpid()) + ".tmj");
    std::ofstream(path) << map.dump();
    return path.string();
}

bool IsTrapOrPlatform(Behaviour& b) {
    return dynamic_cast<TouchHazard*>(&b) || dynamic_cast<AcidBallTrap*>(&b) || dynamic_cast<RespawnTrap*>(&b) ||
           dynamic_cast<StartFireTrap*>(&b) || dynamic_cast<SoundFireTrap*>(&b) || dynamic_cast<FallingTrap*>(&b) ||
           dynamic_cast<PlayerCheckWoodGrvity*>(&b) || dynamic_cast<AutoWoodTrap*>(&b) || dynamic_cast<Pendulum*>(&b) ||
           dynamic_cast<ShuttleMove*>(&b) || dynamic_cast<MushroomJump*>(&b) || dynamic_cast<FitToBox*>(&b);
}

void TrapsAndPlatforms(benchmark::State& state, bool ownCode) {
    MemoryStore store;
    SilentAudio audio{DataDir() + "/sounds"};
    Runtime rt(store, audio, 1);
    SetupGame(rt);
    rt.LoadSceneFileNow(WriteTrapMap(), -1);
    rt.input().SetAxis("Horizontal", "bench", 1);
    rt.Frame(0.02f);
    // A hero who outlasts the run keeps meeting the traps.
    if (auto* stat = PlayerStat::MyInstance(); stat && stat->health) stat->health->Initialize(1e9f, 1e9f);
    for (int i = 0; i < 100; ++i) rt.Frame(0.02f);
    int traps = 0, platforms = 0;
    for (auto& o : rt.scene().objects()) {
        if (o->parent()) continue;
        const std::string& t = o->templateName;
        for (const char* k : kTraps) traps += t == k;
        platforms += t == "MovingPlatform" || t == "MushroomJump";
    }
    if (!ownCode)
        for (auto& o : rt.scene().objects())
            for (auto& b : o->behaviours())
                if (IsTrapOrPlatform(*b)) b->enabled = false;
    double game = 0, physicsMs = 0;
    long steps = 0;
    rt.onFixedStep = [&] { physicsMs += rt.scene().physics().world().GetProfile().step; ++steps; };
    long n = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        rt.Frame(0.02f);
        auto t1 = std::chrono::steady_clock::now();
        game += std::chrono::duration<double>(t1 - t0).count();
        ++n;
        if (n % 300 == 0) rt.input().SetAxis("Horizontal", "bench", (n / 300) % 2 ? -1.f : 1.f);
    }
    rt.onFixedStep = nullptr;
    double physics = physicsMs * 1e-3;
    state.counters["game_us"] = game / n * 1e6;
    state.counters["box2d_us"] = physics / n * 1e6;
    state.counters["ratio"] = physics > 0 ? game / physics : 0;
    state.counters["bodies"] = rt.scene().physics().bodyCount();
    state.counters["traps"] = traps;
    state.counters["platforms"] = platforms;
    state.counters["objects"] = static_cast<double>(rt.scene().objectCount());
    state.counters["steps_per_frame"] = static_cast<double>(steps) / n;
}
void BM_HundredTrapsFiftyPlatformsStep(benchmark::State& state) { TrapsAndPlatforms(state, true); }
BENCHMARK(BM_HundredTrapsFiftyPlatformsStep)->MinTime(2.0);

void BM_HundredTrapsFiftyPlatformsWithoutTheirCode(benchmark::State& state) { TrapsAndPlatforms(state, false); }
BENCHMARK(BM_HundredTrapsFiftyPlatformsWithoutTheirCode)->MinTime(2.0);

}  // namespace
}  // namespace vb
