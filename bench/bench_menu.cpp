// The menu's cost per frame: its screens, the shops refreshing their rows and derived
// keys, and the keyboard focus, which finds the buttons a pointer could press each frame
// while the keyboard or a gamepad is in use; and one purchase with its transaction.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/game_setup.hpp"
#include "platform/audio.hpp"
#include "progression/menu.hpp"
#include "progression/shops.hpp"

namespace vb {
namespace {

struct Menu {
    MemoryStore store;
    SilentAudio audio{DataDir() + "/sounds"};
    std::unique_ptr<Runtime> rt;
    explicit Menu(bool keyboard) {
        StartManager::lvlMapCountOpen = 0;
        store.SetInt("FirstTime", 1);
        store.SetInt("lvlAt", 14);
        store.SetInt("MyGold", 1000000);
        rt = std::make_unique<Runtime>(store, audio, 1);
        SetupGame(*rt);
        rt->LoadSceneNow(0);
        for (int i = 0; i < 200; ++i) rt->Frame(1.f / 60.f);  // past the main menu's fade
        StartManager::MyInstance()->Equimpent();
        rt->Frame(1.f / 60.f);
        if (keyboard) {
            rt->input().TapKey("down");
            rt->Frame(1.f / 60.f);
        }
    }
};

void BM_MenuFrameEquipmentScreen(benchmark::State& state) {
    Menu m(state.range(0) != 0);
    for (auto _ : state) m.rt->Frame(1.f / 60.f);
    state.SetLabel(state.range(0) ? "keyboard focus" : "pointer");
}
BENCHMARK(BM_MenuFrameEquipmentScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_FocusCandidates(benchmark::State& state) {
    Menu m(true);
    size_t n = 0;
    for (auto _ : state) n = m.rt->scene().ui().FocusCandidates().size();
    state.counters["buttons"] = static_cast<double>(n);
}
BENCHMARK(BM_FocusCandidates)->Unit(benchmark::kMicrosecond);

void BM_PurchaseTransaction(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        MemoryStore s;
        state.ResumeTiming();
        benchmark::DoNotOptimize(BuyFromShop(s, ShopKind::Armor, 1, 1000));
    }
}
BENCHMARK(BM_PurchaseTransaction)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vb
