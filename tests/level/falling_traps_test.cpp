// Acid drops, rocks, iron weights, falling and swinging logs, headless.
#include "level/falling_traps.hpp"

#include "level/hazards.hpp"
#include "tests/level/trap_fixture.hpp"

namespace vb::test {
namespace {

// A piece hanging high over the floor, the hero walking towards it from the left.
const char* kHanging = R"(
#                                    #
#                  T                 #
#                                    #
#                                    #
#                                    #
#                                    #
#   P                                #
######################################
)";

// Dereferences rb directly, so the trap passed in must already have its body.
Rigidbody2D& Body(FallingTrap& t) { return *t.rb; }

// One sequence runs for all four templates through their common FallingTrap part.
// PlayerCheckWoodGrvity reports the release and FallingTrap counts the hits, so a failure shows
// which half of the chain broke.
TEST(FallingTrap, HangsUntilTheHeroComesUnderItThenFallsAndHurtsHim) {
    for (const char* templ : {"AcidTrap", "RockTrap", "IronTrap", "WoodTrap"}) {
        SCOPED_TRACE(templ);
        TrapWorld w(TrapMap(kHanging, {{'T', templ}}));
        auto& trap = w.Get<FallingTrap>();
        auto& release = w.Get<PlayerCheckWoodGrvity>();
        w.s().Steps(30);
        float hung = Body(trap).position().y;
        EXPECT_FALSE(release.released);
        EXPECT_NEAR(Body(trap).position().y, hung, 1e-4) << "held still";
        // Just beside its trigger: nothing. Under it: it falls.
        auto* zone = release.gameObject().GetComponent<BoxCollider2D>();
        // The left edge of the trigger is its centre less half its width: a zone 2 wide at x 20
        // begins at 19, and the hero is put at 18.4. The 0.6 has to exceed half the hero's own
        // width, or he would already overlap the zone.
        float edge = trap.gameObject().position().x - zone->size.x / 2;
        w.PutHero({edge - 0.6f, 1.9f});
        w.s().Steps(20);
        EXPECT_FALSE(release.released);
        // Health and the event list start afresh after the near miss, so the figures below belong
        // to the falling piece alone.
        w.stat().health->Initialize(1000, 1000);
        w.events.events.clear();
        w.PutHero({trap.gameObject().position().x, 1.9f});
        // The release must follow within 5 steps of his arrival, while the fall itself gets up to
        // 100, two seconds at 0.02 s a step.
        ASSERT_TRUE(w.s().StepUntil([&] { return release.released; }, 5));
        ASSERT_TRUE(w.s().StepUntil([&] { return trap.heroHits > 0; }, 100));
        EXPECT_FLOAT_EQ(w.stat().health->currentValue, 1000.f - trap.tuning.touchDamage);
        // A single hit logs a pair of events, and the one with the reason comes first.
        EXPECT_EQ(w.Events("reduce_blood"), 2);
        EXPECT_EQ(w.events.events[0], (RecordingAnalytics::Event{"reduce_blood", "reduce_reason", "touchDmgTrap"}));
        EXPECT_GT(w.Count(trap.tuning.touchEffect), 0);
    }
}

// A piece hanging over a spot the hero never reaches: it is let go by hand.
const char* kFarAway = R"(
#                                                                          #
#                                                               T          #
#                                                                          #
#                                                                          #
#   P                                                                      #
############################################################################
)";

// The hero stands about sixty columns away, so nothing here depends on the trigger: the piece is
// dropped by hand and its landing on bare ground is what makes it burst.
TEST(FallingTrap, ARockLandingFarFromTheHeroBurstsOnceAndSilently) {
    for (const char* templ : {"RockTrap", "AcidTrap"}) {
        SCOPED_TRACE(templ);
        TrapWorld w(TrapMap(kFarAway, {{'T', templ}}));
        auto& rock = w.Get<BurstingTrap>();
        w.s().Steps(2);
        // Gravity goes straight onto the body the check holds, which starts the fall without the
        // hero being near.
        w.Get<PlayerCheckWoodGrvity>().parent->SetGravityScale(3);
        // Taken before the fall, because this reference turning null is how the loop below learns
        // that the object is gone.
        Ref<GameObject> whole = &w.Get<PlayerCheckWoodGrvity>().gameObject();
        ASSERT_TRUE(w.s().StepUntil([&] { return rock.bursts > 0; }, 200));
        // One sum serves both templates: it is zero only if neither burst sound was played.
        EXPECT_EQ(w.s().audio().PlayCount("rock_burst") + w.s().audio().PlayCount("acid_burst"), 0) << "out of the hero's hearing";
        EXPECT_EQ(w.Count(rock.deathBllodParticle), 1);
        // Its probe keeps touching the ground until it goes: the landing runs once.
        // (Read while the trap is there: it is freed with its object.)
        Ref<BurstingTrap> alive = &rock;
        int bursts = rock.bursts;
        while (whole) {
            w.s().Steps(1);
            if (alive) bursts = alive->bursts;
        }
        EXPECT_EQ(bursts, 1);
    }
}

