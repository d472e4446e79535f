// The cost of one sword blow on the practice ground: the circle query, a hit message to
// every target in it, each target's critical-hit roll, pop-up and camera shake; and of
// the frames that follow while the pop-ups drift and fade.
// Counters: "targets" in the circle, "popups" alive after the blow.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/game_setup.hpp"
#include "player/feedback.hpp"
#include "player/player_attack.hpp"
#include "player/player_controller.hpp"

namespace vb {
namespace {

struct Ground {
    MemoryStore store;
    SilentAudio audio{DataDir() + "/sounds"};
    std::unique_ptr<Runtime> rt;
    explicit Ground(int targets) {
        store.SetInt("minDmgWepons", 10);
        store.SetInt("maxDmgWepons", 15);
        store.SetFloat("CritChanceWeapons", 0.3f);
        rt = std::make_unique<Runtime>(store, audio, 1);
        SetupGame(*rt);
        rt->LoadSceneFileNow(DataDir() + "/scenes/practice.tmj");
        for (int i = 0; i < 3; ++i) rt->Frame(0.02f);
        Vec3 blade = PlayerAttack::MyInstance()->attackHitBoxPos->position();
        for (int i = 0; i < targets; ++i)
            rt->scene().Instantiate("TrainingDummy", blade + Vec3{0.02f * i, -0.5f, 0});
        rt->Frame(0.02f);
    }
};

void BM_SwordBlow(benchmark::State& state) {
    Ground g(static_cast<int>(state.range(0)));
    auto* attack = PlayerAttack::MyInstance();
    for (auto _ : state) {
        attack->CheckAttackHitBox();
        state.PauseTiming();
        // The pop-ups of one blow go before the next, so every blow starts alike.
        for (auto* p : g.rt->scene().FindObjectsOfType<DamagePopup>()) g.rt->scene().Destroy(&p->gameObject());
        g.rt->scene().FlushDestroyed();
        state.ResumeTiming();
    }
    state.counters["targets"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_SwordBlow)->Arg(1)->Arg(8)->Arg(32);

void BM_FramesAfterABlow(benchmark::State& state) {
    Ground g(static_cast<int>(state.range(0)));
    auto* attack = PlayerAttack::MyInstance();
    attack->CheckAttackHitBox();
    int frames = 0;
    for (auto _ : state) {
        g.rt->Frame(1.f / 60);
        if (++frames == 60) {
            state.PauseTiming();
            attack->CheckAttackHitBox();
            frames = 0;
            state.ResumeTiming();
        }
    }
    state.counters["popups"] = static_cast<double>(g.rt->scene().FindObjectsOfType<DamagePopup>().size());
}
BENCHMARK(BM_FramesAfterABlow)->Arg(8)->Arg(32);

}  // namespace
}  // namespace vb
