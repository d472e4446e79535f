// The act 1 boss in small arenas: its stages, the intro, the flight's bounces, the damage
// it takes, its death with the slow motion and the chest, and the mends around them.
#include "tests/bosses/boss_fixture.hpp"

#include "bosses/register.hpp"

namespace vb::test {
namespace {

// A closed room: the hero on the left, the boss on the right. Ten tiles of air over the
// floor, as the real arena has.
const char* kRoom = R"(
##################################
#                                #
#                                #
#                                #
#                                #
#                                #
#                                #
#                                #
#                                #
#                                #
#   P                   B        #
##################################
)";

std::map<char, std::string> Legend(const std::string& boss = "BossAct1@Boss") {
    return {{'B', boss}, {'D', "Die:Die.boss~/Boss,Die.mainChestBoss~/MainChest,Die.goldChestBoss~/GoldChest"}};
}

// Wakes the boss as the intro camera does, and lets the roar pass.
void Wake(BossWorld& w) {
    w.boss().anim->SetTrigger("intro");
    ASSERT_TRUE(w.Until([&] { return w.state() == "jump" || w.state() == "idle"; }, 400)) << w.state();
}

TEST(Act1Boss, TheSecondStageBeginsAtHalfHealthByWholeNumberDivision) {
    // 501 / 2 is 250: at 251 the boss keeps jumping, at 250 it changes.
    BossWorld w(BossArena(kRoom, Legend("BossAct1@Boss:BossAct1.currentHealth~501")));
    Wake(w);
    w.Hit(250);
    EXPECT_EQ(w.boss().currentHealth, 251);
    bool changed = w.Until([&] { return w.state() == "stageTwo"; }, 250);
    EXPECT_FALSE(changed) << "still above half";
    EXPECT_EQ(w.boss().stage(), 1);
    w.Hit(1);
    ASSERT_TRUE(w.Until([&] { return w.state() == "stageTwo"; }, 250)) << "at half: " << w.state();
    EXPECT_EQ(w.boss().stage(), 2);
    // The stage changes only downward: it never jumps again.
    w.Seconds(6);
    EXPECT_NE(w.state(), "jump");
    EXPECT_NE(w.state(), "idle");
}

TEST(Act1Boss, ACriticalHitWithNoBonusFactorsDealsExactlyTwiceTheRoll) {
    struct Case {
        bool critical;
        int roll, taken;
    } cases[] = {{false, 9, 9}, {true, 9, 18}, {true, 1, 2}};
    for (auto c : cases) {
        BossWorld w(BossArena(kRoom, Legend()));
        int before = w.boss().currentHealth;
        w.Hit(c.roll, c.critical);
        EXPECT_EQ(before - w.boss().currentHealth, c.taken) << "roll " << c.roll << (c.critical ? " critical" : "");
    }
}

TEST(Act1Boss, TheBarRangeIsTheFullHealthFromTheStart) {
    BossWorld w(BossArena(kRoom, Legend("BossAct1@Boss:BossAct1.currentHealth~777")));
    Widget& bar = w.widget("BossHealthBar");
    EXPECT_EQ(bar.maxValue, 777.f);
    EXPECT_EQ(bar.value, 777.f);
    EXPECT_FALSE(w.widget("BarBoss").active) << "hidden until the fight";
    w.Hit(100);
    w.s().Steps(1);
    EXPECT_EQ(bar.value, 677.f);
}

// The intro: the camera at the arena's entrance, as the arena map places it.
TEST(Act1Boss, TheIntroHidesTheControlsAndHoldsTheHeroUntilTheCameraIsDone) {
    auto legend = Legend();
    legend['Z'] = "BossCamera[2x8]:BossCamera.boss~/Boss";
    const char* room = R"(
##################################
#                                #
#                                #
#                                #
#                                #
#                                #
#                                #
#                                #
#                                #
#                                #
#   P  Z                B        #
##################################
)";
    BossWorld w(BossArena(room, legend));
    auto& hero = w.s().hero();
    float speed = hero.movementSpeed;
    w.s().SetInput(1);
    ASSERT_TRUE(w.Until([&] { return !w.widget("ButtonJump").active; }, 200)) << "the intro begins at the zone";
    for (const char* c : {"ButtonPause", "ButtonBow", "ButtonJump", "ButtonAttack", "PadMove", "ButtonDash", "HealthBar"})
        EXPECT_FALSE(w.widget(c).active) << c;
    EXPECT_EQ(w.s().hero().movementSpeed, 0.f);
    w.Seconds(0.3f);  // the step he was taking dies away
    float x = w.s().hero().gameObject().position().x;
    w.Seconds(1.2f);
    EXPECT_NEAR(w.s().hero().gameObject().position().x, x, 0.05f) << "he cannot walk during the intro";
    EXPECT_EQ(w.state(), "intro") << "the boss wakes during the intro";
    EXPECT_TRUE(w.widget("BarBoss").active) << "and his bar shows with him";
    ASSERT_TRUE(w.Until([&] { return w.widget("ButtonJump").active; }, 200)) << "the controls come back";
    EXPECT_EQ(w.s().hero().movementSpeed, speed);
    for (const char* c : {"ButtonPause", "ButtonBow", "ButtonAttack", "PadMove", "ButtonDash", "HealthBar"})
        EXPECT_TRUE(w.widget(c).active) << c;
    w.s().SetInput(0);
}

