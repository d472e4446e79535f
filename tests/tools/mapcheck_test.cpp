// The map checker over the shipped scenes and over small maps that must fail, each
// naming the spot.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <unistd.h>
#include <vector>

#include "app/map_check.hpp"

namespace vb {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Letters of the sketches below that place one object of a template.
const std::map<char, std::string> kPlaced = {{'e', "Enemy1"},     {'f', "Frog1"}, {'b', "BatAI"},          {'u', "Chest"},
                                             {'z', "SecretPleace"}, {'k', "CheckPoint"}, {'l', "ChainSaw"}, {'R', "RockTrap"},
                                             {'M', "MovingPlatform"}, {'Y', "Crate"}, {'h', "HealthPoint"}, {'q', "Quiver"}};

// A sketch of a map drawn in text (checked without the objects placed once per map):
// '#' ground, 'P' the hero, 'c' a bronze coin ('C' one buried in the ground), 'X' the bottom-left
// tile of a 2 by 3 exit zone, and the letters of `kPlaced`. `hero` overrides the hero's values
// ("PlayerController.jumpForce"); `legend` places more templates at the centres of their tiles,
// before `kPlaced`: a character to the template's name and, after a colon, one property
// ("M=MovingPlatform:Platform/MovingPlatforms.travel=40,0").
std::string Fixture(const std::string& name, const std::string& grid, json hero = json::object(),
                    std::map<char, std::string> legend = {}) {
    std::vector<std::string> rows;
    std::istringstream in(grid);
    for (std::string l; std::getline(in, l);)
        if (!l.empty()) rows.push_back(l);
    int h = static_cast<int>(rows.size()), w = 0;
    for (auto& r : rows) w = std::max(w, static_cast<int>(r.size()));
    const int T = 32;
    json ground = json::array(), objects = json::array();
    int id = 1;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            char ch = c < static_cast<int>(rows[r].size()) ? rows[r][c] : ' ';
            ground.push_back(ch == '#' || ch == 'C' ? 1 : 0);
            if (ch == 'P') {
                json props = json::array();
                for (auto& [k, v] : hero.items()) props.push_back({{"name", k}, {"type", "float"}, {"value", v}});
                objects.push_back({{"id", id++}, {"name", "Player"}, {"type", "Hero"}, {"point", true}, {"x", c * T + 16},
                                   {"y", (r + 1) * T - 0.9 * T}, {"properties", props}});
            } else if (legend.count(ch)) {
                std::string entry = legend[ch], prop;
                if (auto colon = entry.find(':'); colon != std::string::npos) {
                    prop = entry.substr(colon + 1);
                    entry = entry.substr(0, colon);
                }
                json props = json::array();
                if (auto eq = prop.find('='); eq != std::string::npos)
                    props.push_back({{"name", prop.substr(0, eq)}, {"type", "string"}, {"value", prop.substr(eq + 1)}});
                objects.push_back({{"id", id++}, {"name", ""}, {"type", entry}, {"point", true}, {"x", c * T + 16},
                                   {"y", r * T + 16}, {"properties", props}});
            } else if (auto kind = kPlaced.find(ch); kind != kPlaced.end()) {
                objects.push_back({{"id", id++}, {"name", ""}, {"type", kind->second}, {"point", true}, {"x", c * T + 16}, {"y", r * T + 16}});
            } else if (ch == 'c' || ch == 'C') {
                objects.push_back({{"id", id++}, {"name", ""}, {"type", "CoinBronze"}, {"point", true}, {"x", c * T + 16}, {"y", r * T + 16}});
            } else if (ch == 'X') {
                objects.push_back({{"id", id++}, {"name", "ExitZone"}, {"type", ""}, {"x", c * T}, {"y", (r - 2) * T},
                                   {"width", 2 * T}, {"height", 3 * T}});
            }
        }
    for (const char* t : {"CameraRig", "AfterImagePool", "Controls", "LoadingScreen"})
        objects.push_back({{"id", id++}, {"name", ""}, {"type", t}, {"point", true}, {"x", 0}, {"y", h * T}});
    json map{{"type", "map"}, {"width", w}, {"height", h}, {"tilewidth", T}, {"tileheight", T}, {"infinite", false},
             {"orientation", "orthogonal"},
             {"properties", json::array({{{"name", "ui"}, {"type", "string"}, {"value", "hud,loading"}}})},
             {"layers", json::array({{{"name", "ground"}, {"type", "tilelayer"}, {"width", w}, {"height", h}, {"data", ground}},
                                     {{"name", "objects"}, {"type", "objectgroup"}, {"objects", objects}}})}};
    fs::path dir = fs::temp_directory_path() / "veilbrand-mapcheck";
    fs::create_directories(dir);
    fs::path p = dir / (name + "-" + std::to_string(::getpid()) + ".tmj");
    std::ofstream(p) << map.dump();
    return p.string();
}

