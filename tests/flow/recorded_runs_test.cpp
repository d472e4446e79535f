// The recorded routes in data/scripts finish their maps headless: a returning player
// (the first-run scene behind him) plays each map from its start to its exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

#include "progression/keys.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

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

// The exit zone as drawn in the map file, in metres (y up).
struct Zone {
    double x0, y0, x1, y1;
};
Zone ExitOf(const fs::path& map) {
    json m = json::parse(Slurp(map));
    double tw = m["tilewidth"], th = m["tileheight"], H = m["height"];
    for (auto& layer : m["layers"])
        if (layer.value("type", "") == "objectgroup")
            for (auto& o : layer["objects"])
                if (o.value("name", "") == "ExitZone" || o.value("type", "") == "ExitZone") {
                    double x = o["x"].get<double>() / tw, y = o["y"].get<double>() / th;
                    double w = o.value("width", 0.0) / tw, h = o.value("height", 0.0) / th;
                    if (w <= 0) return {x - 1, H - y - 1.5, x + 1, H - y + 1.5};
                    return {x, H - y - h, x + w, H - y};
                }
    throw std::runtime_error("no exit zone in " + map.string());
}

// One row a map of the scene table: its two recorded routes and what its fighting route
// must show, so a change that takes the fight out of a map fails here. Adding a map to
// the game is adding its row (a test below asks for one per map of the table). A map
// built ahead of the table (1-9 while 1-5 is missing) has its row too: it is played as
// a draft from its file until the maps before it join the game.
struct MapRoutes {
    int scene;
    const char* map;
    double seconds;     // game time given to the fighting route (data/scripts/1-N.txt)
    int kills;          // enemies it must leave dead, at least
    int chests;         // chests it must open, at least
    double allSeconds;  // game time given to the route that finds everything (1-N-all.txt)
};

const MapRoutes kMaps[] = {
    {1, "1-1", 30, 4, 1, 36},
    {2, "1-2", 55, 6, 1, 60},
    {3, "1-3", 60, 6, 1, 72},
    {4, "1-4", 76, 9, 2, 92},
    {5, "1-5", 100, 8, 2, 115},
    {6, "1-6", 100, 13, 2, 120},
    {7, "1-7", 80, 8, 2, 85},
    {8, "1-8", 72, 8, 3, 78},
    {9, "1-9", 80, 14, 1, 90},
    {10, "1-10", 90, 10, 1, 105},
    {11, "1-11", 90, 12, 1, 115},
    {12, "1-12", 85, 11, 1, 95},
    {13, "1-13", 135, 24, 1, 150},
};

// A map by its place in the play order and its name.
struct MapOfTable {
    int scene;
    const char* map;
};

bool InTable(const MapOfTable& r) {
    json table = json::parse(Slurp(fs::path(VB_SOURCE_DIR) / "data/scenes.json"));
    return table["scenes"].contains(std::to_string(r.scene));
}

// The saved progress a route starts from, its lines "# save KEY VALUE" (the gear a
// player has by then), as its plan said.
std::vector<std::pair<std::string, std::string>> RouteProgress(const fs::path& script) {
    std::vector<std::pair<std::string, std::string>> kit;
    std::istringstream in(Slurp(script));
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        std::istringstream words(line);
        std::string hash, save, key, v, more;
        if (!(words >> hash >> save) || hash != "#" || save != "save") continue;
        bool plain = static_cast<bool>(words >> key >> v) && !(words >> more);
        for (char c : key + v)
            plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || std::strchr("_[].-", c));
        if (!plain) throw std::runtime_error(script.string() + " line " + std::to_string(n) + ": expected # save KEY VALUE");
        kit.emplace_back(key, v);
    }
    return kit;
}

