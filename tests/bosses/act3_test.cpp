// The act 3 boss in a small sanctum: the shield that turns every blow until twelve black
// skeletons have died, the summonings of the second stage that carry it off, the spawn
// rules, the guard supply and the bar that shows for a while after a hit.
#include "tests/bosses/boss_fixture.hpp"

#include "player/feedback.hpp"

namespace vb::test {
namespace {

// Lowercase letters mark bare points that Legend names: o to r for landings, u and v for flyers, e
// and f for guards. The spawners E, V and T are not drawn here; SanctumGrid adds them, and it
// finds its row by the exact text of the row above u, so changing the width or moving u breaks
// that search.
const char* kSanctum = R"(
##################################
#                                #
#                                #
#                                #
#                                #
#                                #
#       u         v              #
#                                #
#                                #
#   o       p       q       r    #
#   P          e        B   f    #
##################################
)";

std::map<char, std::string> Legend(const std::string& boss = "") {
    // The boss argument is glued on after the last property, so it must be empty or begin with a
    // comma, as ",BossAct3.guards~0" does.
    std::string b = "BossAct3@Boss:BossAct3.enemySpawner~/EnemySpawner,BossAct3.flySpawner~/FlySpawner,"
                    "BossAct3.landSpawner~/LandSpawner" + boss;
    return {{'B', b},
            {'E', "RandomSpawner@EnemySpawner:RandomSpawner.spawnPointer~/GuardPoint1,/GuardPoint2"},
            {'V', "RandomSpawnerBossFly@FlySpawner:RandomSpawnerBossFly.spawnPointer~/FlyPoint1,/FlyPoint2"},
            {'T', "RandomSpawnerBossLand@LandSpawner:RandomSpawnerBossLand.spawnPointer~/LandPoint1,/LandPoint2,/LandPoint3,/LandPoint4"},
            {'e', "@GuardPoint1"}, {'f', "@GuardPoint2"}, {'u', "@FlyPoint1"}, {'v', "@FlyPoint2"},
            {'o', "@LandPoint1"}, {'p', "@LandPoint2"}, {'q', "@LandPoint3"}, {'r', "@LandPoint4"}};
}

// The spawners need a character each; the row above the floor has room.
std::string SanctumGrid() {
    std::string grid = kSanctum;
    const std::string blank = "#                                #\n#       u";
    // The search text is 44 characters: a blank row of 34, its newline, and the 9 that begin the
    // row of u. Those 9 only pin down which blank row is meant, so 35 are replaced and the row of
    // u stays whole. The new row must also be 34 wide to keep the walls in line. If nothing
    // matches, replace throws std::out_of_range.
    grid.replace(grid.find(blank), blank.size() - 9, "#  E V T                         #\n");
    return grid;
}

MapDrawing WithSpawners(const std::string& boss = "") { return BossArena(SanctumGrid(), Legend(boss)); }

void Wake(BossWorld& w) {
    w.boss().anim->SetTrigger("activate");
    // A failed ASSERT here leaves only Wake, not the test that called it, so later failures in
    // that test may just follow from a boss that never reached idle.
    ASSERT_TRUE(w.Until([&] { return w.state() == "idle"; }, 200)) << w.state();
}

TEST(Act3Boss, TheShieldTurnsEveryBlowAndThrowsTheHeroBack) {
    BossWorld w(WithSpawners());
    auto& b = w.boss<BossAct3>();
    Wake(w);
    auto& hero = w.s().hero();
    hero.gameObject().SetPosition(Vec3{b.gameObject().position().x - 2.f, 3.9f, 0});
    hero.rb->SetPosition({b.gameObject().position().x - 2.f, 3.9f});
    w.s().Steps(1);
    // The expected throw takes its sign from facingDirection, so the boss has to face the hero's
    // new place before the first blow.
    b.LookAtPlayer();
    int health = b.currentHealth;
    for (bool critical : {false, true}) {
        w.Hit(50, critical);
        EXPECT_EQ(b.currentHealth, health) << "no damage, critical or not";
        EXPECT_NEAR(hero.rb->velocity().x, 8.f * b.facingDirection, 0.01f) << "thrown 8 units a second";
        w.s().Steps(20);
    }
    // The number shown is 0.
    bool zero = false;
    // The popups of both blows are searched together: one that reads "0" is enough.
    for (auto* p : w.rt().scene().FindObjectsOfType<DamagePopup>())
        if (p->textMesh && p->textMesh->text == "0") zero = true;
    EXPECT_TRUE(zero) << "a damage number 0";
    EXPECT_TRUE(b.shieldUp());
}

TEST(Act3Boss, TheShieldFallsExactlyAtTheTwelfthGuard) {
    BossWorld w(WithSpawners());
    auto& b = w.boss<BossAct3>();
    Wake(w);
    auto* tally = b.gameObject().GetComponent<BossAct3Guards>();
    ASSERT_NE(tally, nullptr);
    // The tally is called directly, so no skeleton has to be spawned or killed. Twelve less eleven
    // leaves the 1 checked below.
    for (int i = 0; i < 11; ++i) tally->BlackSkeletonKilled();
    // The shield does not have to fall in the same step as the last kill, so the wait gives a
    // change that came too early time to show itself.
    w.Seconds(3);
    EXPECT_EQ(b.deathBlackSkeleton, 1);
    EXPECT_TRUE(b.shieldUp()) << "eleven are not enough";
    EXPECT_FALSE(b.stageTwo);
    tally->BlackSkeletonKilled();
    ASSERT_TRUE(w.Until([&] { return !b.shieldUp(); }, 400)) << "the stage change drops the shield";
    EXPECT_TRUE(b.stageTwo);
    EXPECT_EQ(w.s().audio().PlayCount("boss3_shield_break"), 1);
    int health = b.currentHealth;
    w.Hit(10);
    EXPECT_EQ(b.currentHealth, health - 10) << "now it can be hurt";
    tally->BlackSkeletonKilled();
    EXPECT_EQ(b.deathBlackSkeleton, 0) << "the count never goes below none";
}

// A guard that walks into the shield dies on it, and counts.
TEST(Act3Boss, AGuardPushedIntoTheShieldDiesAndCounts) {
    BossWorld w(WithSpawners());
    auto& b = w.boss<BossAct3>();
    Vec3 at = b.gameObject().position();
    // The boss has not been woken here: the shield must kill and count from the very start. The
    // guard is set one unit to its left, close enough to meet the shield within three steps.
    GameObject& guard = w.rt().scene().Instantiate("SkeletonBlack", Vec3{at.x - 1.f, 3.5f, 0});
    w.s().Steps(3);
    auto* e = guard.GetComponent<MeleeEnemy>();
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->dying());
    EXPECT_TRUE(e->isDeadOnTrap);
    EXPECT_EQ(b.deathBlackSkeleton, b.guards - 1);
}

