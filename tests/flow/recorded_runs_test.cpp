// The recorded routes in data/scripts finish their maps headless: a returning player
// (the first-run scene behind him) plays each map from its start to its exit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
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

struct Route {
    int scene;
    const char* map;
    double seconds;  // game time given to the run: the route's length and a little more
};

class RecordedRun : public ::testing::TestWithParam<Route> {};

TEST_P(RecordedRun, TheScriptFinishesItsMap) {
    const Route& r = GetParam();
    fs::path src = VB_SOURCE_DIR;
    fs::path dir = fs::temp_directory_path() / ("veilbrand-route-" + std::string(r.map) + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string data = (dir / "data").string();
    ASSERT_EQ(Sh(std::string(VB_BINARY) + " save set FirstTime 1 --data-dir " + data + " >/dev/null"), 0);
    std::string cmd = std::string(VB_BINARY) + " --headless --scene " + std::to_string(r.scene) + " --input " +
                      (src / "data/scripts" / (std::string(r.map) + ".txt")).string() + " --seconds " +
                      std::to_string(r.seconds) + " --report json --data-dir " + data + " >" + (dir / "out").string() +
                      " 2>" + (dir / "err").string();
    ASSERT_EQ(Sh(cmd), 0) << Slurp(dir / "err");
    json rep = json::parse(Slurp(dir / "out"));
    EXPECT_EQ(rep["scene"], r.scene) << "the run left its map";
    // The end screen reports the finished map once the exit zone has been reached.
    ASSERT_TRUE(rep.contains("completed") && rep["completed"].is_object()) << rep.dump();
    EXPECT_EQ(rep["completed"]["map"], r.map);
    // The next map is unlocked when the game has it; after the last map built so far
    // nothing beyond it is.
    json table = json::parse(Slurp(src / "data/scenes.json"));
    bool hasNext = table["scenes"].contains(std::to_string(r.scene + 1));
    EXPECT_EQ(rep["completed"]["lvlAt"], hasNext ? r.scene + 1 : 0) << "the unlock after map " << r.map;
    ASSERT_TRUE(rep["hero"].is_object()) << rep.dump();
    Zone z = ExitOf(src / "data/scenes" / (std::string(r.map) + ".tmj"));
    double x = rep["hero"]["x"];
    EXPECT_TRUE(x >= z.x0 - 1 && x <= z.x1 + 1) << "the hero ended at x " << x << ", away from the exit " << z.x0 << ".." << z.x1;
}

INSTANTIATE_TEST_SUITE_P(Maps, RecordedRun,
                         ::testing::Values(Route{1, "1-1", 24}, Route{2, "1-2", 40}, Route{3, "1-3", 36}),
                         [](const auto& info) {
                             std::string n = info.param.map;
                             return "Map" + n.replace(1, 1, "_");
                         });

}  // namespace
