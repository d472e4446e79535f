// The hero's bow: the quiver, the draw, the arrow's flight and its one hit, headless.
#include <gtest/gtest.h>

#include "player/bow.hpp"
#include "tests/flow/map_fixture.hpp"

namespace vb::test {
namespace {

// An enemy stand-in: its hittable collider sits on a child one level down.
class BowTarget : public Behaviour, public HitReceiver {
public:
    VB_COMPONENT(BowTarget)
    void Damage(const AttackDetails& d) override { hits.push_back(d); }
    // Each entry is a copy taken at the moment of the hit, so its position stays that of the hit
    // while the arrow moves on or ends.
    std::vector<AttackDetails> hits;
};

// The receiver sits on the root and the collider on the child, so a hit counts only if the arrow
// passes it up from the collider's object. The root is moved before Awaken, and the child goes
// with it. The scene owns the objects, so the reference is good only as long as the scene keeps
// them.
BowTarget& PlaceTarget(Scene& scene, Vec2 at, Vec2 size = {1, 1}) {
    auto& root = scene.CreateObject("Target");
    auto& target = root.AddComponent<BowTarget>();
    auto& alive = scene.CreateObject("Alive", &root);
    alive.layer = LayerTable::Get().Index("Enemy");
    alive.tag = "Enemy";
    alive.AddComponent<BoxCollider2D>().size = size;
    root.SetPosition(Vec3{at, 0});
    scene.Awaken(root);
    return target;
}

// The hero faces a wall some way to his right.
const char* kRange = R"(
#                                         #
#                                         #
#                                         #
#    P                          #         #
###########################################
)";

// The hook given as prepare fills the store before the game starts. One that is passed in replaces
// SeasonedPlayer, so a test that wants both calls SeasonedPlayer itself and then adds its own
// keys. The three steps run before any test presses the button.
struct BowGame : FlowGame {
    explicit BowGame(MapDrawing drawing, std::function<void(MemoryStore&)> prepare = SeasonedPlayer)
        : FlowGame(drawing, std::move(prepare)) {
        game->Steps(3);
    }
    Bow& bow() { return *Bow::MyInstance(); }
    Vec2 muzzle() { return bow().arrowPosition->position().xy(); }
    // Null before the release and again once the arrow is gone, so the tests use it both to wait
    // for the arrow and to show that there is none.
    ArrowProjectile* arrow() { return s().rt().scene().FindObjectOfType<ArrowProjectile>(); }
};

TEST(Bow, AnEmptyQuiverShowsTheIndicatorAndShootsNothing) {
    BowGame g(FlowMap(kRange));
    g.tally().scoreQuiver = 0;
    g.bow().ButtonClickBow();
    EXPECT_TRUE(g.widget("NullArrow").active);
    // A step is 0.02 s, so half a second is 25 steps. After 20 steps (0.4 s) the indicator must
    // still show, and after 26 (0.52 s) it must be gone.
    g.s().Steps(20);
    EXPECT_TRUE(g.widget("NullArrow").active);
    g.s().Steps(6);
    EXPECT_FALSE(g.widget("NullArrow").active) << "shown for half a second";
    EXPECT_EQ(g.bow().shots, 0);
    EXPECT_EQ(g.tally().scoreQuiver, 0);
    EXPECT_EQ(g.arrow(), nullptr);
}

TEST(Bow, TheArrowIsSpentAtThePressAndAPressDuringTheCooldownDoesNothing) {
    BowGame g(FlowMap(kRange));
    g.tally().scoreQuiver = 3;
    g.bow().ButtonClickBow();
    g.s().Steps(1);
    EXPECT_EQ(g.tally().scoreQuiver, 2) << "spent before the draw ends";
    // shots counts releases and not presses, so it is still 0 while the quiver has already gone
    // from 3 to 2.
    EXPECT_EQ(g.bow().shots, 0);
    g.bow().ButtonClickBow();  // still cooling down
    g.s().Steps(1);
    EXPECT_EQ(g.tally().scoreQuiver, 2);
    ASSERT_TRUE(g.s().StepUntil([&] { return g.bow().shots == 1; }, 30));
    EXPECT_EQ(g.widget("TextArrows").text, "2");
    // Another 30 steps (0.6 s) leave time for a second release, so a press that had been queued
    // during the cooldown would show as a second shot.
    g.s().Steps(30);
    EXPECT_EQ(g.bow().shots, 1);
    EXPECT_FALSE(g.widget("NullArrow").active);
}

TEST(Bow, AStandingShotHoldsTheHeroForTheDrawAndAnAirShotDoesNot) {
    // Standing, the draw takes about 15 steps, or 0.3 s, and in the air the arrow leaves on the
    // first step. The check allows one step either way.
    struct Case {
        const char* what;
        const char* grid;
        int stepsToRelease;
        bool held;
    } cases[] = {
        {"standing", kRange, 15, true},
        {"in the air", R"(
#                                         #
#    P                                    #
#                                         #
#                                         #
#                                         #
#                                         #
#                                         #
#                                         #
###########################################
)", 1, false},
    };
    for (auto& c : cases) {
        BowGame g(FlowMap(c.grid));
        // The hero is already walking right when the button is pressed, so there is movement for
        // the draw to stop.
        g.s().SetInput(1);
        g.s().Steps(5);
        g.tally().scoreQuiver = 1;
        float x0 = g.s().hero().gameObject().position().x;
        g.bow().ButtonClickBow();
        g.s().Steps(1);
        // The count starts at 1 for the step just made. The limit of 40 ends the loop for a bow
        // that never releases, which then fails the comparison below.
        int steps = 1;
        while (g.bow().shots == 0 && steps < 40) {
            g.s().Steps(1);
            ++steps;
        }
        EXPECT_NEAR(steps, c.stepsToRelease, 1) << c.what;
        // Measured from the press to the release. The held hero may slide a little, but stays
        // under 0.6 over some 15 steps, while the one in the air must pass 0.1 in about one.
        float moved = g.s().hero().gameObject().position().x - x0;
        if (c.held) EXPECT_LT(moved, 0.6f) << c.what << ": the archer stops to draw";
        else EXPECT_GT(moved, 0.1f) << c.what;
        // The speed comes back only after the release, so two more steps pass before it is
        // compared with the speed the bow keeps for walking.
        g.s().Steps(2);
        EXPECT_EQ(g.s().hero().movementSpeed, g.bow().movmentPlayer) << c.what << ": walking returns";
    }
}

TEST(Bow, TheArrowCarriesTheArmorAndRuneDamage) {
    MapDrawing drawing = FlowMap(kRange);
    // These values replace the bow's own projectile damage, so that the sums below have small,
    // known parts.
    drawing.hero["Bow.projectileDamageMin"] = "1";
    drawing.hero["Bow.projectileDamageMax"] = "2";
    BowGame g(drawing, [](MemoryStore& st) {
        SeasonedPlayer(st);
        st.SetInt("minDmgRangeArmor", 10);
        st.SetInt("maxDmgRangeArmor", 20);
        st.SetFloat("rangeDmgRunes", 0.25f);
    });
    // The runes add a quarter to the armor's damage: 10 becomes 12.5, cut to 12, and 20 becomes
    // 25. The arrow then adds its own 1 and 2, so the hit carries 13 and 27.
    EXPECT_EQ(g.bow().attackDmgMin, 12);
    EXPECT_EQ(g.bow().attackDmgMax, 25);
    auto& target = PlaceTarget(g.s().rt().scene(), g.muzzle() + Vec2{4, 0});
    g.tally().scoreQuiver = 1;
    g.bow().ButtonClickBow();
    ASSERT_TRUE(g.s().StepUntil([&] { return !target.hits.empty(); }, 100));
    EXPECT_EQ(target.hits[0].damageAmountMin, 13);
    EXPECT_EQ(target.hits[0].damageAmountMax, 27);
    EXPECT_GT(target.hits[0].position.x, g.muzzle().x + 2) << "the record follows the arrow";
}

TEST(Bow, AnArrowHitsOnceAndEndsOnceEvenOnAnEnemyAgainstTheGround) {
    struct Case {
        const char* what;
        bool inWall;
    } cases[] = {{"in the open", false}, {"against the wall", true}};
    for (auto c : cases) {
        BowGame g(FlowMap(R"(
#                    #
#                    #
#                    #
#    P     #         #
######################
)"));
        auto& scene = g.s().rt().scene();
        Vec2 m = g.muzzle();
        // Inside the wall's cell, 6 cells right of the hero's, so the arrow meets the
        // enemy and the ground in the same step.
        float heroCell = std::floor(g.s().hero().gameObject().position().x);
        // The half puts the target in the middle of the wall's cell. In the open it stands 3 to
        // the right of the muzzle, well short of the wall.
        Vec2 at = c.inWall ? Vec2{heroCell + 6.5f, m.y} : m + Vec2{3, 0};
        auto& near = PlaceTarget(scene, at);
        // The boxes are 1 wide, so a second one 0.6 further on overlaps the first, and against the
        // wall the two share one place. The arrow can thus touch both in one step and still may
        // hit only one.
        auto& behind = PlaceTarget(scene, at + Vec2{c.inWall ? 0.f : 0.6f, 0});
        g.tally().scoreQuiver = 1;
        g.bow().ButtonClickBow();
        ASSERT_TRUE(g.s().StepUntil([&] { return g.arrow() != nullptr; }, 30)) << c.what;
        // The Ref turns false when the object is destroyed, which a plain pointer could not tell.
        Ref<GameObject> arrow = &g.arrow()->gameObject();
        ASSERT_TRUE(g.s().StepUntil([&] { return !arrow; }, 200)) << c.what << ": the arrow ends";
        // The two counts are added up because it does not matter which of the overlapping targets
        // takes the hit.
        EXPECT_EQ(near.hits.size() + behind.hits.size(), 1u) << c.what << ": one hit per arrow";
        g.s().Steps(5);
        EXPECT_EQ(near.hits.size() + behind.hits.size(), 1u) << c.what;
    }
}

TEST(Bow, AnArrowFliesStraightForItsDistanceThenDrops) {
    BowGame g(FlowMap(R"(
#                                                                          #
#                                                                          #
#                                                                          #
#                                                                          #
#                                                                          #
#                                                                          #
#    P                                                                     #
############################################################################
)"));
    g.tally().scoreQuiver = 1;
    g.bow().ButtonClickBow();
    ASSERT_TRUE(g.s().StepUntil([&] { return g.arrow() != nullptr; }, 30));
    auto* a = g.arrow();
    // The start height is read one step after the arrow appears, and the heights along the flight
    // are compared with it.
    g.s().Steps(1);
    float x0 = a->xStartPos, y0 = a->gameObject().position().y;
    float distance = g.bow().rangeAttackStateData.projectileTravelDistance;
    EXPECT_NEAR(a->speed, g.bow().rangeAttackStateData.projectileSpeed, 1e-4);
    // The loop stops 0.5 short of the distance, so a step that crosses the limit is not held to
    // the straight line.
    while (std::abs(a->gameObject().position().x - x0) < distance - 0.5f) {
        EXPECT_NEAR(a->gameObject().position().y, y0, 1e-4) << "straight while within its distance";
        g.s().Steps(1);
    }
    EXPECT_FALSE(a->isGravityOn);
    // Ten steps carry the arrow over the remaining 0.5 and leave it time to fall by more than
    // 0.05.
    g.s().Steps(10);
    EXPECT_TRUE(a->isGravityOn);
    EXPECT_LT(a->gameObject().position().y, y0 - 0.05f) << "then it drops";
}

TEST(Bow, AnArrowThatHitsNothingGoesBelowTheMapOrAfterItsTime) {
    // The hero stands at the edge of a cliff over a pit with no floor: his arrow falls
    // out of the map.
    const char* kCliff = R"(
#
#
#
#    P
######
######
)";
    // With gravity 1 the arrow falls out of the map within 4 s, or 200 steps. With gravity 0 it
    // never comes down, so only its own time can remove it, and the 7 s are 350 steps.
    struct Case {
        const char* what;
        const char* map;
        float gravity;   // of the arrow once its straight flight is over
        float seconds;   // by when it must be gone
    } cases[] = {{"falls out of the map", kCliff, 1, 4}, {"floats on for ever", kCliff, 0, 7}};
    for (auto& c : cases) {
        BowGame g(FlowMap(c.map));
        g.tally().scoreQuiver = 1;
        g.bow().ButtonClickBow();
        ASSERT_TRUE(g.s().StepUntil([&] { return g.arrow() != nullptr; }, 30)) << c.what;
        // Gravity acts only after the straight flight, so it can still be changed on an arrow that
        // has just been released.
        g.arrow()->gravity = c.gravity;
        Ref<GameObject> arrow = &g.arrow()->gameObject();
        int steps = static_cast<int>(c.seconds / 0.02f);
        EXPECT_TRUE(g.s().StepUntil([&] { return !arrow; }, steps)) << c.what << ": still there at y " << arrow->position().y;
    }
}

TEST(Bow, WithArmorSevenTheArrowIsASlowerFireballThatBurstsBeforeItGoes) {
    BowGame g(FlowMap(kRange), [](MemoryStore& st) {
        SeasonedPlayer(st);
        // The armor is written to the store before the game starts, so the bow knows it from the
        // first shot.
        st.SetInt("armorId", 7);
    });
    g.tally().scoreQuiver = 1;
    g.bow().ButtonClickBow();
    ASSERT_TRUE(g.s().StepUntil([&] { return g.arrow() != nullptr; }, 30));
    auto* a = g.arrow();
    EXPECT_NEAR(a->speed, g.bow().rangeAttackStateData.projectileSpeed - 4, 1e-4);
    EXPECT_EQ(g.s().audio().PlayCount("fireball"), 1);
    EXPECT_EQ(g.s().audio().PlayCount("bow"), 0);
    Ref<GameObject> obj = &a->gameObject();
    // The arrow ends in two stages: ended is set at the impact, and the object goes only after
    // explosionTime. In between a may still be read, but after the last steps only the Ref is
    // tested.
    ASSERT_TRUE(g.s().StepUntil([&] { return a->ended; }, 200));
    EXPECT_TRUE(obj) << "the burst shows first";
    // With no radius and no speed the burst stays where it is and cannot hit anything more.
    EXPECT_EQ(a->damageRadius, 0.f);
    EXPECT_EQ(a->rb->velocity().x, 0.f);
    g.s().Steps(static_cast<int>(a->explosionTime / 0.02f) + 2);
    EXPECT_FALSE(obj);
}

}  // namespace
}  // namespace vb::test
