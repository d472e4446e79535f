/*
 * Turns a map drawn in text into a Tiled JSON file and plays it in a headless runtime. Legend
 * entries are split into template, size, name and typed properties, and WriteMap places them as
 * objects over a ground layer. A Scenario writes its map, loads it at once and then moves only
 * when a test asks for frames, by physics steps or by seconds. MenuLayouts stands apart and reads
 * the interface property of the shipped menu scene.
 */
#include "tests/support/scenario.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "platform/loader.hpp"

namespace vb::test {

namespace {

// A property value as the map converter types it: true/false, whole numbers, decimals,
// else text.
nlohmann::json Typed(const std::string& name, const std::string& v) {
    using nlohmann::json;
    if (v == "true" || v == "false") return {{"name", name}, {"type", "bool"}, {"value", v == "true"}};
    char* end = nullptr;
    // A number counts only if it uses up the whole text. "40" becomes an int; "0.5" stops strtol
    // at the point and becomes a float; "46,0" stops both parsers at the comma and stays a string,
    // as does an empty value.
    long iv = std::strtol(v.c_str(), &end, 10);
    if (!v.empty() && *end == 0) return {{"name", name}, {"type", "int"}, {"value", iv}};
    double dv = std::strtod(v.c_str(), &end);
    if (!v.empty() && *end == 0) return {{"name", name}, {"type", "float"}, {"value", dv}};
    return {{"name", name}, {"type", "string"}, {"value", v}};
}

// A width and height both above zero make the entry a zone; otherwise it is placed as a point.
struct LegendEntry {
    std::string tmpl, name;
    int w = 0, h = 0;
    nlohmann::json props = nlohmann::json::array();
};

LegendEntry ParseEntry(const std::string& entry) {
    LegendEntry e;
    std::string head = entry, extra;
    // The properties are cut off first, so an "@" or "[" inside a value is left alone.
    // "Door[2x3]@Exit:A.b~5" yields template Door, 2 by 3 tiles, name Exit and property A.b with
    // the int 5.
    if (auto colon = entry.find(':'); colon != std::string::npos) {
        head = entry.substr(0, colon);
        extra = entry.substr(colon + 1);
    }
    if (auto at = head.find('@'); at != std::string::npos) {
        e.name = head.substr(at + 1);
        head = head.substr(0, at);
    }
    if (auto br = head.find('['); br != std::string::npos && head.back() == ']') {
        std::sscanf(head.c_str() + br, "[%dx%d]", &e.w, &e.h);
        head = head.substr(0, br);
    }
    e.tmpl = head;
    // A comma starts the next property only before a name and "~", so values keep theirs
    // ("spawnPointer~/A,/B").
    std::vector<std::string> parts;
    size_t start = 0;
    // Runs one past the end so that the last property is closed like the others. In
    // "A.x~46,0,B.y~1" the first comma is followed by "0" and no "~", so it stays in the value;
    // the second is followed by "B.y~" and splits.
    for (size_t i = 0; i <= extra.size(); ++i) {
        bool split = i == extra.size();
        if (!split && extra[i] == ',') {
            size_t j = i + 1;
            while (j < extra.size() && (std::isalnum(static_cast<unsigned char>(extra[j])) || extra[j] == '_' || extra[j] == '.')) ++j;
            split = j > i + 1 && j < extra.size() && extra[j] == '~';
        }
        if (split) {
            if (i > start) parts.push_back(extra.substr(start, i - start));
            start = i + 1;
        }
    }
    for (auto& kv : parts) {
        auto tilde = kv.find('~');
        // A part without "~" has no value and is dropped silently.
        if (tilde == std::string::npos) continue;
        e.props.push_back(Typed(kv.substr(0, tilde), kv.substr(tilde + 1)));
    }
    return e;
}

// Where a character of two tiles or more stands on the bottom of its cell.
double Lift(const std::string& tmpl) {
    // Heights are in tiles above the bottom of the cell; the default of 0.5 puts the object at the
    // cell's centre.
    if (tmpl == "Hero") return 0.9;
    if (tmpl == "BossAct1" || tmpl == "BossAct2" || tmpl == "BossAct3") return 1.3;
    return 0.5;
}

}  // namespace

std::string MenuLayouts() {
    // An absent file also ends in an exception, since the parser rejects empty input.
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
    // The longest row sets the width, and shorter rows count as filled up with spaces. Blank rows
    // are dropped only at the top, so a raw string may start with a line break; those at the
    // bottom add to the height.
    for (auto& r : rows) w = std::max(w, static_cast<int>(r.size()));
    json ground = json::array(), objects = json::array();
    int id = 1;
    const int T = 32;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            char ch = c < static_cast<int>(rows[r].size()) ? rows[r][c] : ' ';
            // Pushed before any skip below, since the layer needs exactly w * h tiles in row
            // order.
            ground.push_back(ch == '#' ? 1 : 0);
            if (ch == '#' || ch == ' ' || ch == '.') continue;
            LegendEntry e;
            // 'P' is taken before the legend is consulted, so a legend entry for it has no effect.
            if (ch == 'P') e.tmpl = "Hero";
            else if (drawing.legend.count(ch)) e = ParseEntry(drawing.legend.at(ch));
            else throw std::runtime_error(std::string("no legend for '") + ch + "'");
            const std::string& tmpl = e.tmpl;
            json o;
            // Tiled measures y downwards and places a zone by its top-left corner. A 2x3 zone
            // drawn in row 5 starts at (5 + 1 - 3) * 32 = 96 and ends at 192, the bottom of that
            // row. A hero there stands at 192 - 0.9 * 32 = 163.2.
            if (e.w > 0 && e.h > 0)
                o = {{"id", id++}, {"name", e.name}, {"type", tmpl}, {"x", c * T}, {"y", (r + 1 - e.h) * T},
                     {"width", e.w * T}, {"height", e.h * T}, {"rotation", 0}};
            else
                o = {{"id", id++}, {"name", tmpl == "Hero" ? "Player" : e.name}, {"type", tmpl}, {"point", true},
                     {"x", c * T + T / 2.0}, {"y", (r + 1) * T - Lift(tmpl) * T}, {"width", 0}, {"height", 0},
                     {"rotation", 0}};
            if (!e.props.empty()) o["properties"] = e.props;
            if (tmpl == "Hero" && !drawing.hero.empty()) {
                json props = json::array();
                // Each override is parsed as JSON, so "8" becomes a number, while text needs its
                // own quotes and malformed text throws. The list replaces properties given to a
                // hero by the legend.
                for (auto& [k, v] : drawing.hero) props.push_back({{"name", k}, {"type", "string"}, {"value", json::parse(v)}});
                o["properties"] = props;
            }
            objects.push_back(o);
        }
    std::istringstream sys(drawing.system);
    std::string t;
    // Names are separated by any whitespace, and the ids carry on from the drawn objects so that
    // none repeats.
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
    // The process id keeps test processes running side by side from overwriting each other's maps;
    // within one process the same name reuses the file.
    auto path = dir / (name + "-" + std::to_string(::getpid()) + ".tmj");
    // The unnamed stream closes at the end of this statement, so the file is written out before
    // its path is returned.
    std::ofstream(path) << map.dump();
    return path.string();
}