// A floor with a gap of `gap` tiles and no bottom, the hero on the left, the exit on the right.
std::string Gap(int gap) {
    std::string top(12 + gap + 12, ' '), floor(12 + gap + 12, '#');
    for (int c = 12; c < 12 + gap; ++c) floor[c] = ' ';
    std::string hero = top, exit = top;
    hero[3] = 'P';
    hero[12 + gap + 6] = 'X';
    std::string g;
    for (int i = 0; i < 8; ++i) g += top + "\n";
    g += hero + "\n" + floor + "\n" + floor + "\n";
    return g;
}

std::string Lines(const MapReport& r) {
    std::string s;
    for (auto& p : r.problems) s += p.Line() + "\n";
    return s;
}

TEST(MapCheck, EveryShippedSceneLoadsAndEveryMapCanBeFinished) {
    MapReport r = CheckAllScenes();
    EXPECT_TRUE(r.problems.empty()) << Lines(r);
    // A map of the play order drawn ahead of the scene table is held to the same rules.
    std::set<std::string> checked;
    for (auto& f : r.checked) checked.insert(fs::path(f).filename().string());
    for (auto& e : fs::directory_iterator(fs::path(VB_SOURCE_DIR) / "data/scenes")) {
        std::string name = e.path().filename().string();
        if (std::regex_match(name, std::regex("[1-3]-[0-9]+\\.tmj"))) {
            EXPECT_TRUE(checked.count(name)) << name << " was not checked";
        }
    }
}

struct GapCase {
    int gap;
    bool finishable;
};

class MapCheckGap : public ::testing::TestWithParam<GapCase> {};

// Reach comes from the hero: a jump and the air jump carry over 9 tiles, with a dash
// between them over 20 (the air jump kept for the way down), nothing over 26; the
// failing map names where the hero gets stuck.
TEST_P(MapCheckGap, AGapIsCrossedOnlyWithinTheHerosReach) {
    const GapCase& c = GetParam();
    MapReport r = CheckScene(Fixture("gap" + std::to_string(c.gap), Gap(c.gap)), "gap", true, false);
    EXPECT_EQ(r.finishable, c.finishable) << Lines(r);
    if (c.finishable) {
        EXPECT_TRUE(r.problems.empty()) << Lines(r);
        return;
    }
    ASSERT_EQ(r.problems.size(), 1u) << Lines(r);
    std::smatch m;
    std::string line = r.problems[0].Line();
    ASSERT_TRUE(std::regex_search(line, m, std::regex("^gap: problem at column (\\d+) row (\\d+): the exit at column (\\d+)")))
        << line;
    // The last floor tile before the gap is column 12, the hero stands in row 9.
    EXPECT_NEAR(std::stoi(m[1]), 12, 1) << line;
    EXPECT_EQ(std::stoi(m[2]), 9) << line;
    EXPECT_EQ(std::stoi(m[3]), 12 + c.gap + 8) << line;
}

INSTANTIATE_TEST_SUITE_P(Widths, MapCheckGap,
                         ::testing::Values(GapCase{9, true}, GapCase{20, true}, GapCase{26, false}));

TEST(MapCheck, ARetunedHeroChangesWhatCanBeReached) {
    // A gap of fourteen: the stock hero crosses it, one with half the jump, no air jump
    // and a weak wall jump does not.
    EXPECT_TRUE(CheckScene(Fixture("stock", Gap(14)), "stock", true, false).finishable);
    MapReport r = CheckScene(Fixture("weak", Gap(14), {{"PlayerController.jumpForce", 8}, {"PlayerController.amountOfJump", 0}, {"PlayerController.wallJumpForce", 6}}),
                             "weak", true, false);
    EXPECT_FALSE(r.finishable) << Lines(r);
}

