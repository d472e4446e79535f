// The trap touch hit and the touch hazards, barrels and spawners, played headless.
#include "level/hazards.hpp"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "level/breakables.hpp"
#include "level/falling_traps.hpp"
#include "platform/loader.hpp"
#include "tests/level/trap_fixture.hpp"

namespace vb::test {
namespace {

// The plain map most tests share. Each gives H its own template, and the hero starts eleven
// columns to the left, out of contact until a test moves him.
const char* kFloor = R"(
#                                    #
#                                    #
#                                    #
#   P          H                     #
######################################
)";

// The hazard `templ` placed on the floor, the hero far from it.
struct HazardCase {
    const char* templ;
    int damage;          // what one touch takes (0: the hazard's own touchDamage)
    bool hitStop;        // the time scale drops
    bool knockback;      // the hero is thrown
    int reduceBlood;     // "reduce_blood" events of the first touch
    bool effect;         // its touch effect appears at the hero
    const char* sound;   // what the touch sounds like, if anything of its own
};

// Each row gets a world of its own, so time scale, sounds and the grace period of one hazard
// cannot leak into the next. The hero is put right onto the hazard and everything is read at the
// first step that counts a touch.
TEST(TrapTouch, FirstTouchOfEachHazard) {
    const HazardCase cases[] = {
        {"ChainSaw", 0, true, true, 2, true, "blade"},
        {"TrapCircle", 0, true, true, 2, true, "blade"},
        {"FireTrap", 0, false, false, 2, true, nullptr},
        {"MushroomGreen", 0, false, false, 2, true, nullptr},
        {"AcidBallTrap", 0, true, false, 2, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.templ);
        TrapWorld w(TrapMap(kFloor, {{'H', c.templ}}));
        w.s().Steps(2);
        auto& hazard = w.Get<TouchHazard>();
        // A fire trap has to be lit before it can hurt, and doing it by hand saves waiting for its
        // timer. For the other templates the cast gives null and nothing happens.
        if (auto* fire = dynamic_cast<FireTrap*>(&hazard)) fire->FireOn();
        w.stat().health->Initialize(1000, 1000);
        // Effects the hazard leaves are counted against what the map had before.
        int effectsBefore = w.Count(hazard.tuning.touchEffect);
        w.events.events.clear();
        Vec2 at = hazard.gameObject().position().xy();
        w.PutHero(at);
        float before = w.stat().health->currentValue;
        // The wait looks for a rise above this count, not for a fixed number, so it ends at the
        // touch made by this placement.
        int touchesBefore = hazard.touches;
        ASSERT_TRUE(w.s().StepUntil([&] { return hazard.touches > touchesBefore; }, 10));
        // A row with 0 follows the template's own tuning, so a change of touchDamage in the data
        // does not break the table.
        int damage = c.damage ? c.damage : hazard.tuning.touchDamage;
        EXPECT_FLOAT_EQ(before - w.stat().health->currentValue, static_cast<float>(damage));
        EXPECT_EQ(w.Events("reduce_blood"), c.reduceBlood);
        // A touch logs its reason first and the stage second, and the indexes rely on that order.
        if (c.reduceBlood) {
            EXPECT_EQ(w.events.events[0], (RecordingAnalytics::Event{"reduce_blood", "reduce_reason", "touchDmgTrap"}));
            EXPECT_EQ(w.events.events[1].parameter, "stage_id");
        }
        // Comparing two truth values also tests the rows marked false: such a hazard must leave
        // the time scale alone. It is read at once, before a hit stop can run out.
        EXPECT_EQ(w.s().rt().time().timeScale < 1.f, c.hitStop);
        // A speed above 1 counts as being thrown, to either side. The direction has a test of its
        // own below.
        EXPECT_EQ(std::fabs(w.hero().rb->velocity().x) > 1.f, c.knockback);
        EXPECT_EQ(w.Count(hazard.tuning.touchEffect) > effectsBefore, c.effect);
        // damagebreak marks the grace period, which each of these touches must begin.
        EXPECT_TRUE(w.stat().damagebreak);
        // A null sound means that the row makes no claim about audio, not that the hazard must be
        // silent.
        if (c.sound) { EXPECT_EQ(w.s().audio().PlayCount(c.sound), 1); }
    }
}

// The hero is held in the blade for the whole run, so each new hit has to come from the grace
// period ending and not from him stepping in again.
TEST(TrapTouch, StayingInASawHurtsAgainAfterEachGracePeriodWithoutLogging) {
    for (const char* templ : {"ChainSaw", "TrapCircle"}) {
        SCOPED_TRACE(templ);
        TrapWorld w(TrapMap(kFloor, {{'H', templ}}));
        auto& saw = w.Get<TouchHazard>();
        // Thrown nowhere and held nowhere, so the hero stays in the blade.
        saw.tuning.knockbackSpeedTrap = {0, 0};
        // This value becomes the time scale during a hit stop. At 1 nothing slows down, so 200
        // steps remain four seconds and the count of periods stays exact.
        saw.tuning.ChangeTimeStopTime = 1;
        saw.tuning.DelayStopTime = 0;
        w.s().Steps(2);
        w.stat().health->Initialize(1000, 1000);
        w.events.events.clear();
        Vec2 at = saw.gameObject().position().xy();
        int hurt = 0;
        for (int i = 0; i < 200; ++i) {  // four seconds, four grace periods
            // Only x is pinned. His height is left to the physics, so he stands on the floor as he
            // would in play.
            w.PutHero({at.x, w.hero().rb->position().y});
            int before = saw.touches;
            w.s().Steps(1);
            // Adds up the rise of each single step, so touches made before the loop are left out.
            hurt += saw.touches - before;
        }
        // 200 steps of 0.02 s are 4 seconds, which gives one hit per one-second grace period.
        EXPECT_EQ(hurt, 4);
        EXPECT_FLOAT_EQ(w.stat().health->currentValue, 1000.f - 4 * saw.tuning.touchDamage);
        // The first touch logs its two events and the three later ones add none, so the total
        // stays at 2 and not 8.
        EXPECT_EQ(w.Events("reduce_blood"), 2) << "only the touch that began logs";
    }
}

// The side is taken from attackDetails.position compared with the saw, not from where the hero
// came.
TEST(TrapTouch, TheKnockbackSideFollowsThePlacedPoint) {
    // The saw stands near x 15, so 0 lies to its left and 100 to its right, one value for each
    // branch.
    for (float placed : {0.f, 100.f}) {
        TrapWorld w(TrapMap(kFloor, {{'H', "ChainSaw"}}));
        auto& saw = w.Get<TouchHazard>();
        saw.attackDetails.position = {placed, 0};
        w.s().Steps(2);
        w.PutHero(saw.gameObject().position().xy());
        // The velocity is read at the first touch, before later movement can change its sign.
        ASSERT_TRUE(w.s().StepUntil([&] { return saw.touches > 0; }, 10));
        // A point left of the saw throws the hero left; otherwise the placed +1 holds.
        EXPECT_EQ(w.hero().rb->velocity().x < 0, placed < saw.gameObject().position().x) << placed;
    }
}

// Water ignores the grace period, and the health on entry decides between the two outcomes: death
// with its own events, or a loss without any event.
TEST(TrapTouch, WaterKillsThroughTheGracePeriodUnlessTheHeroHasMoreThan1000) {
    for (float health : {100.f, 1500.f}) {
        TrapWorld w(TrapMap(kFloor, {{'H', "Water"}}));
        w.s().Steps(2);
        auto& water = w.Get<WaterTrap>();
        w.stat().health->Initialize(health, health);
        // Set by hand as though another hit had just landed. A hazard that respected the grace
        // period would now do nothing.
        w.stat().damagebreak = true;
        w.events.events.clear();
        // Held as a reference that turns null with the object, because a drowned hero is removed
        // from the scene.
        Ref<GameObject> hero = &w.hero().gameObject();
        w.PutHero(water.gameObject().position().xy());
        w.s().Steps(3);
        // At 100 he dies, and the log holds the two fail events with no reduce_blood before them.
        // At 1500 he loses 1000, keeps 500 and nothing is logged. Exactly 1000 would belong to the
        // deadly side.
        if (health <= 1000) {
            EXPECT_FALSE(hero) << "drowned";
            EXPECT_EQ(w.Events("reduce_blood"), 0);
            ASSERT_EQ(w.Events("fail"), 2);
            EXPECT_EQ(w.events.events[0], (RecordingAnalytics::Event{"fail", "fail_reason", "touchDmgWater"}));
            EXPECT_EQ(w.s().audio().PlayCount("splash"), 1);
        } else {
            ASSERT_TRUE(hero);
            EXPECT_FLOAT_EQ(w.stat().health->currentValue, 500.f);
            EXPECT_EQ(w.events.events.size(), 0u);
        }
    }
}

// Compared with an ordinary touch, a deadly one adds two fail events after the two reduce_blood
// events and leaves out the hit stop.
TEST(TrapTouch, AKillingTouchLogsFourEventsAndStopsNoTime) {
    TrapWorld w(TrapMap(kFloor, {{'H', "ChainSaw"}}));
    w.s().Steps(2);
    auto& saw = w.Get<TouchHazard>();
    // Only the current value is lowered, so a touch for 1 or more is enough to kill.
    w.stat().health->currentValue = 1;
    w.events.events.clear();
    w.PutHero(saw.gameObject().position().xy());
    w.s().Steps(2);
    EXPECT_EQ(w.Events("reduce_blood"), 2);
    EXPECT_EQ(w.Events("fail"), 2);
    // Indexes 0 and 1 hold the reduce_blood pair, so the reason of the failure stands at 2.
    EXPECT_EQ(w.events.events[2], (RecordingAnalytics::Event{"fail", "fail_reason", "touchDmgTrap"}));
    // The same saw slows time on a touch he survives, so this checks the deadly branch and not a
    // hazard without a hit stop.
    EXPECT_FLOAT_EQ(w.s().rt().time().timeScale, 1.f);
}

// A hit stop changes the time scale of the whole game. If its end depended on the hero still being
// there, his death would leave everything slowed, so the scale has to be restored when he goes.
TEST(TrapTouch, AHeroWhoDiesInsideATrapsHitStopGivesTheTimeBack) {
    const char* grid = R"(
#                                    #
#                                    #
#                                    #
#   P          H      W              #
######################################
)";
    TrapWorld w(TrapMap(grid, {{'H', "ChainSaw"}, {'W', "Water"}}));
    auto& saw = w.Get<TouchHazard>();
    saw.tuning.ChangeTimeStopTime = 0.1f;
    saw.tuning.DelayStopTime = 5;  // held far longer than he lives
    w.s().Steps(2);
    w.PutHero(saw.gameObject().position().xy());
    ASSERT_TRUE(w.s().StepUntil([&] { return saw.touches > 0; }, 10));
    // Makes sure the hit stop is running before he is drowned. Otherwise the final check would
    // pass without testing anything.
    EXPECT_FLOAT_EQ(w.s().rt().time().timeScale, 0.1f);
    Ref<GameObject> hero = &w.hero().gameObject();
    w.PutHero(w.Get<WaterTrap>().gameObject().position().xy());
    ASSERT_TRUE(w.s().StepUntil([&] { return !hero; }, 100));
    // One more step after he is gone gives the restoring of the time scale a chance to run.
    w.s().Steps(1);
    EXPECT_FLOAT_EQ(w.s().rt().time().timeScale, 1.f);
}

