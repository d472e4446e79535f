// Hits on enemies: the hero's hits and traps, knockback, flash, the health bar, deaths,
// drops and kill counters, and the faults around a death decided earlier in a step.
#include <gtest/gtest.h>

#include "player/player_attack.hpp"
#include "progression/keys.hpp"
#include "tests/enemies/enemy_fixture.hpp"
#include "tests/ui/fake_renderer.hpp"

namespace vb::test {
namespace {

// The hero stands behind the enemy, both facing right.
const char* kHeroBehind = R"(
#                              #
#                              #
#                              #
#   P     E                    #
################################
)";

// No hero at all.
const char* kAlone = R"(
#                              #
#                              #
#                              #
#         E                    #
################################
)";

// Drops certain to happen, so they can be counted.
void CertainDrops(MeleeEnemy& e, float coins = 1, float max = 3, float hearts = 1) {
    // The three coin kinds share one chance, and the tests add their counts together: which metal
    // falls is left open, the total is not.
    e.CoinsDrop->ChangeDropGold = e.CoinsDrop->ChangeDropSilver = e.CoinsDrop->ChangeDropBronze = coins;
    // The cap and the count get the same number, and the callers expect exactly that many coins in
    // all: 3 with the default, 2 where a test passes 2.
    e.CoinsDrop->maxChangeDropAllCoins = e.CoinsDrop->countChangeDropAllCoins = max;
    e.healthDrop->ChangeDropHearth = e.healthDrop->ChangeDropHearthSmall = hearts;
}

// A critical hit doubles the roll and replaces the normal sound and pop-up instead of adding to
// them. With a forced roll of 4 the enemy loses 4 or 8.
TEST(EnemyHits, HeroHitByKind) {
    struct Case {
        bool critical;
        const char* sound;
        const char* popup;
        int damage;
    } cases[] = {{false, "hit", "DamagePopup", 4}, {true, "crit", "DamagePopupCrit", 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.critical ? "critical" : "normal");
        // A new world per case keeps the first case's pop-ups, sparks and lost health out of the
        // second one's counts.
        EnemyWorld w(EnemyMap(kHeroBehind));
        w.s.Steps(2);
        MeleeEnemy& e = w.enemy();
        float before = e.currentHealth;
        // The forced 4 lies inside the hit's range of 1 to 10. The chance is set to 0.5, so the
        // forced 0.1 is critical and 0.9 is not. This has to come before the hit, which uses up
        // the roll.
        w.ForceRoll(4, c.critical);
        w.s.audio().ClearPlayed();
        w.Hit(e, 1, 10);
        EXPECT_FLOAT_EQ(before - e.currentHealth, static_cast<float>(c.damage));
        EXPECT_EQ(w.s.audio().PlayCount(c.sound), 1);
        // The other kind's sound must be absent; a hit that played both would pass the line above.
        EXPECT_EQ(w.s.audio().PlayCount(c.critical ? "hit" : "crit"), 0);
        EXPECT_EQ(w.Count(c.popup), 1);
        EXPECT_EQ(w.Count(c.critical ? "DamagePopup" : "DamagePopupCrit"), 0);
        EXPECT_EQ(w.Count("HitSpark"), 1);
        // The record's speeds are compared without a sign change because the hero faces +1. A hero
        // facing -1 would need x mirrored.
        Vec2 kb = c.critical ? e.entityRecord.knockbackSpeedCrit : e.entityRecord.knockbackSpeed;
        EXPECT_NEAR(e.rb->velocity().x, kb.x, 1e-4) << "thrown along the hero's facing (+1)";
        EXPECT_NEAR(e.rb->velocity().y, kb.y, 1e-4);
        EXPECT_TRUE(e.knockack);
        EXPECT_TRUE(e.healthBarEnemy->shown());
    }
}