TEST(Act1Boss, TheDazeAfterTheStageChangeLastsItsClip) {
    BossWorld w(BossArena(kRoom, Legend("BossAct1@Boss:BossAct1.currentHealth~100")));
    Wake(w);
    w.Hit(50);
    ASSERT_TRUE(w.Until([&] { return w.state() == "daze"; }, 400)) << w.state();
    double since = w.clock().time;
    ASSERT_TRUE(w.Until([&] { return w.state() != "daze"; }, 400));
    EXPECT_NEAR(w.clock().time - since, w.boss().anim->controller()->FindState("daze")->length, 0.05);
    EXPECT_EQ(w.state(), "hover") << "then it takes to the air";
}

// The flight: the bouncing attack turns at floor, ceiling and walls.
TEST(Act1Boss, TheBouncingAttackTurnsAtFloorCeilingAndWalls) {
    BossWorld w(BossArena(kRoom, Legend("BossAct1@Boss:BossAct1.currentHealth~100")));
    auto& b = w.boss<BossAct1>();
    Wake(w);
    w.Hit(50);
    ASSERT_TRUE(w.Until([&] { return w.state() == "hover"; }, 400));
    // Into the bounce at once, from the middle of the room.
    b.gameObject().SetPosition(Vec3{17, 6, 0});
    b.rb->SetPosition({17, 6});
    b.anim->Play("bounce");
    int flipsY = 0, flipsX = 0;
    Vec2 last = b.attackMoveDirection;
    for (int i = 0; i < 180 && w.state() == "bounce"; ++i) {
        w.s().Steps(1);
        Vec2 d = b.attackMoveDirection;
        if ((d.y > 0) != (last.y > 0)) ++flipsY;
        if ((d.x > 0) != (last.x > 0)) ++flipsX;
        last = d;
        Vec2 p = b.gameObject().position().xy();
        ASSERT_TRUE(p.x > 1 && p.x < 33 && p.y > 1 && p.y < 11) << "it stays in the room, at " << p.x << ", " << p.y;
    }
    EXPECT_GE(flipsY, 2) << "off the floor and the ceiling";
    EXPECT_GE(flipsX, 1) << "off a wall";
    EXPECT_GE(b.wallHits, 2) << "each impact sounded";
}

// The wall test looks where the boss is heading: a wall behind it never turns it back.
TEST(Act1Boss, AWallBehindTheFlightNeverTurnsItBackIntoIt) {
    BossWorld w(BossArena(kRoom, Legend("BossAct1@Boss:BossAct1.currentHealth~100")));
    auto& b = w.boss<BossAct1>();
    Wake(w);
    w.Hit(50);
    ASSERT_TRUE(w.Until([&] { return w.state() == "hover"; }, 400));
    // Against the right wall, heading left, away from it.
    b.gameObject().SetPosition(Vec3{31.6f, 6, 0});
    b.rb->SetPosition({31.6f, 6});
    b.attackMoveDirection = Vec2{-1, 1}.Normalized();
    b.idleMoveDirection = Vec2{-1, 0.2f}.Normalized();
    b.facingLeft = true;
    b.anim->Play("bounce");
    float x0 = b.gameObject().position().x;
    w.Seconds(0.5f);
    EXPECT_LT(b.attackMoveDirection.x, 0) << "still heading away from the wall";
    EXPECT_LT(b.gameObject().position().x, x0 - 1.5f);
}