TEST(Act3Boss, FiveQuickHitsOfTheSecondStageAlwaysBringASummoning) {
    // With no guards to wait for, the boss goes on to the second stage by itself after waking,
    // without a single kill.
    BossWorld w(WithSpawners(",BossAct3.guards~0"));
    auto& b = w.boss<BossAct3>();
    Wake(w);
    ASSERT_TRUE(w.Until([&] { return w.state() == "idleStageTwo"; }, 400)) << w.state();
    for (int i = 0; i < 5; ++i) {
        w.Hit(1);
        w.s().Steps(25);
        // The summoning may begin before the fifth hit. Stopping there keeps the state for the
        // check below and lands no further hit that could disturb the count.
        if (w.state() == "summonStageTwo") break;
    }
    EXPECT_EQ(w.state(), "summonStageTwo") << "before the idle's 2.5 s or more ran out";
    EXPECT_EQ(b.hitBossDmg, 0) << "the count starts again";
}

TEST(Act3Boss, TheSummoningMovesTheBossOnlyToAnotherPoint) {
    // Four points: the boss always lands on a point other than the creature's and its last.
    {
        BossWorld w(WithSpawners());
        auto& b = w.boss<BossAct3>();
        auto* land = w.anyObject("LandSpawner")->GetComponent<RandomSpawnerBossLand>();
        // lastBossPoint is static and outlives each BossWorld, so every run sets it first;
        // otherwise the outcome would depend on the test before.
        RandomSpawnerBossLand::lastBossPoint = 0;
        for (int i = 0; i < 12; ++i) {
            // Read before the call, because the summoning overwrites it with the new point. With
            // four points, ruling out the creature's and the last one still leaves at least two.
            int last = RandomSpawnerBossLand::lastBossPoint;
            land->SpwnBossLand();
            EXPECT_NE(land->rndSpawnPointBoss, land->rndSpwnPoint);
            EXPECT_NE(land->rndSpawnPointBoss, last);
            Vec2 p = land->spawnPointer[static_cast<size_t>(land->rndSpawnPointBoss)]->position().xy();
            EXPECT_EQ(b.gameObject().position().xy(), p);
        }
        EXPECT_EQ(land->moves, 12);
    }
    // Two points: it moves only when the creature stands on the boss's last point; one
    // point: never.
    struct Case {
        const char* points;
        int creaturePoint;
        // The boss's last point is 0 in every case. Creature on 0 of two: point 1 is free, so it
        // moves. Creature on 1: both are ruled out, so it stays. With a single point nothing is
        // ever left.
        bool moves;
    } cases[] = {{"/LandPoint1,/LandPoint2", 0, true}, {"/LandPoint1,/LandPoint2", 1, false}, {"/LandPoint1", 0, false}};
    for (auto c : cases) {
        auto legend = Legend();
        legend['T'] = std::string("RandomSpawnerBossLand@LandSpawner:RandomSpawnerBossLand.spawnPointer~") + c.points;
        BossWorld w(BossArena(SanctumGrid(), legend));
        auto& b = w.boss<BossAct3>();
        auto* land = w.anyObject("LandSpawner")->GetComponent<RandomSpawnerBossLand>();
        RandomSpawnerBossLand::lastBossPoint = 0;
        Vec2 before = b.gameObject().position().xy();
        // The forced numbers are used up in the order the spawner draws, so a draw added or moved
        // there shifts their meaning. The boss's 0 is its last point and so is refused: the first
        // case shows that a refused draw still leads to point 1, the other two that the search
        // ends when no point is left.
        w.rt().random().ForceInt(0);               // the creature's template
        w.rt().random().ForceInt(c.creaturePoint); // its point
        w.rt().random().ForceInt(0);               // the boss's first draw
        land->SpwnBossLand();
        // The boss still stands at B, to the right of both points, although lastBossPoint says 0,
        // so any move changes its position.
        bool moved = b.gameObject().position().xy() != before;
        EXPECT_EQ(moved, c.moves) << c.points << " creature at " << c.creaturePoint;
        EXPECT_EQ(w.Count("LandSummonBossAct3"), 1) << "the creature comes either way";
    }
    RandomSpawnerBossLand::lastBossPoint = 0;
}

