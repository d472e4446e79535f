// Cracking platforms, shuttles, the carrying platform and the bounce mushroom, headless.
#include "level/platforms.hpp"

#include "tests/level/trap_fixture.hpp"

namespace vb::test {
namespace {

// A slab over a pit, the hero standing on it.
const char* kOverPit = R"(
#                                    #
#                                    #
#                                    #
#            P                       #
#                                    #
#           c                        #
########           ###################
########           ###################
#                                    #
#                                    #
######################################
)";

int ActiveFragments(const CrackingPlatformBase& p) {
    int n = 0;
    // Empty slots are skipped, and a fragment under an inactive parent does not count even if it
    // is switched on itself.
    for (auto* f : p.broken)
        if (f && f->activeInHierarchy()) ++n;
    return n;
}

TEST(CrackingPlatform, BreaksASecondAfterTheHeroLandsAndOnlyOnce) {
    TrapWorld w(TrapMap(kOverPit, {{'c', "CrackingPlatform"}}));
    auto& slab = w.Get<CrackingPlatform>();
    // Needed for the end of the test, where the slab is destroyed and the reference to it may no
    // longer be used.
    Ref<GameObject> whole = &slab.gameObject();
    ASSERT_TRUE(w.s().StepUntil([&] { return slab.count > 0; }, 100)) << "he lands on it";
    // The landing is the zero point for both times below, the break after 1 s and the removal
    // after 5 s.
    double landed = w.s().rt().time().time;
    EXPECT_EQ(w.s().audio().PlayCount("platform_crack"), 1);
    EXPECT_TRUE(slab.anim->GetBool("PlayerCheck"));
    // He jumps and lands again within the second: nothing more.
    w.hero().rb->SetVelocity({0, 6});
    w.s().Steps(25);
    EXPECT_EQ(slab.count, 1);
    EXPECT_EQ(w.s().audio().PlayCount("platform_crack"), 1);
    EXPECT_FALSE(slab.isBroken);
    ASSERT_TRUE(w.s().StepUntil([&] { return slab.isBroken; }, 100));
    EXPECT_NEAR(w.s().rt().time().time - landed, 1.0, 0.03);
    // The swap must be complete: the fragments are on and the whole slab is off in the same step.
    EXPECT_EQ(ActiveFragments(slab), 10);
    EXPECT_FALSE(slab.alive->activeSelf());
    // The hero falls through where it was.
    float y = w.hero().gameObject().position().y;
    w.s().Steps(30);
    EXPECT_LT(w.hero().gameObject().position().y, y - 1);
    // Counted from the landing, not from the break, so the pieces remain for about 4 s.
    ASSERT_TRUE(w.s().StepUntil([&] { return !whole; }, 300));
    EXPECT_NEAR(w.s().rt().time().time - landed, 5.0, 0.05);
}

TEST(CrackingPlatform, AHeroWhoLeavesWithinTheSecondStillSeesItBreak) {
    TrapWorld w(TrapMap(kOverPit, {{'c', "CrackingPlatform"}}));
    auto& slab = w.Get<CrackingPlatform>();
    ASSERT_TRUE(w.s().StepUntil([&] { return slab.count > 0; }, 100));
    // Moved away in the step of the landing, so the break cannot depend on his still standing
    // there. The 60 steps below are 1.2 s, just over the delay.
    w.PutHero({3, 2.5f});  // back on firm ground
    EXPECT_TRUE(w.s().StepUntil([&] { return slab.isBroken; }, 60));
}

TEST(CrackingPlatform, TheArenaKindDropsTheHeroAtTheTouchAndBreaksAtOnce) {
    TrapWorld w(TrapMap(kOverPit, {{'c', "CrackingPlatformBossAct2"}}));
    auto& slab = w.Get<CrackingPlatformBossAct2>();
    ASSERT_TRUE(w.s().StepUntil([&] { return slab.count > 0; }, 100));
    // Two steps are 0.04 s, far too short for the one-second delay of the ordinary slab.
    w.s().Steps(2);
    EXPECT_TRUE(slab.isBroken);
    float y = w.hero().gameObject().position().y;
    for (int i = 0; i < 20; ++i) {
        w.s().Steps(1);
        // Checked in each step, because a single grounded step would be enough to let him jump.
        EXPECT_FALSE(w.hero().isGrounded) << "falling through, with nothing to jump off, step " << i;
    }
    EXPECT_LT(w.hero().gameObject().position().y, y - 0.5f);
}

// --- shuttles and the carry -----------------------------------------------------------------

TEST(MovingPlatform, CarriesTheHeroAndAnEnemyByItsOwnTravelAndLetsThemGo) {
    const char* grid = R"(
#                                            #
#                                            #
#       E P                                  #
#                                            #
#        M                                   #
#                                            #
##############################################
)";
    TrapWorld w(TrapMap(grid, {{'M', "MovingPlatform"}, {'E', "Enemy1"}}));
    auto& enemy = w.Get<MeleeEnemy>();
    // With no walking speed and no ranges to notice the hero, the enemy stays put, so what it
    // moves is the platform's doing.
    enemy.moveStateData.movmentSpeed = 0;
    enemy.entityRecord.minAgroDistance = enemy.entityRecord.maxAgroDistance = 0;
    enemy.entityRecord.closeRangeActionDistance = 0;
    auto& platform = w.Get<MovingPlatforms>();
    // At rest the platform cannot slide away before both have landed on it.
    platform.speed = 0;  // they land first
    ASSERT_TRUE(w.s().StepUntil([&] { return platform.Carries(&w.hero().gameObject()) && platform.Carries(&enemy.gameObject()); }, 150));
    EXPECT_EQ(w.hero().gameObject().parent(), &platform.gameObject());
    // Lets the landings settle, so the start positions read next contain no leftover fall.
    w.s().Steps(10);
    // The enemy is measured at its alive object, not at the object that holds the component.
    Vec3 hero0 = w.hero().gameObject().position(), enemy0 = enemy.alive->position(), from = platform.gameObject().position();
    platform.speed = 2;
    const int n = 60;
    w.s().Steps(n);
    Vec3 travel = platform.gameObject().position() - from;
    // 60 steps at speed 2 come to 2 * 60 * 0.02 = 2.4 units. Being exact here matters, as both
    // riders are compared with this travel.
    EXPECT_NEAR(travel.x, 2 * n * 0.02f, 1e-3);
    Vec3 heroMoved = w.hero().gameObject().position() - hero0, enemyMoved = enemy.alive->position() - enemy0;
    EXPECT_NEAR(heroMoved.x, travel.x, 0.02) << "the hero rode the platform";
    EXPECT_NEAR(heroMoved.y, travel.y, 0.02);
    EXPECT_NEAR(enemyMoved.x, travel.x, 0.02) << "so did the enemy";
    // The hero jumps off: he goes back to having no parent.
    w.hero().rb->SetVelocity({0, 14});
    ASSERT_TRUE(w.s().StepUntil([&] { return !platform.Carries(&w.hero().gameObject()); }, 30));
    EXPECT_EQ(w.hero().gameObject().parent(), nullptr);
    // Letting go of one rider must not drop the other.
    EXPECT_TRUE(platform.Carries(&enemy.gameObject()));
}

