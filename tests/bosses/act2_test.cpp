// The act 2 boss in a small hall: the stage change below half, the attack choice and its
// run counters, the jump's push, the rock fall of each landing in the second stage, and
// the damage cut after its first hit there.
#include "tests/bosses/boss_fixture.hpp"

#include "level/hazards.hpp"

namespace vb::test {
namespace {

const char* kHall = R"(
##################################
#                                #
#    1     2     3     4         #
#                                #
#                                #
#                                #
#                                #
#                                #
#                                #
#  R                             #
#   P                   B        #
##################################
)";

std::map<char, std::string> Legend(const std::string& boss = "BossAct2@Boss") {
    return {{'B', boss}, {'R', "RockFall"},   {'1', "@RockPoint1"},
            {'2', "@RockPoint2"}, {'3', "@RockPoint3"}, {'4', "@RockPoint4"}};
}

void Wake(BossWorld& w) {
    w.boss().anim->SetTrigger("intro");
    ASSERT_TRUE(w.Until([&] { return w.state() == "idle"; }, 400)) << w.state();
}

TEST(Act2Boss, TheSecondStageBeginsStrictlyBelowHalfAndOnce) {
    BossWorld w(BossArena(kHall, Legend("BossAct2@Boss:BossAct2.currentHealth~500")));
    auto& b = w.boss<BossAct2>();
    Wake(w);
    w.Hit(250);
    w.Seconds(1);
    EXPECT_FALSE(b.stageTwo) << "at 250 of 500 it is not below half";
    w.Hit(1);
    w.s().Steps(1);
    EXPECT_TRUE(b.stageTwo) << "at 249";
    ASSERT_TRUE(w.Until([&] { return w.state() == "stageTwo"; }, 100));
    ASSERT_TRUE(w.Until([&] { return w.state() != "stageTwo"; }, 200));
    // Set once: the stage change is not played again and again.
    bool again = w.Until([&] { return w.state() == "stageTwo"; }, 300);
    EXPECT_FALSE(again);
}

// The attack choice, with the picks forced: a run of charge picks and a run of jump picks
// (the pick "0 to 8" is read with both ends: 0 to 4 a charge, 5 to 8 a jump).
TEST(Act2Boss, RunCountersBreakUpLongRunsOfTheSamePick) {
    struct Case {
        int pick;
        const char* expected;  // c: a charge, j: a jump attack
    } cases[] = {{0, "ccjcccj"}, {4, "ccjcccj"}, {8, "jjcjjjc"}, {5, "jjcjjjc"}};
    for (auto c : cases) {
        BossWorld w(BossArena(kHall, Legend()));
        auto& b = w.boss<BossAct2>();
        auto* idle = b.alive->GetComponent<IdleBossAct2>();
        ASSERT_NE(idle, nullptr);
        const AnimState* state = b.anim->controller()->FindState("idle");
        std::string got;
        for (int i = 0; i < 7; ++i) {
            int charges = idle->charges, jumps = idle->jumps;
            w.rt().random().ForceInt(c.pick);
            idle->OnStateEnter(*b.anim, *state);
            idle->timer = 0;
            idle->OnStateUpdate(*b.anim, *state);
            got += idle->charges > charges ? 'c' : idle->jumps > jumps ? 'j' : '?';
        }
        EXPECT_EQ(got, c.expected) << "pick " << c.pick;
    }
}

TEST(Act2Boss, AJumpAttackPushesOffTheGroundOncePerJumpAndNeverInTheAir) {
    BossWorld w(BossArena(kHall, Legend()));
    auto& b = w.boss<BossAct2>();
    auto* idle = b.alive->GetComponent<IdleBossAct2>();
    const AnimState* state = b.anim->controller()->FindState("idle");
    w.Seconds(0.5f);
    ASSERT_TRUE(b.isTouchingDownAnim);
    w.rt().random().ForceInt(8);
    idle->OnStateEnter(*b.anim, *state);
    idle->timer = 0;
    for (int i = 0; i < 5; ++i) idle->OnStateUpdate(*b.anim, *state);
    EXPECT_EQ(b.jumpImpulses, 1) << "the idle's updates after the timer push once";
    EXPECT_GT(b.rb->velocity().y, 5.f);
    // In the air: a jump attack adds nothing.
    w.s().Steps(6);
    ASSERT_FALSE(b.isTouchingDownAnim);
    b.JumpAttack();
    EXPECT_EQ(b.jumpImpulses, 1);
}

TEST(Act2Boss, EachLandingOfTheSecondStageReleasesOneRockFall) {
    BossWorld w(BossArena(kHall, Legend()));
    auto& b = w.boss<BossAct2>();
    auto* fall = w.rt().scene().FindObjectOfType<RespawnBossAct2Trap>();
    ASSERT_NE(fall, nullptr);
    auto hop = [&] {
        b.rb->SetVelocity({0, 12});
        w.s().Steps(4);
        return w.Until([&] { return b.isTouchingDownAnim; }, 200);
    };
    ASSERT_TRUE(hop());
    w.s().Steps(2);
    EXPECT_EQ(fall->falls, 0) << "a landing of the first stage shakes only";
    b.stageTwo = true;
    for (int landing = 1; landing <= 2; ++landing) {
        ASSERT_TRUE(hop());
        w.s().Steps(3);
        EXPECT_EQ(fall->falls, landing);
        EXPECT_FALSE(b.trapActive) << "the fall has taken its landing";
    }
    EXPECT_GE(w.Count("FallingRock"), 4) << "rocks at the points";
}

TEST(Act2Boss, TheFirstHitOfTheSecondStageStartsAFifthDamageWindowThatComesOnce) {
    BossWorld w(BossArena(kHall, Legend("BossAct2@Boss:BossAct2.currentHealth~1000")));
    auto& b = w.boss<BossAct2>();
    Wake(w);
    w.Hit(501);  // below half: the second stage
    w.s().Steps(1);
    ASSERT_TRUE(b.stageTwo);
    int before = b.currentHealth;
    w.Hit(100);
    EXPECT_EQ(before - b.currentHealth, 20) << "the first hit of the stage is already cut";
    EXPECT_TRUE(b.decDmgHero);
    before = b.currentHealth;
    w.Hit(100, true);
    EXPECT_EQ(before - b.currentHealth, 40) << "cut before the critical bonus: 2 x 20";
    // The cut lasts the animation that was playing, in real time, then is over for good.
    ASSERT_TRUE(w.Until([&] { return !b.decDmgHero; }, 400));
    before = b.currentHealth;
    w.Hit(100);
    EXPECT_EQ(before - b.currentHealth, 100);
    EXPECT_TRUE(b.endStageTwoAnim);
    w.Seconds(1);
    before = b.currentHealth;
    w.Hit(100);
    EXPECT_EQ(before - b.currentHealth, 100) << "once per fight";
}

TEST(Act2Boss, ItsBlowsHitHarderInTheSecondStageAndTheSecondThrowsTheHero) {
    BossWorld w(BossArena(kHall, Legend()));
    auto& b = w.boss<BossAct2>();
    // The hero right in front of the boss, which faces him.
    auto& hero = w.s().hero();
    hero.gameObject().SetPosition(Vec3{b.gameObject().position().x - 1.5f, 3.9f, 0});
    hero.rb->SetPosition({b.gameObject().position().x - 1.5f, 3.9f});
    w.s().Steps(2);
    b.LookAtPlayer();
    auto* stat = hero.gameObject().GetComponent<PlayerStat>();
    float h0 = stat->health->currentValue;
    b.Attack();
    EXPECT_EQ(h0 - stat->health->currentValue, b.stageOneattackDamage);
    EXPECT_EQ(w.events.Count("reduce_blood"), 2);
    stat->damagebreak = false;
    b.stageTwo = true;
    h0 = stat->health->currentValue;
    b.AttackWhiteKnock();
    EXPECT_EQ(h0 - stat->health->currentValue, b.stageTwoAttackDamage);
    EXPECT_NEAR(hero.rb->velocity().x, -6.f, 0.01f) << "thrown away from the boss";
    // In the grace period the blow does nothing.
    h0 = stat->health->currentValue;
    b.Attack();
    EXPECT_EQ(stat->health->currentValue, h0);
}

}  // namespace
}  // namespace vb::test
