#include "app/tiled_export.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <nlohmann/json.hpp>

#include "platform/animator.hpp"
#include "platform/loader.hpp"
#include "platform/render.hpp"
#include "platform/scene.hpp"
#include "platform/sdl/sdl_renderer.hpp"

namespace vb {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr float kPpm = static_cast<float>(kTiledPixelsPerMetre);

void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    if (!out || !(out << text)) throw std::runtime_error("cannot write " + path.string());
}

// A picture drawn in the game's own renderer on a transparent surface.
class Picture {
public:
    Picture(int w, int h) : w_(std::max(1, w)), h_(std::max(1, h)) {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, w_, h_, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!surface_) throw std::runtime_error(std::string("cannot make a picture: ") + SDL_GetError());
        SDL_FillRect(surface_, nullptr, 0);
        sdl_ = SDL_CreateSoftwareRenderer(surface_);
        if (!sdl_) throw std::runtime_error(std::string("cannot draw a picture: ") + SDL_GetError());
        r_ = std::make_unique<SdlRenderer>(sdl_);
    }
    ~Picture() {
        r_.reset();
        if (sdl_) SDL_DestroyRenderer(sdl_);
        if (surface_) SDL_FreeSurface(surface_);
    }
    Picture(const Picture&) = delete;
    Renderer& renderer() { return *r_; }
    void Save(const fs::path& path) {
        r_->Flush();
        if (IMG_SavePNG(surface_, path.string().c_str()) != 0)
            throw std::runtime_error("cannot write " + path.string() + ": " + IMG_GetError());
    }

private:
    int w_, h_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<SdlRenderer> r_;
};

// What an object of a template shows when it is placed: the sprite of its root, or
// else the first one down its tree (an enemy's living body, the exit's door), where it
// sits under the root; where an animator drives it, the frame the animator starts on.
struct Look {
    struct Part {
        const Sprite* sprite;
        Affine2 place;
        int order;
    };
    std::vector<Part> parts;
    Vec2 min{0, 0}, max{0, 0};
    bool empty() const { return parts.empty(); }
};

bool Collect(GameObject& o, Look& look) {
    if (!o.activeSelf()) return false;
    if (auto* s = o.GetComponent<SpriteRenderer>(); s && s->enabled) {
        std::string name = s->sprite;
        if (auto* a = o.GetComponent<Animator>(); a && !a->controllerName.empty()) {
            try {
                auto c = AnimatorLibrary::Get().Load(a->controllerName);
                if (auto* st = c ? c->FindState(c->defaultState) : nullptr; st && !st->frames.empty()) name = st->frames[0].sprite;
            } catch (const DataError&) {
                // The placed sprite stands in for a controller that cannot be read.
            }
        }
        if (const Sprite* sp = SpriteLibrary::Get().Find(name); sp && !sp->shapes.empty()) {
            look.parts.push_back({sp, o.WorldMatrix(), s->sortingOrder});
            return true;
        }
    }
    for (auto* c : o.children())
        if (Collect(*c, look)) return true;
    return false;
}

// The same from the template's text, for a template that cannot be built on its own
// (it asks for widgets or objects of a scene): the first sprite named down its tree.
std::string FirstSpriteIn(const json& t) {
    if (t.contains("components") && t["components"].is_array())
        for (auto& c : t["components"])
            if (c.value("type", "") == "SpriteRenderer" && c.contains("sprite") && c["sprite"].is_string())
                return c["sprite"].get<std::string>();
    if (t.contains("children") && t["children"].is_array())
        for (auto& c : t["children"])
            if (std::string s = FirstSpriteIn(c); !s.empty()) return s;
    if (t.contains("base") && t["base"].is_string()) return FirstSpriteIn(TemplateLibrary::Get().Find(t["base"].get<std::string>()));
    return {};
}

// Larger than this, a look would cover the map in the editor (a backdrop): a badge.
constexpr float kLargestLook = 10.f;

