// What the draw of a scene finds: it keeps its list of renderers and each renderer the
// sprite it found by name, so those must follow every change of the scene and of the
// sprite library: objects that come, go or turn off, renderers added to an object, a
// sprite renamed, registered later or registered again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/render.hpp"
#include "tests/player/combat_fixture.hpp"
#include "tests/ui/fake_renderer.hpp"

namespace vb::test {
namespace {

constexpr Color kMarker{0.91f, 0.13f, 0.57f, 1};
constexpr Color kMarkerAgain{0.12f, 0.83f, 0.34f, 1};

void RegisterMarker(const char* name, Color c) {
    Sprite s;
    Shape sq;
    sq.kind = Shape::Polygon;
    sq.points = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    sq.color = c;
    s.shapes.push_back(sq);
    SpriteLibrary::Get().Register(name, s);
}

int Drawn(Scene& scene, Color c) {
    uitest::FakeRenderer r;
    DrawScene(scene, r);
    return static_cast<int>(std::count_if(r.shapes.begin(), r.shapes.end(), [&](const uitest::DrawnShape& s) {
        return s.kind == "polygon" && s.color.r == c.r && s.color.g == c.g && s.color.b == c.b;
    }));
}

int TextsDrawn(Scene& scene, const std::string& text) {
    uitest::FakeRenderer r;
    DrawScene(scene, r);
    return static_cast<int>(std::count_if(r.texts.begin(), r.texts.end(), [&](const uitest::DrawnText& t) { return t.text == text; }));
}

TEST(SceneDraw, FollowsTheObjectsTheirRenderersAndTheSpriteLibrary) {
    MemoryStore store;
    Scenario s(CombatMap(), 1, &store);
    s.Steps(2);
    Scene& scene = s.rt().scene();
    ASSERT_TRUE(Camera::main());
    Vec3 at = Camera::main()->gameObject().position();
    at.z = 0;
    RegisterMarker("test_draw_marker", kMarker);
    auto place = [&](const char* name, const char* sprite) -> GameObject& {
        GameObject& o = scene.CreateObject(name);
        o.SetPosition(at);
        o.AddComponent<SpriteRenderer>().sprite = sprite;
        scene.Awaken(o);
        return o;
    };

    GameObject& first = place("MarkerA", "test_draw_marker");
    s.Steps(1);
    EXPECT_EQ(Drawn(scene, kMarker), 1);
    GameObject& second = place("MarkerB", "test_draw_marker");
    EXPECT_EQ(Drawn(scene, kMarker), 2) << "an object made since the last draw";
    first.SetActive(false);
    EXPECT_EQ(Drawn(scene, kMarker), 1) << "an object turned off";
    first.SetActive(true);
    second.GetComponent<SpriteRenderer>()->enabled = false;
    EXPECT_EQ(Drawn(scene, kMarker), 1) << "a renderer turned off";
    second.GetComponent<SpriteRenderer>()->enabled = true;
    scene.Destroy(&second);
    s.Steps(1);
    EXPECT_EQ(Drawn(scene, kMarker), 1) << "an object removed";

    // A renderer added to an object the draw already knows.
    auto& label = first.AddComponent<TextMesh>();
    label.text = "marker label";
    EXPECT_EQ(TextsDrawn(scene, "marker label"), 2) << "the text and its outline";

    // A name the library has not got yet, then has; a sprite registered again.
    auto* sr = first.GetComponent<SpriteRenderer>();
    sr->sprite = "test_draw_marker_later";
    EXPECT_EQ(Drawn(scene, kMarker), 0);
    RegisterMarker("test_draw_marker_later", kMarker);
    EXPECT_EQ(Drawn(scene, kMarker), 1);
    RegisterMarker("test_draw_marker_later", kMarkerAgain);
    EXPECT_EQ(Drawn(scene, kMarker), 0);
    EXPECT_EQ(Drawn(scene, kMarkerAgain), 1);
    sr->sprite = "test_draw_marker";
    EXPECT_EQ(Drawn(scene, kMarker), 1);
    // A name taken from another renderer's, and one changed in place, as the loader does.
    SpriteRenderer other;
    other.sprite = "test_draw_marker_later";
    sr->sprite = other.sprite;
    EXPECT_EQ(Drawn(scene, kMarkerAgain), 1);
    EXPECT_EQ(Drawn(scene, kMarker), 0);
    sr->sprite.edit() = "test_draw_marker";
    EXPECT_EQ(Drawn(scene, kMarker), 1);
}

void RegisterSquare(const char* name, float side) {
    Sprite s;
    Shape sq;
    sq.kind = Shape::Polygon;
    float h = side * 0.5f;
    sq.points = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
    sq.color = kMarker;
    s.shapes.push_back(sq);
    SpriteLibrary::Get().Register(name, s);
}

struct Watcher : Behaviour {
    VB_COMPONENT(Watcher)
    bool WatchesVisibility() const override { return true; }
};

// The visibility pass keeps each watched sprite's world box while nothing it is made of
// changes: a change of any of them, or of the camera, is seen at the next pass.
TEST(SceneVisibility, FollowsTheObjectEveryParentTheSpriteAndTheCamera) {
    MemoryStore store;
    Scenario s(CombatMap(), 1, &store);
    s.Steps(2);
    Scene& scene = s.rt().scene();
    ASSERT_TRUE(Camera::main());
    GameObject& camera = Camera::main()->gameObject();
    const Vec3 view = camera.position();
    RegisterSquare("test_visibility_square", 1);
    RegisterSquare("test_visibility_wide", 200);
    // Three levels, as many as the pass keeps: the watched sprite sits 20 m to the right
    // of its parent, which stands 20 m left of the camera's centre. A fourth above them
    // for one case.
    constexpr float D = 20;
    GameObject& top = scene.CreateObject("VisTop");
    GameObject& grand = scene.CreateObject("VisGrand");
    GameObject& parent = scene.CreateObject("VisParent", &grand);
    GameObject& child = scene.CreateObject("VisChild", &parent);
    auto& sprite = child.AddComponent<SpriteRenderer>();
    child.AddComponent<Watcher>();
    scene.Awaken(grand);
    auto reset = [&] {
        camera.SetPosition(view);
        grand.SetParent(nullptr, false);
        if (child.parent() != &parent) child.SetParent(&parent, false);
        for (GameObject* o : {&top, &grand, &parent, &child}) o->transform = Transform{};
        grand.transform.localPosition = {view.xy(), 0};
        parent.transform.localPosition = {-D, 0, 0};
        child.transform.localPosition = {D, 0, 0};
        sprite.sprite = "test_visibility_square";
        RegisterSquare("test_visibility_square", 1);
    };
    struct Case {
        const char* what;
        std::function<void()> act;
        bool visible;
    };
    const Case cases[] = {
        {"the object moved", [&] { child.transform.localPosition.x += 40; }, false},
        {"its parent moved", [&] { parent.transform.localPosition.y -= 40; }, false},
        {"its parent turned about the vertical", [&] { parent.transform.localTurned = true; }, false},
        {"its parent turned about the depth axis", [&] { parent.transform.localAngle = 180; }, false},
        {"its parent scaled", [&] { parent.transform.localScale = {3, 1}; }, false},
        {"moved under another parent", [&] { child.SetParent(&grand, false); }, false},
        {"an ancestor past the parents kept moved",
         [&] {
             grand.SetParent(&top, false);
             UpdateVisibility(scene);
             top.transform.localPosition.x += 60;
         },
         false},
        {"the camera moved", [&] { camera.SetPosition(view + Vec3{0, 60, 0}); }, false},
        {"the object moved out, the sprite renamed to a wider one",
         [&] {
             child.transform.localPosition.x += 40;
             UpdateVisibility(scene);
             sprite.sprite = "test_visibility_wide";
         },
         true},
        {"the object moved out, its sprite registered again wider",
         [&] {
             child.transform.localPosition.x += 40;
             UpdateVisibility(scene);
             RegisterSquare("test_visibility_square", 200);
         },
         true},
    };
    for (const Case& c : cases) {
        reset();
        UpdateVisibility(scene);
        ASSERT_TRUE(sprite.visible) << c.what << ": not seen before";
        c.act();
        UpdateVisibility(scene);
        EXPECT_EQ(sprite.visible, c.visible) << c.what;
    }
    reset();
}

// A back wall of tiles in front of the camera, drawn in a palette, as rectangles of its
// fill colour on a screen of 1280 x 720.
struct WallDraw {
    std::vector<uitest::DrawnShape> fills;
    int mortar = 0;
};

WallDraw DrawWall(Scene& scene, const TilePalette& pal) {
    uitest::FakeRenderer r;
    DrawScene(scene, r);
    WallDraw out;
    for (auto& sh : r.shapes) {
        if (sh.kind != "rect") continue;
        if (sh.color == pal.decor) out.fills.push_back(sh);
        else if (pal.mortar.a > 0 && sh.color == pal.mortar) ++out.mortar;
    }
    return out;
}

// Each tile whose middle is on screen, and whether a fill covers it (where none does,
// the backdrop shows through the wall).
std::map<std::pair<int, int>, bool> Coverage(const WallDraw& d, const Camera& cam, Vec2 topLeft, int cols, int rows) {
    std::map<std::pair<int, int>, bool> out;
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col) {
            Vec2 p = cam.WorldToScreen({topLeft.x + col + 0.5f, topLeft.y - row - 0.5f}, 1280, 720);
            if (p.x < 0 || p.y < 0 || p.x > 1280 || p.y > 720) continue;
            out[{col, row}] = std::any_of(d.fills.begin(), d.fills.end(), [&](const uitest::DrawnShape& f) {
                return p.x >= f.points[0].x && p.x < f.points[2].x && p.y >= f.points[0].y && p.y < f.points[2].y;
            });
        }
    return out;
}

// Each palette's back walls: the ruins' are laid stone worn through in places, so the
// backdrop shows; their pixels are each covered once (a see-through fill laid twice shows
// as a seam) and their gaps stay where they are on the map as the camera moves. The
// other palettes' walls are whole.
TEST(SceneDraw, BackWallsOfEachPaletteAndTheRuinsWornThrough) {
    struct Case {
        const char* palette;
        bool worn;
    };
    const Case cases[] = {{"act1", false}, {"cave", false}, {"ruins", true}, {"act2", false}, {"act3", false}};
    for (const Case& c : cases) {
        MemoryStore store;
        Scenario s(CombatMap(), 1, &store);
        s.Steps(2);
        Scene& scene = s.rt().scene();
        Camera* cam = Camera::main();
        ASSERT_TRUE(cam);
        constexpr int kCols = 60, kRows = 24;
        Vec2 at = cam->gameObject().position().xy();
        GameObject& o = scene.CreateObject("Wall");
        auto& t = o.AddComponent<TileMapRenderer>();
        t.width = kCols;
        t.height = kRows;
        t.topLeft = {std::floor(at.x) - kCols / 2, std::floor(at.y) + kRows / 2};
        t.tiles.assign(kCols * kRows, 2);
        t.solid = false;
        t.palette = c.palette;
        t.sortingOrder = -10;
        scene.Awaken(o);
        const TilePalette pal = PaletteFor(c.palette);

        WallDraw d = DrawWall(scene, pal);
        ASSERT_FALSE(d.fills.empty()) << c.palette;
        auto seen = Coverage(d, *cam, t.topLeft, kCols, kRows);
        size_t gaps = std::count_if(seen.begin(), seen.end(), [](auto& kv) { return !kv.second; });
        if (!c.worn) {
            EXPECT_EQ(gaps, 0u) << c.palette << ": tiles left open";
            EXPECT_EQ(d.mortar, 0) << c.palette;
            continue;
        }
        EXPECT_LT(pal.decor.a, 1.f) << "the backdrop shows through the ruins' walls";
        EXPECT_GT(d.mortar, 100) << "joints between the blocks";
        // Of the some 340 tiles on screen, a few gaps, not a wall in rags.
        EXPECT_GE(gaps, 8u);
        EXPECT_LE(gaps, 80u);
        for (size_t i = 0; i < d.fills.size(); ++i)
            for (size_t j = i + 1; j < d.fills.size(); ++j) {
                const auto &a = d.fills[i].points, &b = d.fills[j].points;
                float w = std::min(a[2].x, b[2].x) - std::max(a[0].x, b[0].x);
                float h = std::min(a[2].y, b[2].y) - std::max(a[0].y, b[0].y);
                ASSERT_FALSE(w > 0 && h > 0) << "two fills overlap at " << a[0].x << "," << a[0].y << " and " << b[0].x << ","
                                             << b[0].y;
            }
        // Move the camera by an odd part of a tile: the tiles seen both times are open or
        // covered alike.
        const Vec3 shift{3.37f, -1.61f, 0};
        cam->gameObject().SetPosition(cam->gameObject().position() + shift);
        auto moved = Coverage(DrawWall(scene, pal), *cam, t.topLeft, kCols, kRows);
        int compared = 0;
        for (auto& [tile, covered] : seen)
            if (auto it = moved.find(tile); it != moved.end()) {
                ++compared;
                EXPECT_EQ(it->second, covered) << "tile " << tile.first << "," << tile.second;
            }
        EXPECT_GT(compared, 100);
    }
}

}  // namespace
}  // namespace vb::test
