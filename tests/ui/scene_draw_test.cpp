// What the draw of a scene finds: it keeps its list of renderers and each renderer the
// sprite it found by name, so those must follow every change of the scene and of the
// sprite library: objects that come, go or turn off, renderers added to an object, a
// sprite renamed, registered later or registered again.
#include <gtest/gtest.h>

#include <algorithm>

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
}

}  // namespace
}  // namespace vb::test