Look LookOf(const std::string& templ) {
    Look look;
    Scene scene("tiled", -1);
    LoadContext ctx;
    try {
        GameObject& root = BuildFromTemplate(scene, templ, nullptr, "", nullptr, ctx);
        Collect(root, look);
    } catch (const DataError&) {
        look.parts.clear();
        try {
            if (const Sprite* sp = SpriteLibrary::Get().Find(FirstSpriteIn(TemplateLibrary::Get().Find(templ))))
                look.parts.push_back({sp, Affine2{}, 0});
        } catch (const DataError&) {
        }
    }
    std::stable_sort(look.parts.begin(), look.parts.end(), [](const Look::Part& a, const Look::Part& b) { return a.order < b.order; });
    bool first = true;
    for (auto& p : look.parts) {
        const Sprite& s = *p.sprite;
        for (Vec2 c : {s.boundsMin, s.boundsMax, Vec2{s.boundsMin.x, s.boundsMax.y}, Vec2{s.boundsMax.x, s.boundsMin.y}}) {
            Vec2 q = p.place.Apply(c);
            look.min = first ? q : Vec2{std::min(look.min.x, q.x), std::min(look.min.y, q.y)};
            look.max = first ? q : Vec2{std::max(look.max.x, q.x), std::max(look.max.y, q.y)};
            first = false;
        }
    }
    return look;
}

struct Image {
    std::string file;  // relative to the scenes folder
    int w = 0, h = 0;
};

// The look drawn with the object's point at the picture's centre, as Tiled places a
// centre-aligned tile object on its point.
Image DrawLook(const Look& look, const fs::path& dir, const std::string& name) {
    float hx = std::max(std::fabs(look.min.x), std::fabs(look.max.x)), hy = std::max(std::fabs(look.min.y), std::fabs(look.max.y));
    int w = 2 * static_cast<int>(std::ceil(hx * kPpm)) + 2, h = 2 * static_cast<int>(std::ceil(hy * kPpm)) + 2;
    Picture pic(w, h);
    Affine2 toImage{kPpm, 0, 0, -kPpm, {w * 0.5f, h * 0.5f}};
    for (auto& p : look.parts) pic.renderer().DrawSprite(*p.sprite, toImage * p.place, Color::White(), false);
    Image img{"tiled/" + name + ".png", w, h};
    pic.Save(dir / img.file);
    return img;
}

// A template with no picture of its own (the map's systems, the camera): its name on a
// dark badge, so it can still be found and picked in the editor.
Image DrawBadge(const fs::path& dir, const std::string& name) {
    const float px = 13;
    int w = 0, h = 24;
    {
        Picture probe(8, 8);
        w = static_cast<int>(std::ceil(probe.renderer().MeasureText(name, px).x)) + 14;
    }
    w = std::max(w, 40);
    Picture pic(w, h);
    Renderer& r = pic.renderer();
    r.FillRect({0, 0}, {static_cast<float>(w), static_cast<float>(h)}, {0.1f, 0.1f, 0.14f, 0.9f});
    r.FillRect({0, h - 3.f}, {static_cast<float>(w), static_cast<float>(h)}, {0.95f, 0.75f, 0.3f, 1});
    r.Text(name, {w * 0.5f, h * 0.5f - 1}, px, {0.95f, 0.93f, 0.88f, 1}, TextAlign::Centre);
    Image img{"tiled/" + name + ".png", w, h};
    pic.Save(dir / img.file);
    return img;
}

// The two tiles in the first act's colours: the ground and a background wall, each
// with a faint edge so the grid shows (the game draws the lighter line of a top only
// where the ground is open above, which a single tile cannot know).
Image DrawTile(const fs::path& dir, const std::string& name, bool ground) {
    const int n = kTiledPixelsPerMetre;
    Picture pic(n, n);
    Renderer& r = pic.renderer();
    TilePalette pal = PaletteFor("act1");
    float s = static_cast<float>(n);
    Color fill = ground ? pal.ground : pal.decor;
    Color edge = Color::Lerp(fill, pal.edge, 0.35f);
    r.FillRect({0, 0}, {s, s}, fill);
    r.FillRect({0, 0}, {s, 1}, edge);
    r.FillRect({0, 0}, {1, s}, edge);
    Image img{"tiled/" + name + ".png", n, n};
    pic.Save(dir / img.file);
    return img;
}

std::vector<std::string> TemplateNames() {
    std::vector<std::string> out;
    std::string dir = TemplateLibrary::Get().directory.empty() ? DataDir() + "/templates" : TemplateLibrary::Get().directory;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".json") out.push_back(e.path().stem().string());
    std::sort(out.begin(), out.end());
    return out;
}