Scenario::Scenario(const MapDrawing& drawing, uint64_t seed, MemoryStore* store)
    : store_(store ? store : &ownStore_), audio_(DataDir() + "/sounds") {
    // A store passed in by the caller must outlive this scenario; sharing one lets a later
    // scenario start from what an earlier one saved.
    rt_ = std::make_unique<Runtime>(*store_, audio_, seed);
    SetupGame(*rt_);
    rt_->LoadSceneFileNow(WriteMap(drawing, "scenario"), -1);
}

Scenario::~Scenario() = default;

bool Scenario::hasHero() { return PlayerController::MyInstance() != nullptr; }

PlayerController& Scenario::hero() {
    // Looked up on each call instead of being kept, so a test that may have lost its hero asks
    // hasHero() first to avoid the exception.
    auto* p = PlayerController::MyInstance();
    if (!p) throw std::runtime_error("no hero in the scene");
    return *p;
}

void Scenario::Steps(int n) {
    // The step length is read anew for each frame, so a change to it during the run is followed.
    for (int i = 0; i < n; ++i) rt_->Frame(rt_->time().fixedDeltaTime);
}

void Scenario::RunFor(float seconds) {
    // Rounded, because a float quotient can fall just below a whole number and truncation would
    // lose a frame. Half a second is 25 frames at 0.02 and 30 at 1/60; frameLength must be above
    // zero.
    int frames = static_cast<int>(std::lround(seconds / frameLength));
    for (int i = 0; i < frames; ++i) rt_->Frame(frameLength);
}

}  // namespace vb::test