// The landing is followed through isGroundedAvible, which turns false when the weight comes down.
// After that the test checks two separate things: the body no longer moves, and contact no longer
// counts as a hit.
TEST(FallingTrap, AnIronWeightThatLandedLiesStillAndHurtsNoMore) {
    TrapWorld w(TrapMap(kFarAway, {{'T', "IronTrap"}}));
    auto& iron = w.Get<IronTrapGravity>();
    w.s().Steps(2);
    w.Get<PlayerCheckWoodGrvity>().parent->SetGravityScale(3);
    ASSERT_TRUE(w.s().StepUntil([&] { return !iron.isGroundedAvible; }, 200));
    EXPECT_EQ(w.s().audio().PlayCount("iron_clang"), 1);
    w.s().Steps(2);
    // Read two steps after the landing, then compared after 300 more, six seconds in which even a
    // slow creep would show.
    float rest = Body(iron).position().y;
    EXPECT_GT(rest, 0.5f) << "on the floor, not in it";
    w.s().Steps(300);
    EXPECT_NEAR(Body(iron).position().y, rest, 1e-4) << "frozen where it landed";
    EXPECT_TRUE(iron.frozen);
    // The hero walks through it unhurt.
    w.stat().health->Initialize(1000, 1000);
    // The offset is taken from where the weight really lies, so the hero overlaps it wherever it
    // came to rest.
    w.PutHero(Body(iron).position() + Vec2{0, 0.3f});
    w.s().Steps(20);
    EXPECT_FLOAT_EQ(w.stat().health->currentValue, 1000);
    EXPECT_EQ(iron.heroHits, 0);
}

// Log and enemy share a column, so the enemy is met before the floor. The shattering must
// therefore come from the enemy contact and not from a landing.
TEST(FallingTrap, ALogThatHitsAnEnemyOnItsWayDownShattersAtOnceAndKillsIt) {
    const char* grid = R"(
#                                                                          #
#                                                               T          #
#                                                                          #
#                                                                          #
#   P                                                           E          #
############################################################################
)";
    TrapWorld w(TrapMap(grid, {{'T', "WoodTrap"}, {'E', "Enemy1"}}));
    auto& log = w.Get<WoodTrapGravity>();
    auto& enemy = w.Get<MeleeEnemy>();
    // Without speed the enemy cannot walk out from under the log before it arrives.
    enemy.moveStateData.movmentSpeed = 0;
    w.s().Steps(2);
    float health = enemy.currentHealth;
    w.Get<PlayerCheckWoodGrvity>().parent->SetGravityScale(3);
    ASSERT_TRUE(w.s().StepUntil([&] { return log.shattered; }, 200));
    EXPECT_EQ(log.enemyHits, 1);
    EXPECT_TRUE(enemy.isDeadOnTrap);
    // The whole amount is taken off, 50000 for a touchDamage of 10, so the health must not stop at
    // zero or the difference would come out too small.
    EXPECT_FLOAT_EQ(health - enemy.currentHealth, log.tuning.touchDamage * 5000.f);
    EXPECT_GT(log.rb->position().y, 1.5f) << "it shattered on the enemy, above the floor";
    int pieces = 0;
    // A fragment counts when its reference is still set and it is active together with its
    // parents. A missing one adds nothing.
    for (auto* f : log.broken) pieces += f && f->activeInHierarchy();
    EXPECT_EQ(pieces, 8);
    EXPECT_FALSE(log.alive->activeSelf());
}

// --- swinging log ---------------------------------------------------------------------------

TEST(SwingLog, SwingsOnItsOwnAndHurtsAgainAfterEachGracePeriod) {
    const char* grid = R"(
#                                    #
#                                    #
#                                    #
#            L                       #
#                                    #
#                                    #
#   P                                #
######################################
)";
    TrapWorld w(TrapMap(grid, {{'L', "SwingLog"}}));
    auto& log = w.Get<AutoWoodTrap>();
    // With no knockback a hit does not throw the hero out of the log's path.
    log.tuning.knockbackSpeedTrap = {0, 0};
    w.s().Steps(2);
    auto* body = log.gameObject().GetComponent<Rigidbody2D>();
    // Both extremes start from the upright angle 0, so each check below passes only if the log
    // really swings to that side.
    float lo = 0, hi = 0;
    for (int i = 0; i < 150; ++i) {
        w.s().Steps(1);
        lo = std::min(lo, body->angle());
        hi = std::max(hi, body->angle());
    }
    auto& pendulum = w.Get<Pendulum>();
    // The angle is sampled once a step and can miss the exact turning point, hence the margin of
    // 3.
    EXPECT_NEAR(hi, pendulum.amplitude, 3);
    EXPECT_NEAR(lo, -pendulum.amplitude, 3);
    EXPECT_GE(w.s().audio().PlayCount("log_swing"), 2) << "a whoosh at each pass through the bottom";
    // The hero stands where the log passes: hit, then again after each grace period.
    w.stat().health->Initialize(1000, 1000);
    w.events.events.clear();
    // The log's object marks the place it hangs from, and 2.8 below that is the lowest part of its
    // path.
    Vec2 bottom = log.gameObject().position().xy() + Vec2{0, -2.8f};
    // Putting him back before each of the 250 steps, five seconds in all, keeps him from falling
    // out of the path between two passes.
    for (int i = 0; i < 250; ++i) {
        w.PutHero(bottom);
        w.s().Steps(1);
    }
    EXPECT_GE(log.touches, 3);
    // The loss is tied to the number of touches: 3 touches of 10 would leave 970. This holds
    // because the log had not touched him before his health was refilled.
    EXPECT_FLOAT_EQ(w.stat().health->currentValue, 1000.f - log.touches * log.tuning.touchDamage);
}

}  // namespace
}  // namespace vb::test