std::string Dump(const json& j) { return j.dump(1) + "\n"; }

}  // namespace

TiledExport WriteTiledSet(const std::string& scenesDir) {
    fs::path dir(scenesDir);
    fs::create_directories(dir / "tiled");
    fs::create_directories(dir / "templates");
    // Badges carry their names in the game's font.
    bool ownTtf = !TTF_WasInit() && TTF_Init() == 0;
    TiledExport out;

    // The tiles keep their ids, kinds and properties; they gain their pictures.
    Image groundTile = DrawTile(dir, "tile_ground", true), wallTile = DrawTile(dir, "tile_wall", false);
    json tiles = {{"type", "tileset"},     {"version", "1.10"}, {"tiledversion", "1.10.2"}, {"name", "tiles"},
                  {"tilewidth", kTiledPixelsPerMetre}, {"tileheight", kTiledPixelsPerMetre}, {"tilecount", 2},
                  {"columns", 0},          {"margin", 0},       {"spacing", 0},
                  {"grid", {{"orientation", "orthogonal"}, {"width", 1}, {"height", 1}}},
                  {"tiles", json::array({{{"id", 0}, {"type", "ground"}, {"image", groundTile.file}, {"imagewidth", groundTile.w},
                                          {"imageheight", groundTile.h},
                                          {"properties", json::array({{{"name", "solid"}, {"type", "bool"}, {"value", true}}})}},
                                         {{"id", 1}, {"type", "wall"}, {"image", wallTile.file}, {"imagewidth", wallTile.w},
                                          {"imageheight", wallTile.h},
                                          {"properties", json::array({{{"name", "solid"}, {"type", "bool"}, {"value", false}}})}}})}};
    WriteText(dir / "tiles.tsj", Dump(tiles));
    out.files = {"tiles.tsj", groundTile.file, wallTile.file};

    json objectTiles = json::array();
    int widest = 1, tallest = 1, id = 0;
    for (const std::string& name : TemplateNames()) {
        Look look = LookOf(name);
        if (look.max.x - look.min.x > kLargestLook || look.max.y - look.min.y > kLargestLook) look.parts.clear();
        Image img = look.empty() ? DrawBadge(dir, name) : DrawLook(look, dir, name);
        if (look.empty()) out.badges.push_back(name);
        widest = std::max(widest, img.w);
        tallest = std::max(tallest, img.h);
        objectTiles.push_back({{"id", id}, {"type", name}, {"image", img.file}, {"imagewidth", img.w}, {"imageheight", img.h}});
        json object = {{"gid", id + 1}, {"width", img.w}, {"height", img.h}, {"rotation", 0}, {"type", name}, {"visible", true},
                       {"name", name == "Hero" ? "Player" : ""}};
        json tj = {{"type", "template"}, {"tileset", {{"firstgid", 1}, {"source", "../objects.tsj"}}}, {"object", object}};
        std::string file = "templates/" + name + ".tj";
        WriteText(dir / file, Dump(tj));
        out.files.push_back(img.file);
        out.files.push_back(file);
        out.templates.push_back(name);
        ++id;
    }
    json objects = {{"type", "tileset"},     {"version", "1.10"}, {"tiledversion", "1.10.2"}, {"name", "objects"},
                    {"objectalignment", "center"}, {"tilewidth", widest}, {"tileheight", tallest}, {"tilecount", id},
                    {"columns", 0},          {"margin", 0},       {"spacing", 0},
                    {"grid", {{"orientation", "orthogonal"}, {"width", 1}, {"height", 1}}}, {"tiles", objectTiles}};
    WriteText(dir / "objects.tsj", Dump(objects));
    out.files.push_back("objects.tsj");
    // What a removed template left behind goes with it.
    std::set<std::string> written(out.files.begin(), out.files.end());
    for (const char* sub : {"tiled", "templates"})
        for (auto& e : fs::directory_iterator(dir / sub))
            if (!written.count(std::string(sub) + "/" + e.path().filename().string())) fs::remove(e.path());
    if (ownTtf) TTF_Quit();
    return out;
}

}  // namespace vb