// An enemy at the left of the hazard walks into it.
const char* kEnemyWalksIn = R"(
#                                    #
#                                    #
#                                    #
#            E H           P         #
######################################
)";

// A hazard kills an enemy with a far larger amount than it takes from the hero. The test sends the
// enemy in first and the hero second, which would show if the first contact had altered what the
// second one costs.
TEST(TrapTouch, EnemiesDieOnSawsWaterAndAcidBallsAndTheHeroStillTakesTheTrapsOwnDamage) {
    for (const char* templ : {"ChainSaw", "Water", "AcidBallTrap"}) {
        SCOPED_TRACE(templ);
        TrapWorld w(TrapMap(kEnemyWalksIn, {{'H', templ}, {'E', "Enemy1"}}));
        auto& enemy = w.Get<MeleeEnemy>();
        w.s().Steps(2);
        auto& hazard = w.Get<TouchHazard>();
        float health = enemy.currentHealth;
        // Put the enemy's body into the hazard.
        enemy.alive->GetComponent<Rigidbody2D>()->SetPosition(hazard.gameObject().position().xy());
        ASSERT_TRUE(w.s().StepUntil([&] { return enemy.dying(); }, 20));
        EXPECT_TRUE(enemy.isDeadOnTrap);
        EXPECT_FLOAT_EQ(health - enemy.currentHealth, hazard.tuning.touchDamage * 5000.f) << "a kill record of its own";
        // The hazard's own record must still hold the plain amount. Had the 5000-fold figure been
        // written into it, the next hero to touch the trap would receive it.
        EXPECT_EQ(hazard.attackDetails.touchDmg, hazard.tuning.touchDamage);
        // Water drowns a hero with 1000 health, so the survivable touch below cannot be tried on
        // it.
        if (dynamic_cast<WaterTrap*>(&hazard)) continue;
        w.stat().health->Initialize(1000, 1000);
        w.PutHero(hazard.gameObject().position().xy());
        ASSERT_TRUE(w.s().StepUntil([&] { return hazard.touches > 0; }, 10));
        EXPECT_FLOAT_EQ(w.stat().health->currentValue, 1000.f - hazard.tuning.touchDamage);
    }
}