TEST(EnemyHits, BarStaysUntilSixSecondsAfterTheLastHit) {
    EnemyWorld w(EnemyMap(kHeroBehind));
    w.s.Steps(2);
    MeleeEnemy& e = w.enemy();
    // With 1000 health the two small hits cannot kill. The maximum is raised too, because the
    // bar's fraction at the end is measured against it.
    e.entityRecord.maxHealth = e.currentHealth = 1000;
    EXPECT_FALSE(e.healthBarEnemy->shown());
    w.Hit(e, 1, 2);
    w.s.Steps(150);  // 3 s
    EXPECT_TRUE(e.healthBarEnemy->shown());
    w.Hit(e, 1, 2);
    w.s.Steps(250);  // 5 s after the second hit, 8 s after the first
    // A timer still running from the first hit would have hidden the bar at six seconds, two
    // seconds before this point, so the second hit must have started it afresh.
    EXPECT_TRUE(e.healthBarEnemy->shown());
    // Together with the 250 steps this makes 302, or 6.04 s after the second hit, just past the
    // limit.
    w.s.Steps(52);
    EXPECT_FALSE(e.healthBarEnemy->shown());
    // A range of 1 to 2 deals 1, as the upper end is left out: two hits take 2 from 1000 and leave
    // 998. Hiding the bar does not reset its value.
    EXPECT_FLOAT_EQ(e.healthBarEnemy->Normalized(), 998.f / 1000.f);
}

TEST(EnemyHits, TheBarGoesWithTheDeathAndStaysGone) {
    struct Case {
        const char* what;
        bool byTrap;
    } cases[] = {{"a killing hit", false}, {"a trap", true}};
    for (auto& c : cases) {
        EnemyWorld w(EnemyMap(kHeroBehind));
        w.s.Steps(2);
        MeleeEnemy& e = w.enemy();
        // The first hit takes a small part of the 10 health, which brings the bar up and leaves
        // the enemy alive for the blow that follows.
        e.entityRecord.maxHealth = e.currentHealth = 10;
        w.Hit(e, 2, 3);
        ASSERT_TRUE(e.healthBarEnemy->shown()) << c.what;
        w.s.Steps(20);
        if (c.byTrap) w.Trap(e, 5000);
        else w.Hit(e, 500, 501);
        // dying() covers both ways to die. A trap sets isDeadOnTrap and leaves isDead false, so a
        // check of isDead would fail in the second case.
        ASSERT_TRUE(e.dying()) << c.what;
        EXPECT_FALSE(e.healthBarEnemy->shown()) << c.what << ": the empty bar hangs over the body";
        // Two more seconds are still inside the six that the first hit gave the bar, so a timer
        // left running or a late refresh would show up here.
        w.s.Steps(100);
        EXPECT_FALSE(e.healthBarEnemy->shown()) << c.what;
    }
}

TEST(EnemyHits, BarAndTouchTriggerFollowTheBody) {
    EnemyWorld w(EnemyMap(kAlone));
    w.s.Steps(2);
    MeleeEnemy& e = w.enemy();
    w.Hit(e, 1, 2);
    w.s.Steps(60);
    Vec3 body = e.alive->position();
    // This guards the checks below: were the body still at its root, a bar or trigger stuck to the
    // root would pass as following the body.
    EXPECT_GT(std::abs(body.x - e.gameObject().position().x), 1.f) << "the body walked away from its root";
    Vec3 bar = e.healthBarEnemy->slider->position();
    EXPECT_NEAR(bar.x, body.x + e.healthBarEnemy->offSet.x, 1e-3);
    EXPECT_NEAR(bar.y, body.y + e.healthBarEnemy->offSet.y, 1e-3);
    // The trigger is looked up under the alive body, not under the enemy's root, because the body
    // is what moves while the root stays behind.
    GameObject* touch = e.alive->Find("TouchDmg");
    ASSERT_NE(touch, nullptr);
    EXPECT_NEAR(touch->position().x, body.x, 1e-3);
}