TEST(MovingPlatform, AShuttleWhoseEndsCoincideStaysOnThatPoint) {
    const char* grid = R"(
#                                    #
#                                    #
#     P                  S           #
#                                    #
######################################
)";
    TrapWorld w(TrapMap(grid, {{'S', "ShuttleSaw"}}));
    auto& shuttle = w.Get<Trap_AB_Move>();
    shuttle.travel = {0, 0};
    // B is put right on A, which leaves a path of zero length with no direction to follow.
    shuttle.positionB->SetPosition(shuttle.positionA->position());
    w.s().Steps(100);
    Vec3 d = shuttle.gameObject().position() - shuttle.positionA->position();
    // A NaN from dividing by the zero length would fail this too, since comparisons with NaN are
    // false.
    EXPECT_LT(std::fabs(d.x) + std::fabs(d.y), 1e-5f);
}

TEST(MovingPlatform, AShuttleGoesToBAndBackAtItsSpeed) {
    const char* grid = R"(
#                                    #
#                                    #
#     P                  S           #
#                                    #
######################################
)";
    TrapWorld w(TrapMap(grid, {{'S', "ShuttleSaw"}}));
    auto& shuttle = w.Get<Trap_AB_Move>();
    w.s().Steps(1);
    Vec3 a = shuttle.positionA->position(), b = shuttle.positionB->position();
    float length = (b - a).xy().Length();
    // Such a tight radius is met only if the shuttle stops on the end itself; a step that ran past
    // it would be missed.
    auto at = [&](Vec3 p) { return (shuttle.gameObject().position() - p).xy().Length() < 1e-4f; };
    double t0 = w.s().rt().time().time;
    ASSERT_TRUE(w.s().StepUntil([&] { return at(b); }, 200));
    // Time is distance over speed: 6 units at speed 3 would take 2 s, and 4 s with the way back.
    // The second tolerance is wider because the turn can cost a step.
    EXPECT_NEAR(w.s().rt().time().time - t0, length / shuttle.speed, 0.05);
    ASSERT_TRUE(w.s().StepUntil([&] { return at(a); }, 200)) << "and back";
    EXPECT_NEAR(w.s().rt().time().time - t0, 2 * length / shuttle.speed, 0.07);
}