// Both enemies arrive together, so two kills are in progress at one saw, and neither may lose,
// double or share its damage.
TEST(TrapTouch, TwoEnemiesOnOneSawGetARecordEach) {
    const char* grid = R"(
#                                    #
#                                    #
#                                    #
#        E    E  H         P         #
######################################
)";
    TrapWorld w(TrapMap(grid, {{'H', "ChainSaw"}, {'E', "Enemy1"}}));
    w.s().Steps(2);
    auto& saw = w.Get<TouchHazard>();
    std::vector<MeleeEnemy*> enemies{&w.Get<MeleeEnemy>(0), &w.Get<MeleeEnemy>(1)};
    std::vector<float> before;
    for (auto* e : enemies) {
        before.push_back(e->currentHealth);
        // Both bodies are moved before any step runs, so the saw meets them at the same time.
        e->alive->GetComponent<Rigidbody2D>()->SetPosition(saw.gameObject().position().xy());
    }
    ASSERT_TRUE(w.s().StepUntil([&] { return enemies[0]->dying() && enemies[1]->dying(); }, 20));
    // Each must have lost the kill amount exactly once: with a touchDamage of 10 that is 50000,
    // not 100000.
    for (size_t i = 0; i < 2; ++i) EXPECT_FLOAT_EQ(before[i] - enemies[i]->currentHealth, saw.tuning.touchDamage * 5000.f);
}

