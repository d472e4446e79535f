// The menu with its reward screens: one frame of the whole menu scene (40 achievement
// cards, six wheels, five chests, the gift) with a screen open or not, a frame with a
// wheel turning, and the time server's reply read.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/game_setup.hpp"
#include "platform/scripted_http.hpp"
#include "progression/server_time.hpp"

namespace vb {
namespace {

struct Menu {
    MemoryStore store;
    SilentAudio audio{DataDir() + "/sounds"};
    ScriptedHttp http;
    std::unique_ptr<Runtime> rt;
    Menu() {
        store.SetInt("FirstTime", 1);
        store.SetInt("lvlAt", 36);
        store.SetInt("killSlimes", 12);
        rt = std::make_unique<Runtime>(store, audio, 1);
        SetupGame(*rt);
        rt->services().http = &http;
        http.responder = [](const HttpRequest&) { return HttpReply::Text(200, "2024-05-01/10:00:00"); };
        rt->LoadSceneNow(0);
        for (int i = 0; i < 5; ++i) rt->Frame(0.02f);
    }
};

void BM_MenuFrame(benchmark::State& state) {
    Menu m;
    // 0: nothing open; 1: the achievements; 2: a wheel turning.
    if (state.range(0) == 1) m.rt->scene().ui().ClickButton("ButtonAchievements");
    if (state.range(0) == 2) {
        m.rt->scene().ui().ClickButton("Tavern1");
        m.rt->Frame(0.02f);
        m.rt->scene().ui().ClickButton("Tavern1Spin");
    }
    m.rt->Frame(0.02f);
    for (auto _ : state) m.rt->Frame(0.02f);
}
BENCHMARK(BM_MenuFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_TimeReply(benchmark::State& state) {
    const std::string good = "2024-05-01/10:00:00", bad = "2024-05-01/10:00:0x";
    for (auto _ : state) {
        benchmark::DoNotOptimize(ParseTimeReply(good));
        benchmark::DoNotOptimize(ParseTimeReply(bad));
    }
}
BENCHMARK(BM_TimeReply);

}  // namespace
}  // namespace vb
