// The recorded routes in data/scripts finish their maps headless: a returning player
// (the first-run scene behind him) plays each map from its start to its exit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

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
    {9, "1-9", 80, 14, 1, 90},
};

bool InTable(const MapRoutes& r) {
    json table = json::parse(Slurp(fs::path(VB_SOURCE_DIR) / "data/scenes.json"));
    return table["scenes"].contains(std::to_string(r.scene));
}

// A route played headless by a returning player (the first-run scene behind him) from
// the map's start; its report.
json Play(const MapRoutes& r, const std::string& script, double seconds) {
    fs::path src = VB_SOURCE_DIR;
    fs::path dir = fs::temp_directory_path() / ("veilbrand-route-" + script + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string data = (dir / "data").string();
    if (Sh(std::string(VB_BINARY) + " save set FirstTime 1 --data-dir " + data + " >/dev/null") != 0)
        throw std::runtime_error("cannot prepare the saved progress");
    std::string start = InTable(r) ? "--scene " + std::to_string(r.scene)
                                   : "--map " + (src / "data/scenes" / (std::string(r.map) + ".tmj")).string();
    std::string cmd = std::string(VB_BINARY) + " --headless " + start + " --input " +
                      (src / "data/scripts" / (script + ".txt")).string() + " --seconds " + std::to_string(seconds) +
                      " --report json --data-dir " + data + " >" + (dir / "out").string() + " 2>" + (dir / "err").string();
    if (Sh(cmd) != 0) throw std::runtime_error(script + ": the run failed: " + Slurp(dir / "err"));
    json rep = json::parse(Slurp(dir / "out"));
    fs::remove_all(dir);
    return rep;
}

// The run ended on the map's end screen with the hero alive in the exit zone, and the
// next map unlocked when the game has one.
void ExpectFinished(const MapRoutes& r, const json& rep, const std::string& script) {
    fs::path src = VB_SOURCE_DIR;
    bool inTable = InTable(r);
    // A draft plays outside the play order: no scene, no unlock.
    EXPECT_EQ(rep["scene"], inTable ? r.scene : -1) << script << ": the run left its map";
    ASSERT_TRUE(rep.contains("completed") && rep["completed"].is_object()) << script << ": " << rep.dump();
    if (inTable) {
        EXPECT_EQ(rep["completed"]["map"], r.map);
        json table = json::parse(Slurp(src / "data/scenes.json"));
        bool hasNext = table["scenes"].contains(std::to_string(r.scene + 1));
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
    json rep = Play(r, r.map, r.seconds);
    ExpectFinished(r, rep, r.map);
    EXPECT_GE(rep["enemies"]["dead"].get<int>(), r.kills) << "the enemies left on the way: " << rep["enemies"].dump();
    EXPECT_GE(r.kills, 1) << "every map puts enemies on the way";
    EXPECT_GE(rep["tally"]["chests"]["found"].get<int>(), std::max(r.chests, 1)) << rep["tally"].dump();
}

// The second route finds every chest and secret the map holds, so each can be reached;
// and the menu's record panel counts what the map holds.
TEST_P(RecordedRun, TheCollectingRouteFindsEverything) {
    const MapRoutes& r = GetParam();
    std::string script = std::string(r.map) + "-all";
    json rep = Play(r, script, r.allSeconds);
    ExpectFinished(r, rep, script);
    const json& t = rep["tally"];
    EXPECT_GE(t["chests"]["placed"].get<int>(), 1) << "every map has chests: " << t.dump();
    EXPECT_GE(t["secrets"]["placed"].get<int>(), 1) << "every map has secret places: " << t.dump();
    EXPECT_EQ(t["chests"]["found"], t["chests"]["placed"]) << script << ": " << t.dump();
    EXPECT_EQ(t["secrets"]["found"], t["secrets"]["placed"]) << script << ": " << t.dump();
    if (!InTable(r)) return;  // the menu counts a map once it is in the game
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
    return "Map" + n.replace(1, 1, "_");
});

// Every map of the scene table has its row above, and every row its map and routes.
TEST(RecordedRoutes, EveryMapOfTheGameHasItsRoutes) {
    fs::path src = VB_SOURCE_DIR;
    json table = json::parse(Slurp(src / "data/scenes.json"));
    std::set<int> rows;
    for (auto& r : kMaps) {
        rows.insert(r.scene);
        EXPECT_TRUE(table["scenes"].contains(std::to_string(r.scene)) ||
                    fs::exists(src / "data/scenes" / (std::string(r.map) + ".tmj")))
            << r.map << " is neither in the scene table nor built ahead of it";
        if (!InTable(r)) {
            bool gap = false;
            for (int n = 1; n < r.scene; ++n) gap = gap || !table["scenes"].contains(std::to_string(n));
            EXPECT_TRUE(gap) << r.map << ": every map before it is in the game; its place in the scene table waits";
        }
        for (std::string script : {std::string(r.map), std::string(r.map) + "-all"})
            EXPECT_TRUE(fs::exists(src / "data/scripts" / (script + ".txt"))) << "no route data/scripts/" << script << ".txt";
    }
    for (auto& [key, file] : table["scenes"].items()) {
        int n = std::stoi(key);
        if (n >= 1 && n <= 36) EXPECT_TRUE(rows.count(n)) << file << " (scene " << n << ") has no row in kMaps";
    }
}

}  // namespace