// --- fire jet ---------------------------------------------------------------------------

TEST(FireJet, WarmsUpThenBurnsAndIsHeardOnlyNearby) {
    // The same timing is checked twice, and the distance may change nothing but the sound: the jet
    // still burns when nobody is near enough to hear it.
    for (bool near : {true, false}) {
        SCOPED_TRACE(near);
        const char* grid = near ? kFloor : R"(
#                                                                    #
#                                                                    #
#                                                                    #
#   P                                                          H     #
######################################################################
)";
        TrapWorld w(TrapMap(grid, {{'H', "FireTrap"}}));
        auto& fire = w.Get<FireTrap>();
        auto& start = w.Get<StartFireTrap>();
        // Set before the first step so that the timer starts from these values: a first firing at
        // 0.5 s, or 25 steps, and the next 4 s later.
        start.spawnTime = 0.5f;
        start.spawnDelay = 4;
        w.s().Steps(1);
        EXPECT_FALSE(fire.burning);
        // Fired at 0.5 s; it burns only after its warm-up.
        ASSERT_TRUE(w.s().StepUntil([&] { return start.fired == 1; }, 40));
        // Ten steps are 0.2 s, shorter than the warm-up, so firing and burning are seen as two
        // separate moments.
        w.s().Steps(10);
        EXPECT_FALSE(fire.burning) << "still warming up";
        ASSERT_TRUE(w.s().StepUntil([&] { return fire.burning; }, 60));
        EXPECT_EQ(w.s().audio().PlayCount("fire_jet"), near ? 1 : 0);
        ASSERT_TRUE(w.s().StepUntil([&] { return !fire.burning; }, 100));
        // The wait of 200 steps equals one full spawnDelay. Part of the delay has already passed
        // during the warm-up and the burn, so the second firing falls within it.
        ASSERT_TRUE(w.s().StepUntil([&] { return start.fired == 2; }, 200));
    }
}

// --- acid ball --------------------------------------------------------------------------