TEST(Act3Boss, TheBarShowsForThreeSecondsAfterAHitAndAgainWithTheNext) {
    BossWorld w(WithSpawners(",BossAct3.guards~0"));
    auto& b = w.boss<BossAct3>();
    Wake(w);
    ASSERT_TRUE(w.Until([&] { return !b.shieldUp(); }, 400));
    EXPECT_FALSE(w.widget("BarBoss").active);
    w.Hit(5);
    EXPECT_TRUE(w.widget("BarBoss").active);
    // The two waits bracket the limit: 2.8 s is just inside the three seconds, 3.2 s in all just
    // past them.
    w.Seconds(2.8f);
    EXPECT_TRUE(w.widget("BarBoss").active);
    w.Seconds(0.4f);
    EXPECT_FALSE(w.widget("BarBoss").active) << "hidden 3 s after the first hit";
    w.Hit(5);
    EXPECT_TRUE(w.widget("BarBoss").active) << "back with the next";
    // The hit shows the bar at once, but its value is read only after a step has brought it up to
    // date.
    w.s().Steps(1);
    EXPECT_FLOAT_EQ(w.widget("BossHealthBar").value, static_cast<float>(b.currentHealth));
}

// The mend: while guards remain and none stands, the summoning brings one; and what it
// brings stays bounded.
TEST(Act3Boss, TheSummoningAlwaysSuppliesAGuardAndKeepsItsNumberBounded) {
    auto legend = Legend();
    // The list holds only the plain Skeleton, so no draw from it can give a black one: the guard
    // counted below must come from the supply rule.
    legend['E'] = "RandomSpawner@EnemySpawner:RandomSpawner.spawnPointer~/GuardPoint1,/GuardPoint2,"
                  "RandomSpawner.enemies~Skeleton,RandomSpawner.maxAlive~3";
    BossWorld w(BossArena(SanctumGrid(), legend));
    auto* spawner = w.anyObject("EnemySpawner")->GetComponent<RandomSpawner>();
    ASSERT_NE(spawner, nullptr);
    spawner->SpwnEnemy();
    EXPECT_EQ(w.Count("SkeletonBlack"), 1) << "no guard stood: a guard, whatever the draw";
    // Eleven calls in all against a limit of three. Both kinds are summed, since a guard takes up
    // a place under maxAlive too.
    for (int i = 0; i < 10; ++i) spawner->SpwnEnemy();
    EXPECT_LE(w.Count("SkeletonBlack") + w.Count("Skeleton"), 3) << "at most maxAlive standing";
}

}  // namespace
}  // namespace vb::test
