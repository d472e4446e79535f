#include "tests/support/scenario.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "platform/loader.hpp"

namespace vb::test {

std::string MenuLayouts() {
    std::ifstream in(DataDir() + "/scenes/menu.tmj");
    const nlohmann::json map = nlohmann::json::parse(in);
    for (auto& p : map.at("properties"))
        if (p.at("name") == "ui") return p.at("value").get<std::string>();
    throw std::runtime_error("menu.tmj has no ui property");
}

std::string WriteMap(const MapDrawing& drawing, const std::string& name) {
    using nlohmann::json;
    std::vector<std::string> rows;
    std::istringstream in(drawing.grid);
    std::string line;
    while (std::getline(in, line)) rows.push_back(line);
    while (!rows.empty() && rows.front().find_first_not_of(' ') == std::string::npos) rows.erase(rows.begin());
    int h = static_cast<int>(rows.size()), w = 0;
    for (auto& r : rows) w = std::max(w, static_cast<int>(r.size()));
    json ground = json::array(), objects = json::array();
    int id = 1;
    const int T = 32;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            char ch = c < static_cast<int>(rows[r].size()) ? rows[r][c] : ' ';
            ground.push_back(ch == '#' ? 1 : 0);
            if (ch == '#' || ch == ' ' || ch == '.') continue;
            std::string tmpl;
            if (ch == 'P') tmpl = "Hero";
            else if (drawing.legend.count(ch)) tmpl = drawing.legend.at(ch);
            else throw std::runtime_error(std::string("no legend for '") + ch + "'");
            double lift = tmpl == "Hero" ? 0.9 : 0.5;
            json o{{"id", id++}, {"name", tmpl == "Hero" ? "Player" : ""}, {"type", tmpl}, {"point", true},
                   {"x", c * T + T / 2.0}, {"y", (r + 1) * T - lift * T}, {"width", 0}, {"height", 0}, {"rotation", 0}};
            if (tmpl == "Hero" && !drawing.hero.empty()) {
                json props = json::array();
                for (auto& [k, v] : drawing.hero) props.push_back({{"name", k}, {"type", "string"}, {"value", json::parse(v)}});
                o["properties"] = props;
            }
            objects.push_back(o);
        }
    std::istringstream sys(drawing.system);
    std::string t;
    while (sys >> t)
        objects.push_back({{"id", id++}, {"name", ""}, {"type", t}, {"point", true}, {"x", 0}, {"y", 0}, {"width", 0}, {"height", 0}});
    json props = json::array();
    for (auto& [k, v] : drawing.properties) props.push_back({{"name", k}, {"type", "string"}, {"value", v}});
    json map{{"type", "map"}, {"width", w}, {"height", h}, {"tilewidth", T}, {"tileheight", T}, {"infinite", false},
             {"orientation", "orthogonal"}, {"properties", props},
             {"layers", json::array({{{"name", "ground"}, {"type", "tilelayer"}, {"width", w}, {"height", h}, {"data", ground}},
                                     {{"name", "objects"}, {"type", "objectgroup"}, {"objects", objects}}})}};
    auto dir = std::filesystem::temp_directory_path() / "veilbrand-tests";
    std::filesystem::create_directories(dir);
    auto path = dir / (name + "-" + std::to_string(::getpid()) + ".tmj");
    std::ofstream(path) << map.dump();
    return path.string();
}

Scenario::Scenario(const MapDrawing& drawing, uint64_t seed, MemoryStore* store)
    : store_(store ? store : &ownStore_), audio_(DataDir() + "/sounds") {
    rt_ = std::make_unique<Runtime>(*store_, audio_, seed);
    SetupGame(*rt_);
    rt_->LoadSceneFileNow(WriteMap(drawing, "scenario"), -1);
}

Scenario::~Scenario() = default;

bool Scenario::hasHero() { return PlayerController::MyInstance() != nullptr; }

PlayerController& Scenario::hero() {
    auto* p = PlayerController::MyInstance();
    if (!p) throw std::runtime_error("no hero in the scene");
    return *p;
}

void Scenario::Steps(int n) {
    for (int i = 0; i < n; ++i) rt_->Frame(rt_->time().fixedDeltaTime);
}

void Scenario::RunFor(float seconds) {
    int frames = static_cast<int>(std::lround(seconds / frameLength));
    for (int i = 0; i < frames; ++i) rt_->Frame(frameLength);
}

}  // namespace vb::test