TEST(AcidBall, LeapsToTheTopAndRestsItsTimeAtTheBottom) {
    TrapWorld w(TrapMap(kFloor, {{'H', "AcidBallTrap"}}));
    auto& ball = w.Get<AcidBallTrap>();
    // A rest of one second is 50 steps, long enough to be measured well by counting steps.
    ball.time = 1.0f;
    w.s().Steps(1);
    // Starts far below any place on the map, so the first height read replaces it.
    float top = -1e9f;
    int restSteps = 0, leapsSeen = ball.leaps;
    // Runs until two more leaps have begun, which encloses two rests. The 600 steps are a limit
    // for a ball that never leaps.
    for (int i = 0; i < 600 && ball.leaps < leapsSeen + 2; ++i) {
        w.s().Steps(1);
        top = std::max(top, ball.acidBall->position().y);
        if (ball.leaps == leapsSeen + 1 && i > 0) {
            // Between the first return and the next leap it rests at the bottom.
        }
        // A step counts as rest when the ball is within 0.001 of its starting height and
        // gravityOff is not set.
        if (std::fabs(ball.acidBall->position().y - ball.startCurrentPossition.y) < 1e-3f && !ball.gravityOff) ++restSteps;
    }
    EXPECT_GE(ball.leaps, leapsSeen + 2);
    EXPECT_GT(top, ball.endCurrentPosition.y - 0.05f) << "it reaches the top of its leap";
    // Two rests of 1 s should give about 100 steps, or 2.0 s. The margin of 0.1 s allows five
    // steps either way.
    EXPECT_NEAR(restSteps * 0.02f, 2 * ball.time, 0.1f) << "one rest per return, each `time` long";
}

// --- explosive barrel -------------------------------------------------------------------

const char* kBarrels = R"(
#                                    #
#                                    #
#                                    #
#   P        B B       B             #
######################################
)";

// A sword hit does not lower the barrel's health. It sets damagebreak, which starts the flashing,
// and the explosion follows when the flashing ends.
TEST(Barrel, ASwordHitArmsItAndItFlashesBeforeItExplodes) {
    TrapWorld w(TrapMap(kBarrels, {{'B', "ExplosiveBarrel"}}));
    w.s().Steps(2);
    auto& barrel = w.Get<ExplosiveBarrel>(0);
    float health = barrel.currentHealth;
    SendHit(barrel.gameObject(), HitMessage::Damage, AttackDetails{{0, 0}, 100, 101, 0});
    EXPECT_TRUE(barrel.damagebreak);
    EXPECT_FLOAT_EQ(barrel.currentHealth, health) << "a hit only arms it";
    // The two flags record an order: white counts only once red has been seen, because the barrel
    // is white to begin with.
    bool red = false, whiteAgain = false;
    int steps = 0;
    for (; steps < 300 && !barrel.exploded; ++steps) {
        w.s().Steps(1);
        Color c = barrel.explosiveBarrelSprite->color;
        if (c == Color::Red()) red = true;
        else if (red && c == Color::White()) whiteAgain = true;
        // A second hit while armed does not put the warning off.
        if (steps == 20) SendHit(barrel.gameObject(), HitMessage::Damage, AttackDetails{});
    }
    EXPECT_TRUE(red && whiteAgain) << "it flashed red and white";
    ASSERT_TRUE(barrel.exploded);
    // The steps counted by the loop become seconds and are held against flashLenght, so the
    // explosion has to follow the length of the warning.
    EXPECT_NEAR(steps * 0.02f, barrel.flashLenght, 0.65f);
    EXPECT_EQ(w.s().audio().PlayCount("explosion") >= 1, true);
}

// The barrels stand in columns 13, 15 and 23. The second is two columns from the first, while the
// third is eight from the second, so even the chained blast must not reach it.
TEST(Barrel, ItsBlastSetsOffItsNeighbourAtOnceButNotOneOutOfReach) {
    TrapWorld w(TrapMap(kBarrels, {{'B', "ExplosiveBarrel"}}));
    w.s().Steps(2);
    auto& first = w.Get<ExplosiveBarrel>(0);
    auto& next = w.Get<ExplosiveBarrel>(1);
    auto& far = w.Get<ExplosiveBarrel>(2);
    // Called directly to skip the warning, so the time measured from here is that of the blast
    // alone.
    first.Die();
    ASSERT_TRUE(w.s().StepUntil([&] { return next.exploded; }, 30));
    EXPECT_FALSE(next.damagebreak) << "no warning: the blast's record reaches its health";
    // Gives the second blast more than a second to spread before the third barrel is checked.
    w.s().Steps(60);
    EXPECT_FALSE(far.exploded) << "beyond the blast's reach";
}

