// What the outside services cost the game: one analytics event written to the data
// folder's file (a hit sends four), and the cloud server's answer to a signed request
// (dominated by checking the token's stretched hash) and to a write.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/cloud/cloud_api.hpp"
#include "platform/desktop/analytics_file.hpp"
#include "progression/save_game_data.hpp"

namespace {

using namespace vb;

std::string TempDir(const char* name) {
    std::string tmpl = (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
    return mkdtemp(tmpl.data());
}

void BM_AnalyticsEventToFile(benchmark::State& state) {
    std::string dir = TempDir("vb-bench-analytics");
    {
        FileAnalytics a(dir);
        for (auto _ : state) a.LogEvent("reduce_blood", "reduce_reason", "DmgEnemy");
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_AnalyticsEventToFile);

void BM_CloudServerRequest(benchmark::State& state) {
    std::string dir = TempDir("vb-bench-cloud");
    {
        cloud::Db db(dir + "/c.db");
        cloud::Api api(db);
        api.Handle({"POST", "/v1/accounts/ann/signin", "Bearer token-of-ann", "{}"}, 1);
        const std::string save = "/v1/accounts/ann/saves/Veilbrand_Save";
        std::string body = FormatSnapshot(SnapshotFields{});
        int64_t revision = 0;
        for (auto _ : state) {
            if (state.range(0) == 0) {
                benchmark::DoNotOptimize(api.Handle({"GET", save, "Bearer token-of-ann", ""}, 2));
            } else {
                std::string put = "{\"baseRevision\":" + std::to_string(revision) +
                                  ",\"playedSeconds\":1,\"description\":\"\",\"body\":\"" + body + "\"}";
                if (api.Handle({"PUT", save, "Bearer token-of-ann", put}, 2).status == 200) ++revision;
            }
        }
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_CloudServerRequest)->Arg(0)->Arg(1)->ArgName("write")->Unit(benchmark::kMillisecond);

}  // namespace