// Ground that is not tiles: a chasm too wide for any jump and dash under a roof, crossed
// on a platform that shuttles over it or on a bridge of cracking ones; a ledge too high
// to jump to, over open floor far from any wall to climb, reached with a jump
// mushroom; a hero (one who barely jumps) who starts on a cracking platform in a pit
// falls before the moving platform comes for him, and rides it when he starts on stone.
struct GroundCase {
    const char* name;
    const char* grid;
    std::map<char, std::string> legend;
    bool finishable;
    json hero = json::object();
};

class MapCheckGround : public ::testing::TestWithParam<GroundCase> {};

TEST_P(MapCheckGround, PlatformsAndMushroomsAreGroundTheHeroUses) {
    const GroundCase& c = GetParam();
    MapReport r = CheckScene(Fixture(c.name, c.grid, c.hero, c.legend), c.name, true, false);
    EXPECT_EQ(r.finishable, c.finishable) << Lines(r);
}

constexpr const char* kChasm = R"(
################################################################################
#                                                                              #
#                                                                              #
#                                                                              #
#                                                                              #
#                                                                              #
#                                                                              #
#                                                                              #
#               W  v  v  v  v  v  v  v  v  v  v  v  v  v  v  v  v              #
#  P                                                                        X  #
###############                                                  ###############
)";
constexpr const char* kLedge = R"(
############################################################
#                                                          #
#                            X                             #
#                          ######                          #
#                                                          #
#                                                          #
#                                                          #
#                                                          #
#                                                          #
#                                                          #
#                                                          #
#                                                          #
#                     P   j                                #
############################################################
)";
// The platform comes for the hero some eight seconds after the start and takes him back
// to the ledge.
constexpr const char* kPit = R"(
################################
#                              #
#                              #
#                              #
#  P                        X  #
#  v                   W  ######
#                         ######
)";
constexpr const char* kPitStone = R"(
################################
#                              #
#                              #
#                              #
#  P                        X  #
# ###                  W  ######
#                         ######
)";

const json kWeakHero = {{"PlayerController.amountOfJump", 0}, {"PlayerController.dashSpeed", 0},
                        {"PlayerController.jumpForce", 8}, {"PlayerController.wallJumpForce", 4}};