// --- mushroom -------------------------------------------------------------------------------

TEST(MushroomJump, AFallingHeroIsThrownStraightUpWithOneAirJumpAndAWalkingOneIsNot) {
    const char* grid = R"(
#                                    #
#                                    #
#                                    #
#                                    #
#                                    #
#                                    #
#                                    #
#     P     j                        #
######################################
)";
    TrapWorld w(TrapMap(grid, {{'j', "MushroomJump"}}));
    auto& mushroom = w.Get<MushroomJump>();
    w.s().Steps(20);
    // Walking onto it on the ground throws nothing.
    w.s().SetInput(1);
    // Past the mushroom's middle he has certainly touched it, so zero bounces means the contact
    // was ignored, not missed.
    ASSERT_TRUE(w.s().StepUntil([&] { return w.hero().gameObject().position().x > mushroom.gameObject().position().x; }, 150));
    w.s().SetInput(0);
    EXPECT_EQ(mushroom.bounces, 0);
    // Dropped onto it from above, moving sideways.
    Vec2 top = mushroom.gameObject().position().xy() + Vec2{0, 4};
    w.PutHero(top);
    // Sideways speed and no jumps left give the throw something to change: x must drop to 0 and
    // the jumps rise to 1.
    w.hero().rb->SetVelocity({3, 0});
    w.hero().amountOfJumpsLeft = 0;
    ASSERT_TRUE(w.s().StepUntil([&] { return mushroom.bounces == 1; }, 100));
    EXPECT_FLOAT_EQ(w.hero().rb->velocity().x, 0);
    // Read in the very step of the bounce, before gravity has taken anything off the throw.
    EXPECT_FLOAT_EQ(w.hero().rb->velocity().y, mushroom.jumpForce);
    EXPECT_EQ(w.hero().amountOfJumpsLeft, 1);
    EXPECT_TRUE(mushroom.anim->GetBool("jump"));
    // The throw's height: v^2 / (2 g gravityScale), give or take the air drag.
    float from = w.hero().gameObject().position().y, peak = from;
    for (int i = 0; i < 80; ++i) {
        w.s().Steps(1);
        // The highest point is kept over 80 steps, or 1.6 s, since he may be falling again by the
        // end.
        peak = std::max(peak, w.hero().gameObject().position().y);
    }
    // The body's own gravity scale counts. With a scale of 4 and a throw of 20, the height would
    // be 400 / (2 * 39.24), about 5.1 units.
    float g = 9.81f * w.hero().rb->GetGravityScale();
    EXPECT_NEAR(peak - from, mushroom.jumpForce * mushroom.jumpForce / (2 * g), 0.5f);
    EXPECT_FALSE(mushroom.anim->GetBool("jump")) << "the contact ended";
}

}  // namespace
}  // namespace vb::test
