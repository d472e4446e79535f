// The cost of a map full of enemies against Box2D's own step of the same bodies.
// Counters: "ratio" is one fixed step of the whole game over Box2D's step alone;
// the goal for a hundred patrolling and fighting enemies is at most 1.5. The second
// run switches the enemies' own code off after the start (bodies, animators, contacts
// and the runtime's loops stay), so the two together show the enemies' share.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "app/game_setup.hpp"
#include "enemies/melee_roster.hpp"
#include "platform/render.hpp"
#include "platform/store.hpp"
#include "player/player_stat.hpp"

namespace vb {
namespace {

// Ten floors of sixty metres, each split by a pit, with ten enemies of every kind in
// turn; the hero walks the middle floor, so the enemies there spot, charge and strike.
std::string WriteArena() {
    using nlohmann::json;
    const int W = 64, floors = 10, gap = 5, H = floors * gap + 2;
    std::vector<int> ground(W * H, 0);
    auto set = [&](int c, int r) { ground[r * W + c] = 1; };
    json objects = json::array();
    int id = 1;
    const auto& kinds = MeleeKindNames();
    int placed = 0;
    for (int f = 0; f < floors; ++f) {
        int row = (f + 1) * gap;  // the floor's ground row
        for (int c = 0; c < W; ++c)
            if (c < 30 || c > 33) set(c, row);
        for (int r = row - gap + 1; r < row; ++r) set(0, r), set(W - 1, r);
        for (int i = 0; i < 10; ++i, ++placed) {
            int c = 3 + i * 6;
            if (c >= 29 && c <= 34) c += 6;
            json o{{"id", id++}, {"name", ""}, {"type", kinds[placed % kinds.size()]}, {"point", true},
                   {"x", c * 32 + 16}, {"y", row * 32 - 16}, {"width", 0}, {"height", 0}, {"rotation", 0}};
            objects.push_back(o);
        }
    }
    for (int c = 0; c < W; ++c) set(c, H - 1);
    int heroRow = (floors / 2) * gap;
    objects.push_back({{"id", id++}, {"name", "Player"}, {"type", "Hero"}, {"point", true}, {"x", 10 * 32 + 16},
                       {"y", heroRow * 32 - 0.9 * 32}, {"width", 0}, {"height", 0}, {"rotation", 0}});
    for (const char* t : {"CameraRig", "AfterImagePool", "Controls"})
        objects.push_back({{"id", id++}, {"name", ""}, {"type", t}, {"point", true}, {"x", 0}, {"y", 0}, {"width", 0}, {"height", 0}});
    json map{{"type", "map"}, {"width", W}, {"height", H}, {"tilewidth", 32}, {"tileheight", 32}, {"infinite", false},
             {"orientation", "orthogonal"},
             {"properties", json::array({{{"name", "ui"}, {"type", "string"}, {"value", "hud,combat_hud"}}})},
             {"layers", json::array({{{"name", "ground"}, {"type", "tilelayer"}, {"width", W}, {"height", H}, {"data", ground}},
                                     {{"name", "objects"}, {"type", "objectgroup"}, {"objects", objects}}})}};
    auto path = std::filesystem::temp_directory_path() / ("veilbrand-bench-arena-" + std::to_string(::getpid()) + ".tmj");
    std::ofstream(path) << map.dump();
    return path.string();
}

// A measured frame on its own, so that callgrind can count these alone:
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*MeasuredFrame*' build/vb_bench ...
[[gnu::noinline]] void MeasuredFrame(Runtime& rt) { rt.Frame(0.02f); }

void HundredEnemies(benchmark::State& state, bool enemyCode) {
    MemoryStore store;
    SilentAudio audio{DataDir() + "/sounds"};
    Runtime rt(store, audio, 1);
    SetupGame(rt);
    rt.LoadSceneFileNow(WriteArena(), -1);
    rt.input().SetAxis("Horizontal", "bench", 1);
    rt.Frame(0.02f);
    // A hero who outlasts the run keeps the fight going.
    if (auto* stat = PlayerStat::MyInstance(); stat && stat->health) stat->health->Initialize(1e9f, 1e9f);
    for (int i = 0; i < 50; ++i) rt.Frame(0.02f);
    if (!enemyCode)
        for (auto* e : rt.scene().FindObjectsOfType<MeleeEnemy>()) e->enabled = false;
    // Turn the hero now and then, so he keeps meeting enemies on his floor.
    long played = 0;
    auto turn = [&] {
        if (++played % 150 == 0) rt.input().SetAxis("Horizontal", "bench", (played / 150) % 2 ? -1.f : 1.f);
    };
    // A run of seconds spends most of its frames where the arena settles (enemies off
    // their code come to rest); VB_BENCH_SETTLE_FRAMES frames played first, unmeasured,
    // take a short run (under callgrind) there too.
    if (const char* settle = std::getenv("VB_BENCH_SETTLE_FRAMES"))
        for (long i = 0, k = std::atol(settle); i < k; ++i) rt.Frame(0.02f), turn();
    // Box2D's share is its own step of the game's world, as Box2D times it: the same
    // bodies in the same motion, with nothing copied back and forth.
    double game = 0, physicsMs = 0;
    rt.onFixedStep = [&] { physicsMs += rt.scene().physics().world().GetProfile().step; };
    long n = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        MeasuredFrame(rt);
        auto t1 = std::chrono::steady_clock::now();
        game += std::chrono::duration<double>(t1 - t0).count();
        ++n;
        turn();
    }
    rt.onFixedStep = nullptr;
    double physics = physicsMs * 1e-3;
    int alive = 0, fighting = 0;
    for (auto* e : rt.scene().FindObjectsOfType<MeleeEnemy>(true)) {
        if (!e->dying()) ++alive;
        auto id = e->currentStateId();
        if (id == MeleeStateId::PlayerDetected || id == MeleeStateId::Charge || id == MeleeStateId::MeleeAttack) ++fighting;
    }
    state.counters["game_us"] = game / n * 1e6;
    state.counters["box2d_us"] = physics / n * 1e6;
    state.counters["ratio"] = physics > 0 ? game / physics : 0;
    state.counters["bodies"] = rt.scene().physics().bodyCount();
    state.counters["enemies_alive"] = alive;
    state.counters["fighting"] = fighting;
}
void BM_HundredEnemiesStep(benchmark::State& state) { HundredEnemies(state, true); }
BENCHMARK(BM_HundredEnemiesStep)->MinTime(2.0);

void BM_HundredEnemiesWithoutTheirCode(benchmark::State& state) { HundredEnemies(state, false); }
BENCHMARK(BM_HundredEnemiesWithoutTheirCode)->MinTime(2.0);

// The frame's visibility pass over the arena's hundred watched enemies (their
// animators rest off screen), on its own; "share" is its part of a whole frame.
void BM_VisibilityPass(benchmark::State& state) {
    MemoryStore store;
    SilentAudio audio{DataDir() + "/sounds"};
    Runtime rt(store, audio, 1);
    SetupGame(rt);
    rt.LoadSceneFileNow(WriteArena(), -1);
    for (int i = 0; i < 20; ++i) rt.Frame(0.02f);
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 200; ++i) rt.Frame(0.02f);
    double frame = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / 200;
    double pass = 0;
    long n = 0;
    for (auto _ : state) {
        auto a = std::chrono::steady_clock::now();
        UpdateVisibility(rt.scene());
        pass += std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
        ++n;
    }
    state.counters["watchers"] = static_cast<double>(rt.scene().VisibilityWatchers().size());
    state.counters["pass_us"] = pass / n * 1e6;
    state.counters["share"] = frame > 0 ? pass / n / frame : 0;
}
BENCHMARK(BM_VisibilityPass);

}  // namespace
}  // namespace vb