TEST(EnemyHits, KnockbackEndRestoresTheWalk) {
    EnemyWorld w(EnemyMap(kAlone));
    w.s.Steps(3);
    MeleeEnemy& e = w.enemy();
    ASSERT_EQ(e.currentStateId(), MeleeStateId::Move);
    // The walking velocity is noted before the knockback overwrites the body's velocity; it is
    // what has to come back at the end.
    Vec2 walk = e.velocityWorkspace;
    ASSERT_GT(walk.x, 0);
    // The direction -1 is against the walk, so the throw can be told from the walk by the sign of
    // x. The direct call leaves damage and flash out of it.
    e.Knockback(-1);
    EXPECT_LT(e.rb->velocity().x, 0);
    ASSERT_TRUE(w.s.StepUntil([&] { return !e.knockack; }, 50));
    // The end is noticed on a step, so it can come up to one step of 0.02 s late; the tolerance is
    // just above that.
    EXPECT_NEAR(w.s.rt().time().time - e.knockbackStartTime, e.entityRecord.knockbackDuration, 0.021);
    EXPECT_NEAR(e.rb->velocity().x, walk.x, 1e-4) << "walks on in its old direction";
    EXPECT_EQ(e.facingDirection, 1) << "no hero: no turn";
}

// The enemy faces +1 at the start and turns only if the hero faces the same way and both hop
// speeds are above zero. Rows three to five each break the second condition: x at 0, y at 0, then
// both negative.
TEST(EnemyHits, FlipTouchOrAttackTable) {
    struct Case {
        int heroFacing;
        float hopX, hopY;
        bool turns;
    } cases[] = {
        {1, 1, 1, true},    // hit from behind, hop switch on
        {-1, 1, 1, false},  // hero faces the enemy
        {1, 0, 1, false},   // switch off
        {1, 1, 0, false},
        {1, -1, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hero " << c.heroFacing << " hop " << c.hopX << "," << c.hopY);
        EnemyWorld w(EnemyMap(kHeroBehind));
        w.s.Steps(2);
        MeleeEnemy& e = w.enemy();
        e.entityRecord.damageHopSpeedX = c.hopX;
        e.entityRecord.damageHopSpeedY = c.hopY;
        // The hero keeps his place behind the enemy in the whole table; his facing alone decides,
        // not the side he stands on.
        w.s.hero().facingDirection = c.heroFacing;
        SendHit(e.gameObject(), HitMessage::FlipTouchOrAttack);
        EXPECT_EQ(e.facingDirection, c.turns ? -1 : 1);
        // The facing number and the drawn body are separate state and must change together, or the
        // enemy would walk one way and look the other.
        EXPECT_EQ(e.alive->turned(), c.turns);
    }
}

TEST(EnemyHits, FlashPhases) {
    EnemyWorld w(EnemyMap(kAlone));
    w.s.Steps(2);
    MeleeEnemy& e = w.enemy();
    // At a length of one second the phase limits of 0.66 and 0.33 are also counter values in
    // seconds, and a step of 0.02 s gives about 17 frames to each phase. It is set before the hit
    // that starts the flash.
    e.entityRecord.flashLenght = 1.0f;
    w.Hit(e, 1, 2);
    struct Seen {
        bool flat;
        float alpha;
    };
    std::vector<std::pair<float, Seen>> frames;
    while (e.flashActive && frames.size() < 100) {
        // The counter is read before the step because the look after the step belongs to the value
        // the step began with. Read afterwards, the frames at the phase borders would be judged by
        // the wrong limit.
        float c = e.flashCounter;
        w.s.Steps(1);
        frames.push_back({c, {e.enemySprite->flatColor, e.enemySprite->color.a}});
    }
    // The loop above also stops at 100 frames, so this tells a finished flash from one that got
    // stuck.
    ASSERT_FALSE(e.flashActive);
    int phases[4] = {};
    for (auto& [c, seen] : frames) {
        SCOPED_TRACE(testing::Message() << "counter " << c);
        if (c > 0.66f) {
            EXPECT_FALSE(seen.flat);
            EXPECT_FLOAT_EQ(seen.alpha, 0.6f);
            ++phases[0];
        } else if (c > 0.33f) {
            EXPECT_TRUE(seen.flat) << "the white silhouette";
            EXPECT_FLOAT_EQ(seen.alpha, 1.f);
            ++phases[1];
        } else if (c > 0) {
            EXPECT_FALSE(seen.flat);
            EXPECT_FLOAT_EQ(seen.alpha, 0.6f);
            ++phases[2];
        } else {
            // A frame that starts at zero or below ends the flash. Its look is checked once, after
            // the loop, as plain white with no flat colour.
            ++phases[3];
        }
    }
    // Without this a phase that was skipped altogether would go unnoticed, since its expectations
    // would not have run.
    for (int p : phases) EXPECT_GT(p, 0);
    EXPECT_EQ(e.enemySprite->color, Color::White());
    EXPECT_FALSE(e.enemySprite->flatColor);
}

TEST(EnemyDeaths, TrapKillDropsLootButShowsNoPopup) {
    EnemyWorld w(EnemyMap(kHeroBehind));
    w.s.Steps(2);
    MeleeEnemy& e = w.enemy();
    CertainDrops(e);
    w.s.audio().ClearPlayed();
    w.Trap(e, 5000);
    EXPECT_TRUE(e.isDeadOnTrap);
    // The two death flags exclude each other, and code that asks about a death must look at both
    // or use dying().
    EXPECT_FALSE(e.isDead);
    EXPECT_EQ(e.currentStateId(), MeleeStateId::Dead);
    EXPECT_FALSE(e.alive->activeSelf()) << "the body is hidden";
    EXPECT_EQ(w.s.audio().PlayCount("enemy_death"), 1);
    EXPECT_EQ(w.Count("DamagePopup") + w.Count("DamagePopupCrit"), 0);
    EXPECT_FALSE(e.flashActive);
    EXPECT_FALSE(e.healthBarEnemy->shown());
    // Any mix of the three metals will do, but the sum must be the 3 coins that CertainDrops sets
    // by default.
    EXPECT_EQ(w.Count("CoinGoldLoot") + w.Count("CoinSilverLoot") + w.Count("CoinBronzeLoot"), 3);
    EXPECT_EQ(w.Count("HeartLoot"), 1);
    EXPECT_EQ(w.Count("BloodBurst"), 1);
    EXPECT_EQ(w.Count("DeathChunks"), 1);
    // A slime's death by trap still gives loot and effects but adds nothing to the hero's kill
    // counter.
    EXPECT_EQ(keys::Get(w.s.store(), keys::killSlimes), 0);
}

TEST(EnemyDeaths, DropsAppearWhereTheBodyDied) {
    EnemyWorld w(EnemyMap(kAlone));
    w.s.Steps(60);
    MeleeEnemy& e = w.enemy();
    CertainDrops(e, 1, 1, 0);
    Vec3 body = e.alive->position();
    w.Trap(e, 5000);
    for (auto& o : w.s.rt().scene().objects())
        if (o->templateName == "CoinGold") { EXPECT_NEAR(o->position().x, body.x, 1e-3); }
}

TEST(EnemyDeaths, KillCounters) {
    struct Case {
        const char* kind;
        bool byTrap;
        int slimes, frogs;
    } cases[] = {
        {"Enemy1", false, 1, 0}, {"Enemy1", true, 0, 0},   {"SlimeRed", false, 1, 0},
        {"Frog1", false, 0, 1},  {"Frog1", true, 0, 0},    {"Goblin", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + (c.byTrap ? " by a trap" : " by the hero"));
        EnemyWorld w(EnemyMap(kHeroBehind, {{'E', c.kind}}));
        // The counters start at 10 and 20, not at zero, so that adding to the stored number can be
        // told from writing a 1 over it.
        keys::Set(w.s.store(), keys::killSlimes, 10);
        keys::Set(w.s.store(), keys::killFrogs, 20);
        w.s.Steps(2);
        MeleeEnemy& e = w.enemy();
        if (c.byTrap) w.Trap(e, 5000);
        else w.Hit(e, 1000, 1001);
        EXPECT_EQ(e.currentStateId(), MeleeStateId::Dead);
        EXPECT_EQ(keys::Get(w.s.store(), keys::killSlimes), 10 + c.slimes);
        EXPECT_EQ(keys::Get(w.s.store(), keys::killFrogs), 20 + c.frogs);
        // The enemy keeps its own copy of the number after the kill: 10 + 1 = 11 slimes, or 20 + 1
        // = 21 frogs. It is checked only in the rows where the kill counts.
        if (c.slimes) { EXPECT_EQ(e.achiveKillSlime, 11); }
        if (c.frogs) { EXPECT_EQ(e.achiveKillFrog, 21); }
    }
}

TEST(EnemyDeaths, RedSlimeLeavesItsRemains) {
    EnemyWorld w(EnemyMap(kHeroBehind, {{'E', "SlimeRed"}}));
    w.s.Steps(2);
    MeleeEnemy& e = w.enemy();
    // The remains are found under the enemy's root and are switched off until the death, which
    // hides the living body and turns them on.
    GameObject* remains = e.gameObject().Find("Death");
    ASSERT_NE(remains, nullptr);
    EXPECT_FALSE(remains->activeSelf());
    w.Hit(e, 1000, 1001);
    EXPECT_TRUE(e.isDeath);
    EXPECT_TRUE(remains->activeSelf());
    // The Ref becomes empty when the object is destroyed, so it can be asked after the steps. The
    // raw pointer would then be dangling.
    Ref<GameObject> gone(remains);
    w.s.Steps(80);
    EXPECT_FALSE(gone) << "removed once its burst has played";
}

// The act 3 boss's count of black skeletons.
class FakeSkeletonBoss : public BlackSkeletonTally {
public:
    VB_COMPONENT(FakeSkeletonBoss)
    void BlackSkeletonKilled() override { --deathBlackSkeleton; }
    // Starting at 3, one report leaves 2 and a second report would leave 1, which is how a double
    // count would show.
    int deathBlackSkeleton = 3;
};

// However a guard dies, by the hero or by a trap (the boss's shield is one), it counts:
// the shield waits for twelve, and a guard lost to a trap must not leave it waiting.
TEST(EnemyDeaths, BlackSkeletonReportsEveryDeathToTheBossWhenThereIsOne) {
    for (bool boss : {true, false}) {
        // The rows without a boss check that the death goes through with nobody to report to.
        for (bool byTrap : {false, true}) {
            SCOPED_TRACE(testing::Message() << (boss ? "boss" : "no boss") << (byTrap ? ", trap" : ", hero"));
            EnemyWorld w(EnemyMap(kHeroBehind, {{'E', "SkeletonBlack"}}));
            FakeSkeletonBoss* tally = nullptr;
            if (boss) {
                auto& o = w.s.rt().scene().CreateObject("Boss");
                tally = &o.AddComponent<FakeSkeletonBoss>();
                // The boss is built by hand, so it has to be awakened after its component is added
                // and before the enemy takes its first step.
                w.s.rt().scene().Awaken(o);
            }
            w.s.Steps(2);
            MeleeEnemy& e = w.enemy();
            if (byTrap) w.Trap(e, 5000);
            else w.Hit(e, 1000, 1001);
            EXPECT_EQ(e.currentStateId(), MeleeStateId::Dead);
            if (tally) { EXPECT_EQ(tally->deathBlackSkeleton, 2); }
            // A corpse hit again reports nothing more.
            if (byTrap) w.Trap(e, 5000);
            else w.Hit(e, 1000, 1001);
            if (tally) { EXPECT_EQ(tally->deathBlackSkeleton, 2); }
        }
    }
}

// Whatever reaches an enemy after the hit that decided its death changes nothing.
TEST(EnemyDeaths, DiesOnceWhateverHitsItInTheSameStep) {
    enum Hit { Hero, TrapHit };
    struct Case {
        const char* why;
        std::vector<Hit> hits;
        // The first hit of a row decides how the death counts: a hero's hit followed by a trap
        // stays the hero's kill, and a trap followed by the hero stays the trap's.
        bool byTrap;
    } cases[] = {
        {"two colliders in one sword circle", {Hero, Hero}, false},
        {"sword and arrow", {Hero, Hero, Hero}, false},
        {"hero hit, then a trap", {Hero, TrapHit}, false},
        {"trap, then a hero hit", {TrapHit, Hero}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EnemyWorld w(EnemyMap(kHeroBehind));
        w.s.Steps(2);
        MeleeEnemy& e = w.enemy();
        CertainDrops(e, 1, 2, 1);
        w.s.audio().ClearPlayed();
        // The hits follow each other with no step in between, so the enemy has to refuse the later
        // ones by its own state; no frame has passed that could have cleaned it up.
        for (Hit h : c.hits) {
            if (h == Hero) w.Hit(e, 1000, 1001);
            else w.Trap(e, 5000);
        }
        EXPECT_EQ(w.s.audio().PlayCount("enemy_death"), 1);
        // One hero hit is heard at most. After a trap's kill even the hero's first hit is refused,
        // so the count is 0 there.
        EXPECT_EQ(w.s.audio().PlayCount("hit") + w.s.audio().PlayCount("crit"), c.byTrap ? 0 : 1);
        EXPECT_EQ(w.Count("CoinGoldLoot") + w.Count("CoinSilverLoot") + w.Count("CoinBronzeLoot"), 2);
        EXPECT_EQ(w.Count("HeartLoot") + w.Count("HeartLootSmall"), 1);
        EXPECT_EQ(w.Count("DamagePopup") + w.Count("DamagePopupCrit"), c.byTrap ? 0 : 1);
        EXPECT_EQ(w.Count("BloodBurst"), 1);
        EXPECT_EQ(keys::Get(w.s.store(), keys::killSlimes), c.byTrap ? 0 : 1);
        EXPECT_EQ(e.isDead, !c.byTrap);
        EXPECT_EQ(e.isDeadOnTrap, c.byTrap);
        // After a trap's kill the late hero hit must not raise the touch flag. In the rows the
        // hero wins the flag is left open, since his hit may set it.
        EXPECT_FALSE(e.touchDmage && c.byTrap);
    }
}

TEST(EnemyHits, HitWithNoHeroUsesNoBonusAndFacesRight) {
    EnemyWorld w(EnemyMap(kAlone));
    w.s.Steps(2);
    ASSERT_FALSE(w.s.hasHero());
    MeleeEnemy& e = w.enemy();
    // With the base chance at 0 a roll of 0 would be critical only if some bonus were added on
    // top, so plain damage of 3 shows that none was.
    keys::Set(w.s.store(), keys::CritChanceWeapons, 0.f);
    w.s.rt().random().ForceInt(3);
    w.s.rt().random().ForceFloat(0.f);  // below any bonus the hero might have had
    w.Hit(e, 1, 10);
    EXPECT_FLOAT_EQ(e.entityRecord.maxHealth - e.currentHealth, 3.f) << "not critical";
    EXPECT_GT(e.rb->velocity().x, 0) << "thrown towards +1";
    EXPECT_TRUE(e.touchDmage);
    w.s.Steps(3);
    EXPECT_FALSE(e.touchDmage) << "the touch reaction consumed the flag without a hero";
    w.Hit(e, 1000, 1001);
    EXPECT_TRUE(e.isDead);
    // The dead enemy runs on for a few steps to show that its frames after death do not need a
    // hero either.
    w.s.Steps(3);
}

// The hero stands on the ground facing the same way as the enemy (from behind) or
// towards it, out of the enemy's near ray.
TEST(EnemyHits, TouchReactionByTheHerosFacing) {
    struct Case {
        int heroFacing;
        bool heroAirborne;
        // A hero on the ground facing the enemy's way is noticed, and one facing it makes it look
        // around. While he is in the air the reaction waits: the state stays Move and the flag
        // stays up.
        MeleeStateId expected;
        bool consumed;
    } cases[] = {
        {1, false, MeleeStateId::PlayerDetected, true},
        {-1, false, MeleeStateId::LookForPlayer, true},
        {1, true, MeleeStateId::Move, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hero facing " << c.heroFacing << (c.heroAirborne ? " in the air" : ""));
        EnemyWorld w(EnemyMap(kHeroBehind));
        w.s.Steps(3);
        MeleeEnemy& e = w.enemy();
        e.entityRecord.damageHopSpeedX = 0;  // no turn at the knockback's end
        e.entityRecord.maxHealth = e.currentHealth = 1000;
        e.moveStateData.movmentSpeed = 0;
        // The move state is entered again after its speed is set to zero, so that the enemy starts
        // the case standing still in a known state.
        e.stateMachine.ChangeState(e.moveState);
        auto& hero = w.s.hero();
        // The facing number and the hero's object are turned together, so code that reads either
        // one sees the same hero.
        if (c.heroFacing < 0) {
            hero.facingDirection = -1;
            hero.gameObject().Turn180();
        }
        w.Hit(e, 1, 2);
        // The hero's ground and knockback flags are written after the hit and right before the
        // enemy's Update. A full step in between would let the hero's own frame work them out
        // again.
        hero.isGrounded = !c.heroAirborne;
        hero.knockack = false;
        e.Update();  // the enemy's own frame with the hero as set
        EXPECT_EQ(e.currentStateId(), c.expected);
        EXPECT_EQ(e.touchDmage, !c.consumed);
    }
}

// A body on the hero's layer that records the hits it receives.
struct StrikeTarget : public Behaviour, public HitReceiver {
    VB_COMPONENT(StrikeTarget)
    void Damage(const AttackDetails& d) override {
        ++hits;
        last = d;
    }
    int hits = 0;
    AttackDetails last;
};

TEST(EnemyHits, StrikeCircleHitsEveryColliderAndLogsEachPair) {
    EnemyWorld w(EnemyMap(kAlone));
    w.s.Steps(2);
    MeleeEnemy& e = w.enemy();
    e.stateMachine.ChangeState(e.meleeAttackState);
    Vec2 at = e.meleeAttackPosition->position().xy();
    std::vector<StrikeTarget*> targets;
    // Both boxes cover the strike point: they are 0.3 wide and 0.1 apart, so the first spans -0.15
    // to 0.15 around it and the second -0.05 to 0.25.
    for (int i = 0; i < 2; ++i) {
        auto& o = w.s.rt().scene().CreateObject("Target" + std::to_string(i));
        // The strike looks for bodies on the hero's layer, so the targets stand in for him without
        // being a player.
        o.layer = LayerTable::Get().Index("Player");
        o.transform.localPosition = {at.x + 0.1f * static_cast<float>(i), at.y, 0};
        auto& box = o.AddComponent<BoxCollider2D>();
        box.size = {0.3f, 0.3f};
        box.isTrigger = true;
        targets.push_back(&o.AddComponent<StrikeTarget>());
        w.s.rt().scene().Awaken(o);
    }
    w.s.rt().scene().physics().Step(0);  // let the broad phase see the new shapes
    // The attack is triggered by hand where the clip would do it, so there is exactly one strike.
    e.meleeAttackState->TriggerAttack();
    for (auto* t : targets) {
        EXPECT_EQ(t->hits, 1);
        EXPECT_EQ(t->last.damageAmountMin, e.meleeAttacStatekData.attackDamageMin);
        EXPECT_EQ(t->last.damageAmountMax, e.meleeAttacStatekData.attackDamageMax);
        // A strike carries its damage range and no touch damage, and its position is the
        // attacker's body, not the strike point.
        EXPECT_EQ(t->last.touchDmg, 0);
        EXPECT_NEAR(t->last.position.x, e.alivePosition().x, 1e-3);
    }
    std::vector<RecordingAnalytics::Event> pair = {{"reduce_blood", "reduce_reason", "DmgEnemy"},
                                                   {"reduce_blood", "stage_id", w.s.rt().scene().name()}};
    std::vector<RecordingAnalytics::Event> expected = pair;
    expected.insert(expected.end(), pair.begin(), pair.end());
    // Two targets give four events, the reason and the stage for the first and then the same for
    // the second. Comparing the whole list also catches an extra or a swapped event.
    EXPECT_EQ(w.events.events, expected);
}

}  // namespace
}  // namespace vb::test

namespace vb::test {
namespace {

// The hero's own sword, swung at an enemy right in front of him: the whole road of a
// hit from his swing to the enemy's death and its counter.
TEST(EnemyHits, TheHerosSwordReachesTheEnemy) {
    const char* grid = R"(
#                              #
#                              #
#                              #
#       PE                     #
################################
)";
    MemoryStore store;
    // The store is filled before the scenario is built, so the hero starts with this sword. A
    // range of 10 to 11 makes a plain hit deal exactly 10.
    keys::Set(store, keys::minDmgWepons, 10);
    keys::Set(store, keys::maxDmgWepons, 11);
    MapDrawing drawing = EnemyMap(grid);
    Scenario s(drawing, 1, &store);
    s.Steps(2);
    auto enemies = s.rt().scene().FindObjectsOfType<MeleeEnemy>();
    ASSERT_EQ(enemies.size(), 1u);
    MeleeEnemy& e = *enemies[0];
    auto* sword = s.hero().gameObject().GetComponent<PlayerAttack>();
    ASSERT_NE(sword, nullptr);
    float health = e.currentHealth;
    // The hit check is called directly, without waiting for the swing's clip; from here the hit
    // takes the same road as in play.
    sword->CheckAttackHitBox();
    EXPECT_FLOAT_EQ(health - e.currentHealth, 10.f);
    EXPECT_TRUE(e.healthBarEnemy->shown());
    EXPECT_TRUE(e.knockack);
    // Up to ten more blows follow, and the loop ends at the death, so the kill count of 1 below is
    // for a single death.
    for (int i = 0; i < 10 && !e.isDead; ++i) sword->CheckAttackHitBox();
    EXPECT_TRUE(e.isDead);
    EXPECT_EQ(e.currentStateId(), MeleeStateId::Dead);
    EXPECT_EQ(keys::Get(store, keys::killSlimes), 1);
    float after = e.currentHealth;
    // A swing at the dead enemy must find nothing to hit. A changed health would mean that the
    // body can still be struck.
    sword->CheckAttackHitBox();
    EXPECT_FLOAT_EQ(e.currentHealth, after) << "nothing left to hit";
}

}  // namespace
}  // namespace vb::test

