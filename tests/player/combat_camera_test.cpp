// The camera that follows the hero (and the next one after a respawn) and the parallax
// layers that follow the camera in steps of their own size.
#include <gtest/gtest.h>

#include "platform/follow_camera.hpp"
#include "player/camera_and_backdrop.hpp"
#include "tests/player/combat_fixture.hpp"

namespace vb::test {
namespace {

TEST(FollowingCamera, FindsTheHeroAndHisSuccessorAfterARespawn) {
    MemoryStore store;
    Scenario s(CombatMap(), 1, &store);
    auto& manager = Spawn<FakeRespawn>(s.rt().scene(), "GameManager");
    manager.checkpoint = &s.rt().scene().CreateObject("Checkpoint");
    manager.checkpoint->SetPosition(Vec3{20, 2, 0});
    s.Steps(2);
    auto* rig = s.rt().scene().FindObjectOfType<PlayerFallowCamera>();
    ASSERT_TRUE(rig);
    auto* follow = rig->gameObject().GetComponent<FollowCamera>();
    GameObject* first = &s.hero().gameObject();
    EXPECT_EQ(follow->target.get(), first);
    HeroStat().DecreaseHealthTouchDmg(5000);
    s.Steps(2);
    ASSERT_TRUE(s.hasHero());
    GameObject* second = &s.hero().gameObject();
    ASSERT_NE(second, first);
    EXPECT_EQ(follow->target.get(), second);
    EXPECT_EQ(rig->player.get(), second);
    s.Steps(120);
    EXPECT_NEAR(rig->gameObject().position().x, second->position().x, 3.f) << "the camera went to the checkpoint";
}

TEST(ParallaxLayers, FollowTheCameraByTheirFactorAndWrapByTheirSize) {
    struct Case {
        float factor;
        float camX;
        float expectedStart;  // in units of the layer's width
    } cases[] = {
        {0.f, 3.f, 0},       // fixed to the world
        {1.f, 3.f, 0},       // fixed to the camera: never wraps
        {0.5f, 3.f, 0},
        {0.5f, 50.f, 1},     // the camera ran more than a width ahead of the layer's origin
        {0.5f, -50.f, -1},
    };
    for (auto c : cases) {
        MemoryStore store;
        Scenario s(CombatMap(), 1, &store);
        Scene& sc = s.rt().scene();
        GameObject& cam = sc.CreateObject("TestCamera");
        GameObject& layer = sc.CreateObject("Layer");
        auto& sr = layer.AddComponent<SpriteRenderer>();
        sr.sprite = "heart";
        layer.transform.localScale = {40, 1};  // a layer 40 hearts wide
        auto& p = layer.AddComponent<Parallax>();
        p.cam = &cam;
        p.parallacEffectX = p.parallacEffectY = c.factor;
        sc.Awaken(cam);
        sc.Awaken(layer);
        s.Steps(1);
        const float width = p.lenghtx;
        ASSERT_GT(width, 10);
        ASSERT_LT(width, 40);
        cam.SetPosition(Vec3{c.camX, 0, 0});
        s.Steps(2);
        EXPECT_FLOAT_EQ(p.startpos, c.expectedStart * width) << c.factor << " at " << c.camX;
        EXPECT_NEAR(layer.position().x, c.camX * c.factor + p.startpos, 1e-4f) << c.factor << " at " << c.camX;
    }
}

// One map property chooses the look: the tiles' colours and the backdrop's layers, which
// measure the sprites they end up with.
TEST(BackdropScenery, TheMapsPaletteDressesTheBackdrop) {
    struct Case {
        const char* palette;  // nullptr: the map sets none
        const char* sprites;  // the prefix every layer's sprite then has
    } cases[] = {{nullptr, "backdrop_act1_"}, {"act1", "backdrop_act1_"}, {"cave", "backdrop_cave_"},
                 {"ruins", "backdrop_ruins_"}, {"act3", "backdrop_act3_"}};
    for (auto c : cases) {
        MemoryStore store;
        MapDrawing m = CombatMap();
        m.system += " Backdrop1";
        if (c.palette) m.properties["palette"] = c.palette;
        Scenario s(m, 1, &store);
        s.Steps(1);
        const char* label = c.palette ? c.palette : "(none)";
        int layers = 0;
        for (auto* sr : s.rt().scene().FindObjectsOfType<SpriteRenderer>(true)) {
            if (sr->sprite.rfind("backdrop_", 0) != 0) continue;
            ++layers;
            EXPECT_EQ(sr->sprite.rfind(c.sprites, 0), 0u) << label << ": " << sr->sprite;
            EXPECT_TRUE(SpriteLibrary::Get().Has(sr->sprite.str())) << sr->sprite;
        }
        EXPECT_EQ(layers, 7) << label << ": the sky and three copies each of the far and near layers";
        for (auto* p : s.rt().scene().FindObjectsOfType<Parallax>(true)) EXPECT_GT(p->lenghtx, 10) << label;
        for (auto* t : s.rt().scene().FindObjectsOfType<TileMapRenderer>(true))
            EXPECT_EQ(t->palette, c.palette ? c.palette : "act1") << label;
    }
}

}  // namespace
}  // namespace vb::test
