// The store's cost per frame. The runtime flushes at the end of every frame, so the
// two figures that matter are a frame in which nothing changed (the common case: the
// wallet keeper rewrites the same gold every frame in the menu) and a frame with a
// few changes (a purchase, a pickup counted, a record beaten).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/store/sqlite_store.hpp"
#include "progression/keys.hpp"
#include "progression/save_game_data.hpp"

namespace {

using namespace vb;

struct BenchDir {
    BenchDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "vb-bench-store-XXXXXX").string();
        path = mkdtemp(tmpl.data());
    }
    ~BenchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

// A store as a player's a few hours in might have it: every registry key written.
void FillLikeAPlayer(SettingsStore& s) {
    int i = 0;
    for (const auto& k : keys::AllKeys()) {
        switch (k.type) {
        case keys::KeyType::Int: s.SetInt(k.name, ++i); break;
        case keys::KeyType::Float: s.SetFloat(k.name, 0.25f * ++i); break;
        case keys::KeyType::Text: s.SetString(k.name, "12:34:56"); break;
        }
    }
    s.Flush();
}

void BM_FrameWithoutChanges(benchmark::State& state) {
    BenchDir dir;
    auto store = OpenStore(dir.path);
    FillLikeAPlayer(*store);
    for (auto _ : state) {
        keys::Set(*store, keys::MyGold, 1000);  // the wallet keeper's rewrite
        benchmark::DoNotOptimize(store->Flush());
    }
}
BENCHMARK(BM_FrameWithoutChanges);

void BM_FrameWithChanges(benchmark::State& state) {
    BenchDir dir;
    auto store = OpenStore(dir.path);
    FillLikeAPlayer(*store);
    const int changes = static_cast<int>(state.range(0));
    int32_t n = 0;
    for (auto _ : state) {
        ++n;
        keys::Set(*store, keys::MyGold, n);
        if (changes > 1) keys::Set(*store, keys::killBats, n);
        if (changes > 2) keys::Set(*store, keys::collectGoldLvl, n);
        if (changes > 3) keys::Set(*store, keys::YourChestCount(1, 3), n);
        if (changes > 4) keys::Set(*store, keys::healthRunes, 0.5f * static_cast<float>(n));
        if (!store->Flush()) state.SkipWithError("flush failed");
    }
    state.SetLabel(std::to_string(changes) + " keys changed");
}
BENCHMARK(BM_FrameWithChanges)->Arg(1)->Arg(5)->Unit(benchmark::kMicrosecond);

void BM_ApplySnapshot(benchmark::State& state) {
    BenchDir dir;
    auto store = OpenStore(dir.path);
    FillLikeAPlayer(*store);
    int32_t gold = 0;
    for (auto _ : state) {
        SnapshotFields f{};
        f[0] = ++gold;
        f[1] = 1;
        f[2] = f[20] = f[26 + (gold % 12)] = 1;
        if (!ApplySnapshot(*store, FormatSnapshot(f)).saved) state.SkipWithError("apply failed");
    }
}
BENCHMARK(BM_ApplySnapshot)->Unit(benchmark::kMicrosecond);

// Game start: open, integrity check, every value read into memory.
void BM_OpenStore(benchmark::State& state) {
    BenchDir dir;
    FillLikeAPlayer(*OpenStore(dir.path));
    for (auto _ : state) benchmark::DoNotOptimize(OpenStore(dir.path));
}
BENCHMARK(BM_OpenStore)->Unit(benchmark::kMillisecond);

void BM_ReadKey(benchmark::State& state) {
    BenchDir dir;
    auto store = OpenStore(dir.path);
    FillLikeAPlayer(*store);
    for (auto _ : state) benchmark::DoNotOptimize(keys::Get(*store, keys::CritChanceWeapons));
}
BENCHMARK(BM_ReadKey);

}  // namespace
