// Analytics: the JSON-lines file of the data folder (its lines, its rotation and cap,
// a folder it cannot write), and the catalogue of the events a played map sends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/desktop/analytics_file.hpp"
#include "platform/log.hpp"

namespace vb::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

fs::path Fresh(const std::string& name) {
    fs::path p = fs::temp_directory_path() / ("veilbrand-analytics-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

std::vector<json> Lines(const fs::path& file) {
    std::vector<json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
    return out;
}

TEST(AnalyticsFile, OneLineAnEventWithOnlyItsNameParameterValueNumberAndTime) {
    fs::path dir = Fresh("lines");
    FileAnalytics a(dir.string());
    a.LogEvent("gold_gain", "gold_gain_value", "1234");
    a.LogEvent("fail", "fail_reason", "touchDmgWater");
    // Text that is not valid UTF-8 still makes a valid line.
    a.LogEvent("odd", "p", std::string("a\xff\"b\n", 5));
    auto lines = Lines(a.path());
    ASSERT_EQ(lines.size(), 3u);
    std::set<std::string> keys;
    for (auto& [k, v] : lines[0].items()) keys.insert(k);
    EXPECT_EQ(keys, (std::set<std::string>{"seq", "time", "event", "parameter", "value"})) << "nothing else is kept";
    EXPECT_EQ(lines[0]["event"], "gold_gain");
    EXPECT_EQ(lines[0]["value"], "1234");
    EXPECT_EQ(lines[1]["seq"], 2);
    EXPECT_EQ(lines[0]["time"].get<std::string>().size(), 20u);  // 2024-01-02T03:04:05Z
}

TEST(AnalyticsFile, RotatesAtItsSizeAndKeepsOnlyTheLastFiles) {
    fs::path dir = Fresh("rotate");
    const size_t cap = 1024;
    FileAnalytics a(dir.string(), cap, 2);
    for (int i = 0; i < 200; ++i) a.LogEvent("reduce_blood", "stage_id", "1-" + std::to_string(i % 14 + 1));
    EXPECT_EQ(a.written(), 200u);
    EXPECT_TRUE(fs::exists(a.rotatedPath(1)));
    EXPECT_TRUE(fs::exists(a.rotatedPath(2)));
    EXPECT_FALSE(fs::exists(a.rotatedPath(3))) << "older files are dropped";
    size_t total = 0;
    for (auto& f : fs::directory_iterator(dir)) {
        EXPECT_LE(fs::file_size(f), cap) << f.path();
        total += fs::file_size(f);
    }
    EXPECT_LE(total, 3 * cap);
    // The newest event is the last line of the current file; numbering runs on.
    auto lines = Lines(a.path());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back()["seq"], 200);
    // A new run appends to what is there, and still rotates by the file's real size.
    FileAnalytics again(dir.string(), cap, 2);
    again.LogEvent("pass_stage", "stage_id", "1-2");
    EXPECT_LE(fs::file_size(again.path()), cap);
}

TEST(AnalyticsFile, AFolderThatCannotBeWrittenLosesTheEventsWithOneLine) {
    fs::path dir = Fresh("blocked");
    std::ofstream(dir / "file") << "x";  // a file where the folder should be
    LogCapture log;
    FileAnalytics a((dir / "file").string());
    MainLoopQueue loop;
    AnalyticsStatus status = AnalyticsStatus::Available;
    a.CheckAndFixDependencies(loop, [&](AnalyticsStatus s) { status = s; });
    a.LogEvent("fail", "stage_id", "1-1");
    a.LogEvent("fail", "stage_id", "1-1");
    loop.Drain();
    EXPECT_NE(status, AnalyticsStatus::Available);
    int lines = 0;
    for (auto& l : log.Lines()) lines += l.find("analytics:") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

std::string Slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

int Sh(const std::string& cmd) {
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A map played from start to exit by its recorded route, left by one of its buttons:
// the file holds exactly the events the catalogue gives for that, in order.
TEST(AnalyticsCatalogue, APlayedMapSendsItsEventsToTheDataFolder) {
    struct Case {
        int scene;
        const char* map;
        const char* button;
        const char* next;  // the map the next-map button sends on to, if that is the way out
    } cases[] = {{1, "1-1", "NextMap", "1-2"}, {3, "1-3", "MainMenu", nullptr}};
    for (auto& c : cases) {
        fs::path dir = Fresh(c.map);
        std::string data = (dir / "data").string();
        ASSERT_EQ(Sh(std::string(VB_BINARY) + " save set FirstTime 1 --data-dir " + data + " >/dev/null"), 0);
        std::string route = Slurp(fs::path(VB_SOURCE_DIR) / "data/scripts" / (std::string(c.map) + ".txt"));
        // The button is pressed a few seconds after the route's last step, once the end
        // screen has counted its gold, however long the route is.
        double last = 0;
        std::istringstream events(route);
        for (std::string line; std::getline(events, line);)
            if (!line.empty() && line[0] != '#') last = std::max(last, std::stod(line));
        double leaveAt = last + 3.5, seconds = leaveAt + 2;
        std::ofstream(dir / "route.txt") << route << leaveAt << " click " << c.button << "\n";
        std::string cmd = std::string(VB_BINARY) + " --headless --scene " + std::to_string(c.scene) + " --input " +
                          (dir / "route.txt").string() + " --seconds " + std::to_string(seconds) +
                          " --report json --data-dir " + data + " >" + (dir / "out").string() + " 2>" +
                          (dir / "err").string();
        ASSERT_EQ(Sh(cmd), 0) << Slurp(dir / "err");
        auto lines = Lines(fs::path(data) / "analytics.jsonl");
        std::vector<std::array<std::string, 3>> got;
        for (auto& l : lines) got.push_back({l["event"], l["parameter"], l["value"]});
        // The wallet after the map is the gold the map brought, as a plain integer.
        ASSERT_EQ(Sh(std::string(VB_BINARY) + " save get MyGold --data-dir " + data + " >" + (dir / "gold").string()), 0);
        std::string gold = Slurp(dir / "gold");
        gold = gold.substr(0, gold.find('\n'));
        std::vector<std::array<std::string, 3>> expected = {{"gold_gain", "stage_id", c.map},
                                                            {"gold_gain", "gold_gain_value", gold},
                                                            {"gold_gain", "gold_gain_source", "gameplay"}};
        if (c.next) expected.push_back({"pass_stage", "stage_id", c.next});
        // The route's fights log their damage, each a pair naming the map; the end
        // screen's events are the rest.
        std::vector<std::array<std::string, 3>> rest;
        for (size_t i = 0; i < got.size(); ++i) {
            if (got[i][0] != "reduce_blood" && got[i][0] != "fail") {
                rest.push_back(got[i]);
                continue;
            }
            ASSERT_LT(i + 1, got.size()) << c.map;
            EXPECT_EQ(got[i + 1], (std::array<std::string, 3>{got[i][0], "stage_id", c.map})) << c.map;
            ++i;
        }
        EXPECT_EQ(rest, expected) << c.map;
        EXPECT_EQ(gold.find_first_not_of("0123456789"), std::string::npos);
    }
}

}  // namespace
}  // namespace vb::test