// After Die has run, a second Die and both kinds of hit must have no effect: no new sound, no new
// push on the fragments and no new warning.
TEST(Barrel, ExplodesOnceWhateverReachesItAfterwards) {
    TrapWorld w(TrapMap(kBarrels, {{'B', "ExplosiveBarrel"}}));
    w.s().Steps(2);
    // The barrel that stands apart is used, so no neighbour adds an explosion sound to the count.
    auto& barrel = w.Get<ExplosiveBarrel>(2);
    barrel.Die();
    w.s().Steps(2);
    int sounds = w.s().audio().PlayCount("explosion");
    // Compared again before any further step is run, since gravity alone would change the
    // velocity.
    Vec2 flying = barrel.rbBroken[0]->velocity();
    barrel.Die();
    SendHit(barrel.gameObject(), HitMessage::TouchDamage, AttackDetails{{0, 0}, 0, 0, 1000000});
    SendHit(barrel.gameObject(), HitMessage::Damage, AttackDetails{});
    EXPECT_EQ(barrel.rbBroken[0]->velocity(), flying) << "its fragments are not thrown again";
    // Forty steps are enough for a late second explosion to be heard before the sounds are
    // compared.
    w.s().Steps(40);
    EXPECT_EQ(w.s().audio().PlayCount("explosion"), sounds);
    EXPECT_FALSE(barrel.damagebreak) << "a hit after the explosion arms nothing";
}

// The direction of the throw comes from the way the hero faces, not from which side of the barrel
// he is on. He stands to its right facing right, so he is thrown left, towards the barrel.
TEST(Barrel, TheBlastThrowsTheHeroAwayFromWhereHeFacesAndKillsEnemies) {
    const char* grid = R"(
#                                    #
#                                    #
#                                    #
#   P         EB                     #
######################################
)";
    TrapWorld w(TrapMap(grid, {{'B', "ExplosiveBarrel"}, {'E', "Enemy1"}}));
    auto& enemy = w.Get<MeleeEnemy>();
    // Keeps the enemy beside the barrel until it explodes.
    enemy.moveStateData.movmentSpeed = 0;
    w.s().Steps(2);
    auto& barrel = w.Get<ExplosiveBarrel>();
    w.PutHero(barrel.alive->position().xy() + Vec2{1.2f, 0.4f});
    w.stat().health->Initialize(1000, 1000);
    // The expected negative speed below depends on this facing, so it is confirmed first.
    ASSERT_EQ(w.hero().facingDirection, 1);
    barrel.Die();
    // The damage is dealt by a separate part under the barrel named Explosive, so the touches are
    // counted there.
    auto* blast = barrel.gameObject().Find("Explosive")->GetComponent<TouchDmgExplosive>();
    ASSERT_TRUE(w.s().StepUntil([&] { return blast->touches > 0; }, 30));
    EXPECT_LT(w.hero().rb->velocity().x, 0) << "thrown back against his facing";
    EXPECT_FLOAT_EQ(w.stat().health->currentValue, 1000.f - blast->tuning.touchDamage);
    EXPECT_TRUE(w.s().StepUntil([&] { return enemy.isDeadOnTrap; }, 5));
}

// --- spawners ---------------------------------------------------------------------------

TEST(Spawner, KeepsABoundedNumberOfCopiesOverTenMinutes) {
    // A spawner over a pit: its rocks find no ground and only their lifetime ends them.
    const char* grid = R"(
#     S     S                        #
#                                    #
#                                    #
#   P                                #
#########       ######################
)";
    TrapWorld w(TrapMap(grid, {{'S', "RockSpawner"}}));
    // The second spawner hangs over the gap in the floor. Its rocks never land, which makes it the
    // harder case for the bound.
    auto& overPit = w.Get<RespawnTrap>(1);
    w.s().Steps(1);
    int most = 0;
    // Ten minutes of 60 seconds at 50 steps each, 30000 in all.
    const int steps = 10 * 60 * 50;
    for (int i = 0; i < steps; ++i) {
        w.s().rt().Frame(0.02f);
        // Counting walks the scene, so it is done every 25 steps, twice in each simulated second.
        if (i % 25 == 0) most = std::max(most, w.Count("FallingRock"));
    }
    // Copies alive at once are the lifetime divided by the delay, with 2 spare for rounding and
    // the one just made. A lifetime of 6 and a delay of 2 give 5 per spawner, 10 for both.
    int bound = static_cast<int>(overPit.lifetime / overPit.spawnDelay) + 2;
    // Guards against an empty success: a spawner that had stopped would also keep the count low.
    EXPECT_GT(overPit.spawned, 200);
    EXPECT_LE(most, 2 * bound) << "copies remove themselves";
    // Covers what the rocks leave behind as well, which the count by name would miss.
    EXPECT_LT(w.s().rt().scene().objectCount(), 400u);
}