TEST(Act1Boss, TheDiveHoldsTheDirectionItTookAndEndsInASlam) {
    BossWorld w(BossArena(kRoom, Legend("BossAct1@Boss:BossAct1.currentHealth~100")));
    auto& b = w.boss<BossAct1>();
    Wake(w);
    w.Hit(50);
    ASSERT_TRUE(w.Until([&] { return w.state() == "hover"; }, 400));
    b.gameObject().SetPosition(Vec3{20, 8, 0});
    b.rb->SetPosition({20, 8});
    b.anim->Play("dive");
    w.s().Steps(2);
    Vec2 held = b.playerPosition;
    EXPECT_TRUE(b.hasPlayerPosition);
    // The hero walks off: the dive goes on along its first line.
    w.s().SetInput(1);
    w.s().Steps(5);
    EXPECT_EQ(b.playerPosition, held);
    ASSERT_TRUE(w.Until([&] { return w.state() == "slam"; }, 200));
    EXPECT_FALSE(b.hasPlayerPosition);
    EXPECT_EQ(b.rb->velocity(), Vec2(0, 0));
    w.s().SetInput(0);
}

// The hero is looked up at each use: a respawned hero is the one the boss leaps at, and
// with no hero there is nothing to leap at.
TEST(Act1Boss, TheBossFindsTheHeroOfTheMomentAndDoesNothingWithoutOne) {
    BossWorld w(BossArena(kRoom, Legend()));
    auto& b = w.boss<BossAct1>();
    Wake(w);
    // The hero goes and a new one stands at the far left.
    auto& scene = w.rt().scene();
    scene.Destroy(&w.s().hero().gameObject());
    w.s().Steps(1);
    EXPECT_EQ(BossHero(), nullptr);
    // No hero: the boss keeps to its rounds without moving toward anyone.
    Vec3 before = b.gameObject().position();
    w.Seconds(4);
    EXPECT_NEAR(b.gameObject().position().x, before.x, 0.01f);
    auto* jump = b.alive->GetComponent<JumpBehavior>();
    ASSERT_NE(jump, nullptr);
    int jumps = jump->jumps;
    scene.Instantiate("Hero", Vec3{3.5f, 1.9f, 0});
    ASSERT_TRUE(w.Until([&] { return jump->jumps > jumps && b.anim->stateTime() > 0.6f; }, 600));
    EXPECT_NEAR(jump->target.x, 3.5f, 0.6f) << "it leaps at the new hero";
}

// The gate shuts the hero in only when he leaves its zone into the arena: one who steps
// in and back out is not locked out of the fight for good.
TEST(ArenaGate, TheBarsFallBehindAHeroWhoWalksOnIntoTheArenaOnly) {
    auto legend = Legend();
    legend['G'] = "ActivateGeate[2x6]";
    const char* room = R"(
##################################
#                                #
#                                #
#                                #
#                                #
#                                #
#                                #
#                                #
#                                #
#                                #
#   P     G             B        #
##################################
)";
    BossWorld w(BossArena(room, legend));
    GameObject* bars = w.anyObject("PleaceFight");
    ASSERT_NE(bars, nullptr);
    EXPECT_FALSE(bars->activeSelf()) << "open at the start";
    auto x = [&] { return w.s().hero().gameObject().position().x; };
    w.s().SetInput(1);
    ASSERT_TRUE(w.Until([&] { return x() > 10.2f; }, 300)) << "into the gate's zone";
    w.s().SetInput(-1);
    ASSERT_TRUE(w.Until([&] { return x() < 6.f; }, 300)) << "and back out the way he came";
    w.s().Steps(3);
    EXPECT_FALSE(bars->activeSelf()) << "the gate is still open behind him";
    w.s().SetInput(1);
    ASSERT_TRUE(w.Until([&] { return x() > 14.f; }, 300)) << "through, into the arena";
    w.s().Steps(3);
    EXPECT_TRUE(bars->activeSelf()) << "the bars have fallen";
    w.s().SetInput(-1);
    w.Seconds(1.5f);
    EXPECT_GT(x(), 10.f) << "and hold him in";
    w.s().SetInput(0);
}

// "Alive" is the boss's own body, whatever else in the scene is called so.
TEST(Act1Boss, TheBodyIsTheBossesOwnChild) {
    auto legend = Legend();
    legend['E'] = "Enemy1";
    const char* room = R"(
##################################
#                                #
#                                #
#                                #
#                                #
#                                #
#                                #
#                                #
#                                #
#                                #
# E P                   B        #
##################################
)";
    BossWorld w(BossArena(room, legend));
    auto& b = w.boss();
    ASSERT_TRUE(b.alive);
    EXPECT_EQ(b.alive->parent(), &b.gameObject());
    EXPECT_EQ(b.anim, b.alive->GetComponent<Animator>());
}

}  // namespace
}  // namespace vb::test