// A route played headless by a returning player (the first-run scene behind him) from
// the map's start; its report, with the saved values of `keys` after the run under
// "saved".
json Play(const MapOfTable& r, const std::string& script, double seconds, const std::vector<std::string>& keys = {}) {
    fs::path src = VB_SOURCE_DIR;
    fs::path dir = fs::temp_directory_path() / ("veilbrand-route-" + script + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string data = (dir / "data").string();
    std::vector<std::pair<std::string, std::string>> progress{{"FirstTime", "1"}};
    for (auto& kv : RouteProgress(src / "data/scripts" / (script + ".txt"))) progress.push_back(kv);
    for (auto& [key, v] : progress)
        if (Sh(std::string(VB_BINARY) + " save set '" + key + "' '" + v + "' --data-dir " + data + " >/dev/null") != 0)
            throw std::runtime_error(script + ": cannot save " + key + " " + v);
    std::string start = InTable(r) ? "--scene " + std::to_string(r.scene)
                                   : "--map " + (src / "data/scenes" / (std::string(r.map) + ".tmj")).string();
    std::string cmd = std::string(VB_BINARY) + " --headless " + start + " --input " +
                      (src / "data/scripts" / (script + ".txt")).string() + " --seconds " + std::to_string(seconds) +
                      " --report json --data-dir " + data + " >" + (dir / "out").string() + " 2>" + (dir / "err").string();
    if (Sh(cmd) != 0) throw std::runtime_error(script + ": the run failed: " + Slurp(dir / "err"));
    json rep = json::parse(Slurp(dir / "out"));
    for (const std::string& key : keys) {
        fs::path out = dir / ("get-" + key);
        Sh(std::string(VB_BINARY) + " save get " + key + " --data-dir " + data + " >" + out.string() + " 2>/dev/null");
        std::string v = Slurp(out);
        while (!v.empty() && (v.back() == '\n' || v.back() == ' ')) v.pop_back();
        rep["saved"][key] = v;
    }
    fs::remove_all(dir);
    return rep;
}

// The run ended on the map's end screen with the hero alive in the exit zone, and the
// next map unlocked when the game has one.
void ExpectFinished(const MapOfTable& r, const json& rep, const std::string& script) {
    fs::path src = VB_SOURCE_DIR;
    bool inTable = InTable(r);
    // A draft plays outside the play order: no scene, no unlock.
    EXPECT_EQ(rep["scene"], inTable ? r.scene : -1) << script << ": the run left its map";
    ASSERT_TRUE(rep.contains("completed") && rep["completed"].is_object()) << script << ": " << rep.dump();
    if (inTable) {
        EXPECT_EQ(rep["completed"]["map"], r.map);
        json table = json::parse(Slurp(src / "data/scenes.json"));
        // The scenes after the last map are the first run and the movie, not a next map.
        bool hasNext = r.scene < vb::keys::kMapCount && table["scenes"].contains(std::to_string(r.scene + 1));
        EXPECT_EQ(rep["completed"]["lvlAt"], hasNext ? r.scene + 1 : 0) << "the unlock after map " << r.map;
    }
    ASSERT_TRUE(rep["hero"].is_object()) << script << ": " << rep.dump();
    EXPECT_GT(rep["hero"]["health"].get<double>(), 0) << script;
    EXPECT_EQ(rep["respawns"], 0) << script << ": the hero died on the way";
    Zone z = ExitOf(src / "data/scenes" / (std::string(r.map) + ".tmj"));
    double x = rep["hero"]["x"];
    EXPECT_TRUE(x >= z.x0 - 1 && x <= z.x1 + 1) << script << ": the hero ended at x " << x << ", away from the exit " << z.x0
                                                << ".." << z.x1;
}

class RecordedRun : public ::testing::TestWithParam<MapRoutes> {};

// The fighting route meets the map's enemies on its way and kills them, opens its
// chests and reaches the exit alive.
TEST_P(RecordedRun, TheFightingRouteFinishesItsMap) {
    const MapRoutes& r = GetParam();
    json rep = Play({r.scene, r.map}, r.map, r.seconds);
    ExpectFinished({r.scene, r.map}, rep, r.map);
    EXPECT_GE(rep["enemies"]["dead"].get<int>(), r.kills) << "the enemies left on the way: " << rep["enemies"].dump();
    EXPECT_GE(r.kills, 1) << "every map puts enemies on the way";
    EXPECT_GE(rep["tally"]["chests"]["found"].get<int>(), std::max(r.chests, 1)) << rep["tally"].dump();
}

// The second route finds every chest and secret the map holds, so each can be reached;
// and the menu's record panel counts what the map holds.
TEST_P(RecordedRun, TheCollectingRouteFindsEverything) {
    const MapRoutes& r = GetParam();
    std::string script = std::string(r.map) + "-all";
    json rep = Play({r.scene, r.map}, script, r.allSeconds);
    ExpectFinished({r.scene, r.map}, rep, script);
    const json& t = rep["tally"];
    EXPECT_GE(t["chests"]["placed"].get<int>(), 1) << "every map has chests: " << t.dump();
    EXPECT_GE(t["secrets"]["placed"].get<int>(), 1) << "every map has secret places: " << t.dump();
    EXPECT_EQ(t["chests"]["found"], t["chests"]["placed"]) << script << ": " << t.dump();
    EXPECT_EQ(t["secrets"]["found"], t["secrets"]["placed"]) << script << ": " << t.dump();
    if (!InTable({r.scene, r.map})) return;  // the menu counts a map once it is in the game
    json menu = json::parse(Slurp(fs::path(VB_SOURCE_DIR) / "data/templates/MenuSystems.json"));
    bool listed = false;
    for (auto& c : menu["components"])
        if (c.contains("chestInMap") && c.value("chests", "") == "MapChests" + std::to_string(r.scene)) {
            listed = true;
            EXPECT_EQ(c["chestInMap"], t["chests"]["placed"]) << "run tools/gen_menu.py data";
            EXPECT_EQ(c["secretPleaceInMap"], t["secrets"]["placed"]) << "run tools/gen_menu.py data";
        }
    EXPECT_TRUE(listed) << "the menu has no record panel for " << r.map;
}

INSTANTIATE_TEST_SUITE_P(Maps, RecordedRun, ::testing::ValuesIn(kMaps), [](const auto& info) {
    std::string n = info.param.map;
    std::replace(n.begin(), n.end(), '-', '_');
    return "Map" + n;
});

// The boss maps have one route each: it fights through the approach and the boss,
// finds the map's chest and secret, breaks the boss chest that opens the sealed wall and
// leaves by the exit beyond it; the victory is counted. (Their records on the menu are
// the boss's, not a tally of chests.)
struct BossRoute {
    int scene;
    const char* map;
    double seconds;
    int kills;            // enemies of the approach (and the act 3 guards) it must leave dead, at least
    const char* kind;     // the boss
    const char* killKey;  // its defeats over all play
    const char* record;   // the map's boss record
};

const BossRoute kBossMaps[] = {
    {14, "1-14", 200, 11, "BossAct1", "killFirstBoss", "yourDeadthBossCount1_14"},
    {28, "2-14", 200, 3, "BossAct2", "killSecondBoss", "yourDeadthBossCount2_14"},
    {36, "3-8", 200, 4, "BossAct3", "killThirdBoss", "yourDeadthBossCount3_8"},
};

class BossRun : public ::testing::TestWithParam<BossRoute> {};

TEST_P(BossRun, TheScriptBeatsTheBossOpensItsChestAndFinishesTheMap) {
    const BossRoute& r = GetParam();
    json rep = Play({r.scene, r.map}, r.map, r.seconds, {r.killKey, r.record, "collectEndGame"});
    ExpectFinished({r.scene, r.map}, rep, r.map);
    ASSERT_TRUE(rep["boss"].is_object()) << rep.dump();
    EXPECT_EQ(rep["boss"]["kind"], r.kind);
    EXPECT_EQ(rep["boss"]["dead"], true);
    EXPECT_EQ(rep["timeScale"], 1.0) << "the slow motion is over";
    EXPECT_GE(rep["enemies"]["dead"].get<int>(), r.kills) << rep["enemies"].dump();
    const json& t = rep["tally"];
    EXPECT_EQ(t["chests"]["found"], t["chests"]["placed"]) << t.dump();
    EXPECT_EQ(t["secrets"]["found"], t["secrets"]["placed"]) << t.dump();
    EXPECT_EQ(rep["completed"]["chests"], "1 / 1");
    EXPECT_EQ(rep["saved"][r.killKey], "1") << "one victory counted";
    EXPECT_EQ(rep["saved"][r.record], "1") << "the boss chest was opened in the won run";
    EXPECT_EQ(rep["saved"]["collectEndGame"], r.scene == 36 ? "1" : "0") << "the end of the game is the last boss's";
}

INSTANTIATE_TEST_SUITE_P(BossMaps, BossRun, ::testing::ValuesIn(kBossMaps), [](const auto& info) {
    std::string n = info.param.map;
    std::replace(n.begin(), n.end(), '-', '_');
    return "Map" + n;
});

// Every map of the scene table has its row above (kMaps, or kBossMaps for a boss map),
// and every row its map and routes.
TEST(RecordedRoutes, EveryMapOfTheGameHasItsRoutes) {
    fs::path src = VB_SOURCE_DIR;
    json table = json::parse(Slurp(src / "data/scenes.json"));
    std::set<int> rows;
    for (auto& r : kMaps) {
        rows.insert(r.scene);
        EXPECT_TRUE(table["scenes"].contains(std::to_string(r.scene)) ||
                    fs::exists(src / "data/scenes" / (std::string(r.map) + ".tmj")))
            << r.map << " is neither in the scene table nor built ahead of it";
        if (!InTable({r.scene, r.map})) {
            bool gap = false;
            for (int n = 1; n < r.scene; ++n) gap = gap || !table["scenes"].contains(std::to_string(n));
            EXPECT_TRUE(gap) << r.map << ": every map before it is in the game; its place in the scene table waits";
        }
        for (std::string script : {std::string(r.map), std::string(r.map) + "-all"})
            EXPECT_TRUE(fs::exists(src / "data/scripts" / (script + ".txt"))) << "no route data/scripts/" << script << ".txt";
    }
    for (auto& r : kBossMaps) {
        rows.insert(r.scene);
        EXPECT_TRUE(table["scenes"].contains(std::to_string(r.scene))) << r.map << " is not in the scene table";
        EXPECT_TRUE(fs::exists(src / "data/scripts" / (std::string(r.map) + ".txt"))) << "no route data/scripts/" << r.map << ".txt";
    }
    for (auto& [key, file] : table["scenes"].items()) {
        int n = std::stoi(key);
        if (n >= 1 && n <= vb::keys::kMapCount) {
            EXPECT_TRUE(rows.count(n)) << file << " (scene " << n << ") has no row in kMaps";
        }
    }
}

}  // namespace