INSTANTIATE_TEST_SUITE_P(
    Ground, MapCheckGround,
    ::testing::Values(GroundCase{"chasm", kChasm, {}, false},
                      GroundCase{"ride", kChasm, {{'W', "MovingPlatform:Platform/MovingPlatforms.travel=46,0"}}, true},
                      GroundCase{"bridge", kChasm, {{'v', "CrackingPlatform"}}, true},
                      GroundCase{"ledge", kLedge, {}, false}, GroundCase{"mushroom", kLedge, {{'j', "MushroomJump"}}, true},
                      GroundCase{"pit", kPit, {{'W', "MovingPlatform:Platform/MovingPlatforms.travel=-16,0"}, {'v', "CrackingPlatform"}}, false, kWeakHero},
                      GroundCase{"pitstone", kPitStone, {{'W', "MovingPlatform:Platform/MovingPlatforms.travel=-16,0"}}, true, kWeakHero}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MapCheck, MissingObjectsAndBuriedOnesAreNamed) {
    MapReport r = CheckScene(Fixture("noexit", R"(
#          #
#  P       #
#####C######
)"),
                             "noexit", true, false);
    std::string all = Lines(r);
    EXPECT_NE(all.find("noexit: problem: no exit zone"), std::string::npos) << all;
    EXPECT_NE(all.find("noexit: problem at column 6 row 3: CoinBronze is inside the ground"), std::string::npos) << all;
}

TEST(MapCheck, AnEndScreenLeadsOnlyToAMapTheGameHas) {
    // Map 1-2 as shipped, its end screen told to lead on to 2-6, which is not built.
    std::ifstream in(std::string(VB_SOURCE_DIR) + "/data/scenes/1-2.tmj");
    json m = json::parse(in);
    for (auto& layer : m["layers"])
        if (layer["type"] == "objectgroup")
            for (auto& o : layer["objects"])
                if (o.value("type", "") == "MapSystems" || o.value("template", "") == "templates/MapSystems.tj")
                    o["properties"] = json::array({{{"name", "EndMap.nextScenaLoad"}, {"type", "int"}, {"value", 20}}});
    fs::path dir = fs::temp_directory_path() / ("veilbrand-mapcheck-next-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The map's tileset goes with it.
    fs::copy_file(fs::path(VB_SOURCE_DIR) / "data/scenes/tiles.tsj", dir / "tiles.tsj", fs::copy_options::overwrite_existing);
    fs::path p = dir / "1-2.tmj";
    std::ofstream(p) << m.dump();
    MapReport r = CheckScene(p.string(), "1-2", true, true, 2);
    bool named = false;
    for (auto& pr : r.problems) named = named || pr.Line().find("leads on to map 2-6") != std::string::npos;
    EXPECT_TRUE(named) << (r.problems.empty() ? "no problem" : r.problems[0].Line());
    // Without the override the map leads on to 1-3, which is there.
    MapReport ok = CheckScene(std::string(VB_SOURCE_DIR) + "/data/scenes/1-2.tmj", "1-2", true, true, 2);
    EXPECT_TRUE(ok.problems.empty()) << ok.problems[0].Line();
}

TEST(MapCheck, APauseMenuWayToAMissingScreenIsNamed) {
    // Map 1-2 as shipped, without the options' own object, as the boss maps were: once
    // without the options layout its pause menu opens too, once with it.
    struct Case {
        const char* ui;
        std::vector<const char*> named;
    } cases[] = {
        {"hud,combat_hud,flow_hud,loading",
         {"the pause menu's ButtonOptions opens OptionsPanel", "the pause menu's ButtonCredits opens CreditsPanel"}},
        {"hud,combat_hud,flow_hud,options,loading", {"options screen has no Options object behind it"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.ui);
        std::ifstream in(std::string(VB_SOURCE_DIR) + "/data/scenes/1-2.tmj");
        json m = json::parse(in);
        for (auto& p : m["properties"])
            if (p["name"] == "ui") p["value"] = c.ui;
        for (auto& layer : m["layers"])
            if (layer["type"] == "objectgroup") {
                json kept = json::array();
                for (auto& o : layer["objects"])
                    if (o.value("type", "") != "Options" && o.value("template", "") != "templates/Options.tj") kept.push_back(o);
                layer["objects"] = kept;
            }
        fs::path dir = fs::temp_directory_path() / ("veilbrand-mapcheck-pause-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        fs::copy_file(fs::path(VB_SOURCE_DIR) / "data/scenes/tiles.tsj", dir / "tiles.tsj", fs::copy_options::overwrite_existing);
        fs::path p = dir / "1-2.tmj";
        std::ofstream(p) << m.dump();
        std::string all = Lines(CheckScene(p.string(), "1-2", true, true, 2));
        for (const char* what : c.named) EXPECT_NE(all.find(what), std::string::npos) << all;
        fs::remove_all(dir);
    }
}

// The stats count what a map holds by kind and group, and time the quickest way: a
// floor twice as long takes about twice as long, one that cannot be crossed has none.
TEST(MapCheckStats, CountsByKindAndTimesTheRoute) {
    std::string floor(60, '#'), air(60, ' ');
    std::string row = air;
    row[2] = 'P';
    for (auto [c, ch] : std::vector<std::pair<int, char>>{{8, 'e'}, {10, 'e'}, {12, 'f'}, {14, 'u'}, {16, 'z'}, {18, 'k'}, {20, 'l'},
                                                         {22, 'M'}, {24, 'Y'}, {26, 'h'}, {28, 'q'}, {30, 'c'}, {31, 'c'}, {34, 'R'}})
        row[c] = ch;
    std::string high = air;
    high[36] = 'b';
    row[55] = 'X';
    std::string g;
    for (int i = 0; i < 5; ++i) g += air + "\n";
    g += high + "\n" + air + "\n" + row + "\n" + floor + "\n";
    MapStats st = StatsOfScene(Fixture("stats", g), "stats");
    ASSERT_TRUE(st.problem.empty()) << st.problem;
    EXPECT_EQ(st.width, 60);
    EXPECT_EQ(st.height, 9);
    EXPECT_EQ(st.enemies, (std::map<std::string, int>{{"BatAI", 1}, {"Enemy1", 2}, {"Frog1", 1}}));
    EXPECT_EQ(st.EnemyCount(), 4);
    EXPECT_EQ(st.traps, (std::map<std::string, int>{{"ChainSaw", 1}, {"RockTrap", 1}}));
    EXPECT_EQ(st.platforms, (std::map<std::string, int>{{"MovingPlatform", 1}}));
    EXPECT_EQ(st.breakables, (std::map<std::string, int>{{"Crate", 1}}));
    EXPECT_EQ(st.chests, 1);
    EXPECT_EQ(st.secrets, 1);
    EXPECT_EQ(st.checkpoints, 1);
    EXPECT_EQ(st.hearts, 1);
    EXPECT_EQ(st.quivers, 1);
    EXPECT_EQ(st.coins, 2);
    ASSERT_TRUE(st.routeFound) << st.Text();
    // 52 metres to the exit's edge: at 8 m/s that is 6.5 s walking, less with dashes.
    EXPECT_GT(st.routeSeconds, 3.0f) << st.Text();
    EXPECT_LT(st.routeSeconds, 6.8f) << st.Text();
    EXPECT_NE(st.Text().find("enemies 4: BatAI 1, Enemy1 2, Frog1 1"), std::string::npos) << st.Text();

    // Twice the way (a floor of 110 tiles), about twice the time.
    std::string longFloor(110, '#'), longAir(110, ' '), longRow = longAir;
    longRow[2] = 'P';
    longRow[105] = 'X';
    std::string lg;
    for (int i = 0; i < 6; ++i) lg += longAir + "\n";
    lg += longRow + "\n" + longFloor + "\n";
    MapStats longer = StatsOfScene(Fixture("stats-long", lg), "long");
    ASSERT_TRUE(longer.routeFound) << longer.Text();
    EXPECT_NEAR(longer.routeSeconds / st.routeSeconds, 102.0 / 52.0, 0.35) << st.Text() << longer.Text();
    EXPECT_GT(longer.routeMetres, 95.0f) << longer.Text();

    MapStats none = StatsOfScene(Fixture("stats-gap", Gap(26)), "gap");
    EXPECT_FALSE(none.routeFound) << none.Text();
    EXPECT_NE(none.Text().find("route not found\n"), std::string::npos) << none.Text();

    // A search stopped by its limit says so: the map is not thereby unfinishable.
    MapStats stopped = StatsOfScene(Fixture("stats-long", lg), "long", 50);
    EXPECT_FALSE(stopped.routeFound) << stopped.Text();
    EXPECT_NE(stopped.Text().find("route not found (the search gave up after 50 states)"), std::string::npos)
        << stopped.Text();

    MapStats broken = StatsOfScene("/nonexistent/map.tmj", "missing");
    EXPECT_FALSE(broken.problem.empty());
    EXPECT_NE(broken.Text().find("missing: cannot be read"), std::string::npos) << broken.Text();
}

// Every map of the play order, as the maintainer reads them down the list, has its
// quickest route: a long map whose way dips below the exit and climbs back to it is
// timed like the others, not left without one.
TEST(MapCheckStats, EveryMapOfThePlayOrderHasItsQuickestRoute) {
    std::vector<MapStats> all = StatsOfAllMaps();
    ASSERT_FALSE(all.empty());
    for (auto& st : all) {
        EXPECT_TRUE(st.problem.empty()) << st.Text();
        EXPECT_TRUE(st.routeFound) << st.Text();
    }
}

TEST(MapCheck, ABrokenObjectStopsTheSceneWithItsMessage) {
    fs::path p = fs::temp_directory_path() / ("veilbrand-mapcheck-broken-" + std::to_string(::getpid()) + ".tmj");
    std::ofstream(p) << R"({"type": "map", "width": 2, "height": 2, "tilewidth": 32, "tileheight": 32, "infinite": false,
      "layers": [{"name": "objects", "type": "objectgroup", "objects": [{"id": 1, "type": "NoSuchThing", "x": 0, "y": 0}]}]})";
    MapReport r = CheckScene(p.string(), "broken", true);
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_NE(r.problems[0].Line().find("NoSuchThing"), std::string::npos) << r.problems[0].Line();
}

}  // namespace
}  // namespace vb