namespace vb::test {
namespace {

// A long corridor: the enemy stands far beyond the camera's view of the hero.
const char* kFarApart = R"(
#                                                                            #
#                                                                            #
#                                                                            #
#  P                                                                    E    #
##############################################################################
)";

TEST(EnemyVisibility, AnOffScreenEnemyRestsItsAnimatorTheSameWithOrWithoutAWindow) {
    EnemyWorld w(EnemyMap(kFarApart));
    w.s.Steps(3);
    MeleeEnemy& e = w.enemy();
    e.moveStateData.movmentSpeed = 0;
    ASSERT_NE(e.anim, nullptr);
    EXPECT_FALSE(e.anim->enabled) << "far off screen from the start";
    // A window of any shape draws what it draws; what counts as seen stays the camera's.
    uitest::FakeRenderer tall(300, 1200);
    DrawScene(w.s.rt().scene(), tall);
    // The step after the drawing matters: if drawing had altered what counts as seen, the animator
    // would be switched in this step.
    w.s.Steps(1);
    EXPECT_FALSE(e.anim->enabled) << "drawing changed what the game sees";
    // The hero walks up to it: the camera brings it into view.
    auto& hero = w.s.hero();
    hero.rb->SetPosition({e.alivePosition().x - 4, hero.rb->position().y});
    // The camera needs time to follow the hero after his jump of position, so the test allows up
    // to 200 steps, 4 s, in place of a fixed count.
    ASSERT_TRUE(w.s.StepUntil([&] { return static_cast<bool>(e.anim->enabled); }, 200)) << "it never came into view";
    hero.rb->SetPosition({3, hero.rb->position().y});
    EXPECT_TRUE(w.s.StepUntil([&] { return !e.anim->enabled; }, 200)) << "it never left the view";
}

}  // namespace
}  // namespace vb::test
