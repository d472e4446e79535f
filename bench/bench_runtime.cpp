// The cost of the game over the cost of its physics, map loads and drawn frames.
// Run: build/vb_bench --benchmark_format=json (or --benchmark_counters_tabular=true).
// Counters: "ratio" is the whole game step over Box2D's own step of the same bodies.
#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <chrono>
#include <memory>

#include "app/game_setup.hpp"
#include "platform/render.hpp"
#include "platform/sdl/sdl_renderer.hpp"
#include "player/player_controller.hpp"

namespace vb {
namespace {

std::string PracticeMap() { return DataDir() + "/scenes/practice.tmj"; }

struct Game {
    MemoryStore store;
    SilentAudio audio{DataDir() + "/sounds"};
    std::unique_ptr<Runtime> rt;
    // The practice ground: the hero and the scene objects every map has.
    Game() {
        rt = std::make_unique<Runtime>(store, audio, 1);
        SetupGame(*rt);
        rt->LoadSceneFileNow(PracticeMap());
        rt->input().SetAxis("Horizontal", "bench", 1);
    }
};

void SpawnMovers(Runtime& rt, int count) {
    auto& scene = rt.scene();
    for (int i = 0; i < count; ++i) {
        auto& o = scene.CreateObject("Mover" + std::to_string(i));
        o.layer = LayerTable::Get().Index("Enemy");
        o.transform.localPosition = {5.f + (i % 50) * 2.2f, 8.f + (i / 50) * 2.5f, 0};
        auto& rb = o.AddComponent<Rigidbody2D>();
        rb.gravityScale = 3;
        auto& box = o.AddComponent<BoxCollider2D>();
        box.size = {0.8f, 0.8f};
        auto& sr = o.AddComponent<SpriteRenderer>();
        sr.sprite = "coin_gold";
        scene.Awaken(o);
        rb.SetVelocity({(i % 2 ? 3.f : -3.f), 0});
    }
}

// Box2D's share is its own step of the game's world, as Box2D times it (b2Profile):
// the same bodies in the same motion. A copy of the world stepped on its own is no
// measure of that: nothing drives its bodies, so they come to rest and fall asleep
// (none of the practice ground's copies was awake after the warm-up, against 17 of the
// game's), and it timed a sleeping world.
void MeasureBox2DStep(Runtime& rt, double& physicsMs) {
    rt.onFixedStep = [&rt, &physicsMs] { physicsMs += rt.scene().physics().world().GetProfile().step; };
}

template <class Setup>
void StepVersusBox2D(benchmark::State& state, Setup setup) {
    Game g;
    setup(*g.rt);
    for (int i = 0; i < 50; ++i) g.rt->Frame(0.02f);
    double game = 0, physicsMs = 0;
    MeasureBox2DStep(*g.rt, physicsMs);
    long n = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        g.rt->Frame(0.02f);
        auto t1 = std::chrono::steady_clock::now();
        game += std::chrono::duration<double>(t1 - t0).count();
        ++n;
    }
    g.rt->onFixedStep = nullptr;
    double physics = physicsMs * 1e-3;
    state.counters["game_us"] = game / n * 1e6;
    state.counters["box2d_us"] = physics / n * 1e6;
    state.counters["ratio"] = physics > 0 ? game / physics : 0;
    state.counters["bodies"] = g.rt->scene().physics().bodyCount();
}

void BM_PracticeMapStep(benchmark::State& state) {
    StepVersusBox2D(state, [](Runtime&) {});
}
BENCHMARK(BM_PracticeMapStep);

void BM_TwoHundredBodiesStep(benchmark::State& state) {
    StepVersusBox2D(state, [](Runtime& rt) { SpawnMovers(rt, 200); });
}
BENCHMARK(BM_TwoHundredBodiesStep);

void BM_LoadPracticeMap(benchmark::State& state) {
    Game g;
    for (auto _ : state) g.rt->LoadSceneFileNow(PracticeMap());
    state.counters["objects"] = static_cast<double>(g.rt->scene().objectCount());
}
BENCHMARK(BM_LoadPracticeMap)->Unit(benchmark::kMillisecond);

// One frame of the practice map drawn by SDL's software renderer at 1280x720. With
// `walking` the hero walks on between frames (the game's own step left out of the
// time), so the camera scrolls and the backdrop's tiles are made as they come into view;
// without it the same frame is drawn again and again.
void DrawFrameSoftware(benchmark::State& state, bool walking) {
    // Set up as the window does (SdlPlatform::Init): text on, scaled text filtered.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    if (TTF_Init() != 0) {
        state.SkipWithError((std::string("no SDL_ttf: ") + TTF_GetError()).c_str());
        return;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    if (!sdl) {
        state.SkipWithError("no software renderer");
        SDL_FreeSurface(surface);
        TTF_Quit();
        return;
    }
    {
        SdlRenderer r(sdl, surface);
        Game g;
        for (int i = 0; i < 30; ++i) g.rt->Frame(1 / 60.f);
        for (auto _ : state) {
            if (walking) {
                state.PauseTiming();
                g.rt->Frame(1 / 60.f);
                state.ResumeTiming();
            }
            DrawScene(g.rt->scene(), r);
            r.Present();
        }
        state.counters["tiles"] = static_cast<double>(r.cachedTiles());
        // Pixels of the backdrop and the ground left out under what covers them.
        state.counters["hiddenPixels"] = static_cast<double>(r.hiddenPixels());
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
    TTF_Quit();
}

void BM_DrawFrameSoftware(benchmark::State& state) { DrawFrameSoftware(state, false); }
BENCHMARK(BM_DrawFrameSoftware)->Unit(benchmark::kMillisecond);

void BM_DrawFrameSoftwareWalking(benchmark::State& state) { DrawFrameSoftware(state, true); }
BENCHMARK(BM_DrawFrameSoftwareWalking)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vb