// Everything a build gives an object tree, as JSON: each object in the order made, with
// its id counted from the root's, its placement and its components with every value
// they declare; a reference to an object of the tree by its place in that order.
nlohmann::json Describe(GameObject& root) {
    using nlohmann::json;
    // Filled level by level while it is being walked. The loop goes by index because push_back may
    // move the storage and would invalidate an iterator.
    std::vector<GameObject*> order{&root};
    for (size_t i = 0; i < order.size(); ++i)
        for (auto* c : order[i]->children()) order.push_back(c);
    // Made parents first, each one's children in turn: the ids say the order.
    std::sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->id() < b->id(); });
    // Turns a pointer into something two separate trees can share: null stays null, an object of
    // the tree becomes its position in order, and anything else becomes a fixed text.
    auto place = [&](const GameObject* o) -> json {
        if (!o) return nullptr;
        auto at = std::find(order.begin(), order.end(), o);
        return at == order.end() ? json("outside the tree") : json(at - order.begin());
    };
    // Collects the values of one component under their field names. The ranges and option names
    // passed along are ignored, because they describe the field and not its value.
    struct Values : Inspector {
        json out = json::object();
        // A local struct cannot use the lambda around it, so the lambda is handed over as a member
        // and must be set before Inspect runs.
        std::function<json(const GameObject*)> place;
        void Field(const char* n, float& v, float, float) override { out[n] = v; }
        void Field(const char* n, int& v, int, int) override { out[n] = v; }
        void Field(const char* n, bool& v) override { out[n] = v; }
        void Field(const char* n, std::string& v, RefKind) override { out[n] = v; }
        void Field(const char* n, Vec2& v) override { out[n] = {v.x, v.y}; }
        void Field(const char* n, Vec3& v) override { out[n] = {v.x, v.y, v.z}; }
        void Field(const char* n, Color& v) override { out[n] = {v.r, v.g, v.b, v.a}; }
        void Mask(const char* n, LayerMask& v) override { out[n] = v; }
        void Object(const char* n, Ref<GameObject>& v) override { out[n] = place(v.get()); }
        void ObjectList(const char* n, std::vector<Ref<GameObject>>& v) override {
            // An empty list leaves no key at all. Both trees are treated alike, so this does not
            // disturb the comparison.
            for (auto& r : v) out[n].push_back(place(r.get()));
        }
        void Choice(const char* n, int& v, std::initializer_list<const char*>) override { out[n] = v; }
        void TemplateList(const char* n, std::vector<std::string>& v) override { out[n] = v; }
    };
    json all = json::array();
    for (GameObject* o : order) {
        const Transform& t = o->transform;
        json comps = json::array();
        for (auto& b : o->behaviours()) {
            // A fresh collector for each component, so fields with the same name in two of them do
            // not overwrite each other.
            Values v;
            v.place = place;
            b->Inspect(v);
            comps.push_back({{"type", b->TypeName()}, {"enabled", static_cast<bool>(b->enabled)}, {"values", v.out}});
        }
        // Ids are written relative to the root: a root with id 500 and a child with 502 give 0 and
        // 2. Without this, two equal trees would always differ.
        all.push_back({{"id", o->id() - root.id()}, {"name", o->name}, {"tag", o->tag}, {"layer", static_cast<int>(o->layer)},
                       {"parent", place(o->parent())}, {"active", o->activeSelf()}, {"persistent", o->persistent},
                       {"template", o->templateName},
                       {"placement", {t.localPosition.x, t.localPosition.y, t.localPosition.z, t.localAngle, t.localTurned,
                                      t.localScale.x, t.localScale.y}},
                       {"components", comps}});
    }
    return all;
}

TEST(Spawner, ACopyOfATemplateIsWhatItsBuildFromTheJsonMakes) {
    // Every shipped template, the spawners' rocks and drops and what they burst into
    // among them: the first copy is built from the JSON and recorded, the second
    // repeats the recording, and a build from the JSON made beside them is the same.
    TrapWorld w(TrapMap(kFloor, {{'H', "RockSpawner"}}));
    // The reference build and the copies are made in the same scene, so both find the same
    // surroundings.
    Scene& scene = w.scene();
    TemplateCopier& copies = scene.templateCopies();
    for (auto& entry : std::filesystem::directory_iterator(DataDir() + "/templates")) {
        std::string name = entry.path().stem().string();
        LoadContext ctx;
        ctx.file = "template " + name;
        // Declared outside the try block because it is used after it. When the build throws, the
        // loop moves on, so it is not read unset.
        GameObject* built;
        try {
            built = &BuildFromTemplate(scene, name, nullptr, "", nullptr, ctx);
        } catch (const DataError&) {
            continue;  // wants what this small map lacks (an interface element)
        }
        // The result of this first build is dropped on purpose. It is made for the recording, and
        // the next call is the one that repeats it.
        copies.Build(scene, name, nullptr, ctx);
        GameObject& copy = copies.Build(scene, name, nullptr, ctx);
        // The indented dump puts each value on its own line, so a mismatch points at the field
        // that differs.
        EXPECT_EQ(Describe(copy).dump(1), Describe(*built).dump(1)) << name;
    }
    // Names the templates that matter during play, so the test fails if one of them was passed
    // over in the loop.
    for (const char* spawned : {"FallingRock", "FallingAcid", "RockDust", "AcidSplash"})
        EXPECT_TRUE(copies.Prepared(spawned)) << spawned << " is copied without its JSON";
}

// The act 2 boss as the rock fall sees it.
class FakeBossAct2 : public BossAct2TrapHost {
public:
    // Stands in for the boss with two plain switches. The test sets both, and the rock fall can
    // clear active through SetTrapActive.
    VB_COMPONENT(FakeBossAct2)
    bool TouchingDown() const override { return down; }
    bool TrapActive() const override { return active; }
    void SetTrapActive(bool a) override { active = a; }
    bool down = false, active = false;
};

// A fall needs three things together: a boss in the scene, its trap flag set, and its feet on the
// ground. The test adds them one at a time and expects no fall until the last is there.
TEST(RockFall, OneLandingOfTheBossReleasesOneFall) {
    const char* grid = R"(
#                                    #
#                                    #
#                                    #
#   P                            Z   #
######################################
)";
    TrapWorld w(TrapMap(grid, {{'Z', "RockFall"}}));
    // The arena's spawn points, high over the floor.
    for (int i = 1; i <= 4; ++i) w.scene().CreateObject("RockPoint" + std::to_string(i)).SetPosition(Vec2{3.5f + 5.f * i, 4.5f});
    w.s().Steps(2);
    auto& fall = w.Get<RespawnBossAct2Trap>();
    w.s().Steps(5);
    EXPECT_EQ(fall.falls, 0) << "no boss, no fall";
    // The boss is created after the rock fall has already been running, so the rock fall has to
    // find him later and cope with his absence until then.
    auto& bossObject = w.scene().CreateObject("BossAct2");
    auto& boss = bossObject.AddComponent<FakeBossAct2>();
    w.scene().Awaken(bossObject);
    boss.active = true;
    w.s().Steps(3);
    EXPECT_EQ(fall.falls, 0) << "in the air: not yet";
    boss.down = true;
    // A single step is enough: the fall begins in the same step that sees him on the ground.
    w.s().Steps(1);
    EXPECT_EQ(fall.falls, 1);
    // Clearing the flag is what limits a landing to one fall. He stays down during the next five
    // steps, and without this each of them could start another.
    EXPECT_FALSE(boss.active);
    EXPECT_EQ(w.Count("FallingRock"), 4) << "one rock per spawn point";
    w.s().Steps(5);
    EXPECT_EQ(fall.falls, 1) << "one landing, one fall";
    // The boss is removed while rocks are still about, so the rest of the fall must manage without
    // him.
    w.scene().Destroy(&bossObject);
    w.s().Steps(1);
    // The rocks have 400 steps, eight seconds, to remove themselves.
    ASSERT_TRUE(w.s().StepUntil([&] { return w.Count("FallingRock") == 0; }, 400)) << "the rocks go when done";
}

}  // namespace
}  // namespace vb::test
