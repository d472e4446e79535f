// The six kinds that shoot and their shot: the patrolling shooters' transitions, the aim
// from the muzzle's turn, the close strike, the stationary timer, the break-apart death,
// the shot's hits, its lifetime, and a world without a hero.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "app/game_setup.hpp"
#include "enemies/enemy_art.hpp"
#include "enemies/projectile.hpp"
#include "enemies/ranged_roster.hpp"
#include "tests/enemies/enemy_fixture.hpp"

namespace vb::test {
namespace {

using Id = RangedStateId;

// The legend may hold letters that a map does not draw: kFloor uses just the 'a', while the map
// without a hero adds an 'n'.
std::map<char, std::string> kShooters{{'a', "Enemy_Aim"},        {'i', "Imp"},
                                      {'s', "Shade"},            {'k', "Skeleton_Aim"},
                                      {'t', "Enemy_StandAim"},   {'n', "Enemy_StandAimNoBroken"}};

// A long floor; the hero far on the left, behind the shooter, which faces right.
const char* kFloor = R"(
#                                                  #
#                                                  #
#                                                  #
#                                                  #
#  P            a                                  #
####################################################
)";

std::vector<Projectile*> Shots(EnemyWorld& w) {
    std::vector<Projectile*> out;
    for (auto* p : w.s.rt().scene().FindObjectsOfType<Projectile>(true))
        if (!p->gameObject().pendingDestroy()) out.push_back(p);
    return out;
}

// One set of flags serves all the states, so a flag changes its meaning with the state: timeOver
// is the end of idling, a shot that is due or the end of a charge, and done is a finished clip or
// finished turns.
struct Flags {
    bool nearHero = false, farHero = false, ledgeAhead = false, wall = false, inReach = false, timeOver = false,
         done = false;
};

// Puts a shooter into a state with chosen senses. The state is assigned directly and not through
// ChangeState, because entering it could sense the world again and overwrite the flags just
// written.
void Force(RangedEnemy& e, Id id, const Flags& f) {
    switch (id) {
        case Id::Move:
            e.moveState->isPlayerMinAgroRange = f.nearHero;
            // The state's flag tells whether there is floor ahead, so it is the opposite of
            // ledgeAhead. With the default flags there is floor and no wall.
            e.moveState->isDetectingLedge = !f.ledgeAhead;
            e.moveState->isDetectingWall = f.wall;
            e.stateMachine.currentState = e.moveState;
            break;
        case Id::Idle:
            e.idleState->isPlayerInMinAgroRange = f.nearHero;
            e.idleState->isIdleTimeOver = f.timeOver;
            e.stateMachine.currentState = e.idleState;
            break;
        case Id::PlayerDetected:
            e.playerDetectedState->performCloseRangeAction = f.inReach;
            // In this state timeOver means that the waiting time before the long-range action has
            // run out, so a shot is due.
            e.playerDetectedState->performLongRangeAction = f.timeOver;
            e.playerDetectedState->isPlayerInMinAgroRange = f.nearHero;
            e.playerDetectedState->isPlayerInMaxAgroRange = f.farHero;
            e.stateMachine.currentState = e.playerDetectedState;
            break;
        case Id::Charge:
            e.chargeStat->performCloseRangeAction = f.inReach;
            e.chargeStat->isDectectingLedge = !f.ledgeAhead;
            e.chargeStat->isDetectingWall = f.wall;
            e.chargeStat->isChargeTimeOver = f.timeOver;
            e.chargeStat->isPlayerInMinAgroRange = f.nearHero;
            e.stateMachine.currentState = e.chargeStat;
            break;
        case Id::LookForPlayer:
            e.lookForPlayerState->isPlayerInMinAgroRange = f.nearHero;
            e.lookForPlayerState->isPlayerInMaxAgroRange = f.farHero;
            e.lookForPlayerState->isAllTurnsTimeDone = f.done;
            e.stateMachine.currentState = e.lookForPlayerState;
            break;
        case Id::MeleeAttack:
            e.meleeAttackState->isAnimationFinished = f.done;
            e.meleeAttackState->isPlayerInMinAgroRange = f.nearHero;
            e.stateMachine.currentState = e.meleeAttackState;
            break;
        case Id::RangeAttack:
            e.rangeAttackState->isAnimationFinished = f.done;
            e.rangeAttackState->isPlayerInMinAgroRange = f.nearHero;
            e.stateMachine.currentState = e.rangeAttackState;
            break;
        case Id::Dead:
            e.stateMachine.currentState = e.deadState;
            break;
    }
}

// Several rows raise more than one flag on purpose and so fix the order of the checks. A detected
// hero who is in reach while a shot is due gets the strike; without reach the same flags give the
// shot.
TEST(ShooterStateMachine, TransitionTable) {
    struct Case {
        Id from;
        Flags flags;
        float vy;  // the body's vertical velocity
        Id to;
        const char* why;
    } cases[] = {
        {Id::Move, {.nearHero = true, .ledgeAhead = true}, 0, Id::PlayerDetected, "hero first"},
        {Id::Move, {.ledgeAhead = true, .wall = true}, 0, Id::Idle, "ledge before wall"},
        {Id::Move, {.wall = true}, 0, Id::Move, "wall: turn and walk on"},
        {Id::Idle, {.timeOver = true}, 0, Id::Move, "time over"},
        {Id::LookForPlayer, {.nearHero = true, .farHero = true}, 0, Id::PlayerDetected, "near ray first"},
        {Id::LookForPlayer, {.farHero = true, .done = true}, 0, Id::Charge, "the far ray charges"},
        {Id::LookForPlayer, {.done = true}, 0, Id::Move, "turns done"},
        {Id::PlayerDetected, {.farHero = true, .inReach = true, .timeOver = true}, 0, Id::MeleeAttack, "strike first"},
        {Id::PlayerDetected, {.farHero = true, .timeOver = true}, 0, Id::RangeAttack, "the shot is due"},
        {Id::PlayerDetected, {.farHero = true, .timeOver = true}, -2, Id::RangeAttack, "falling is no rising"},
        {Id::PlayerDetected, {.farHero = true, .timeOver = true}, 1.5f, Id::PlayerDetected, "rising: the shot waits"},
        {Id::PlayerDetected, {.farHero = false}, 0, Id::LookForPlayer, "hero out of the far ray: gives up"},
        {Id::PlayerDetected, {.farHero = true}, 0, Id::PlayerDetected, "watching, shot not due"},
        {Id::Charge, {.wall = true, .inReach = true}, 0, Id::MeleeAttack, "strike first"},
        {Id::Charge, {.nearHero = true, .ledgeAhead = true}, 0, Id::LookForPlayer, "ledge before the near ray"},
        {Id::Charge, {.nearHero = true}, 0, Id::PlayerDetected, "near ray ends the charge early"},
        {Id::Charge, {.timeOver = true}, 0, Id::LookForPlayer, "charge over"},
        {Id::Charge, {}, 0, Id::Charge, "charging"},
        {Id::MeleeAttack, {.nearHero = true, .done = true}, 0, Id::PlayerDetected, "hero still near"},
        {Id::MeleeAttack, {.done = true}, 0, Id::LookForPlayer, "hero gone"},
        {Id::RangeAttack, {.nearHero = true, .done = true}, 0, Id::PlayerDetected, "hero still near"},
        {Id::RangeAttack, {.done = true}, 0, Id::LookForPlayer, "hero gone"},
        {Id::RangeAttack, {.nearHero = true}, 0, Id::RangeAttack, "animation running"},
        {Id::Dead, {.nearHero = true, .done = true}, 0, Id::Dead, "the dead stay"},
    };
    for (const char* kind : {"Enemy_Aim", "Skeleton_Aim"})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind) + ": " + c.why);
            EnemyWorld w(EnemyMap(kFloor, {{'a', kind}}));
            // One step lets the enemy set itself up, so that its states exist before Force writes
            // into them.
            w.s.Steps(1);
            auto& e = w.Get<RangedEnemy>();
            ASSERT_EQ(std::string(e.TypeName()), kind);
            Force(e, c.from, c.flags);
            // The vertical speed is part of the decision: at 1.5 the enemy is rising and holds
            // back a shot that is due, while at 0 or -2 it shoots.
            e.rb->SetVelocity({0, c.vy});
            // Only the transition is run, not a whole frame, which would read the real
            // surroundings and replace the forced flags.
            e.Transition(c.from);
            EXPECT_EQ(e.currentStateId(), c.to);
        }
}

TEST(ShooterStateMachine, SeesTheHeroShootsAndStrikesWhenHeComesClose) {
    EnemyWorld w(EnemyMap(kFloor, kShooters));
    w.Sturdy();
    auto& e = w.Get<RangedEnemy>();
    w.s.Steps(1);
    // In front of it, within the near ray but out of reach.
    w.PlaceHero({e.alivePosition().x + e.entityData->minAgroDistance - 1.f, 1.9f});
    ASSERT_TRUE(w.s.StepUntil([&] { return e.currentStateId() == Id::RangeAttack; }, 200));
    // Entering the attack state does not fire yet; the shot leaves during the clip, so it is
    // waited for separately.
    ASSERT_TRUE(w.s.StepUntil([&] { return !Shots(w).empty(); }, 100));
    Projectile* shot = Shots(w).front();
    EXPECT_EQ(shot->attackDetails.damageAmountMin, e.rangeAttackStateData.projectileDamageMin);
    EXPECT_EQ(shot->attackDetails.damageAmountMax, e.rangeAttackStateData.projectileDamageMax);
    EXPECT_TRUE(w.s.StepUntil([&] { return w.Events("reduce_blood") > 0; }, 200)) << "the shot reaches him";
    // The log has not been cleared since the start, so this also says that nothing hurt the hero
    // before the shot did.
    EXPECT_EQ(w.events.events[0], (RecordingAnalytics::Event{"reduce_blood", "reduce_reason", "DmgEnemyAim"}));
    // Within reach: the close strike.
    w.events.events.clear();
    w.PlaceHero({e.alivePosition().x + e.entityData->closeRangeActionDistance * 0.5f, 1.9f});
    ASSERT_TRUE(w.s.StepUntil([&] { return e.currentStateId() == Id::MeleeAttack; }, 200));
    EXPECT_TRUE(w.s.StepUntil([&] {
        for (auto& ev : w.events.events)
            if (ev.value == "DmgEnemy") return true;
        return false;
    }, 200)) << "the strike lands";
}

TEST(ShooterAim, TheShotLeavesAlongTheMuzzlesTurn) {
    struct Case {
        float muzzleAngle;
        bool facingLeft;
    } cases[] = {{0, false}, {0, true}, {25, false}, {25, true}, {-30, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.muzzleAngle) + (c.facingLeft ? " facing left" : " facing right"));
        EnemyWorld w(EnemyMap(kFloor, {{'a', "Shade"}}));
        w.s.Steps(1);
        auto& e = w.Get<RangedEnemy>();
        GameObject* muzzle = e.rangeAttackPosition.get();
        ASSERT_NE(muzzle, nullptr);
        muzzle->transform.localAngle = c.muzzleAngle;
        // The angle was written straight into the transform, so the object has to be told of the
        // change before anything reads the muzzle's direction.
        muzzle->OnTransformChanged();
        if (c.facingLeft) e.Flip();
        e.stateMachine.ChangeState(e.rangeAttackState);
        e.rangeAttackState->TriggerAttack();
        // The new shot gets one step to start before its velocity is read.
        w.s.Steps(1);
        ASSERT_EQ(Shots(w).size(), 1u);
        Projectile& shot = *Shots(w).front();
        Vec2 v = shot.rb->velocity();
        float rad = c.muzzleAngle * kPi / 180.f;
        // Turning the shooter mirrors x and keeps the height: a muzzle at 25 degrees gives about
        // (0.91, 0.42) facing right and (-0.91, 0.42) facing left.
        Vec2 want{std::cos(rad) * (c.facingLeft ? -1.f : 1.f), std::sin(rad)};
        EXPECT_NEAR(v.Length(), e.rangeAttackStateData.projectileSpeed, 1e-3f);
        EXPECT_NEAR(v.x / v.Length(), want.x, 1e-3f);
        EXPECT_NEAR(v.y / v.Length(), want.y, 1e-3f);
        EXPECT_EQ(shot.gameObject().position().x < e.alivePosition().x, c.facingLeft) << "from the muzzle";
    }
}

TEST(StationaryShooter, FiresOnItsTimerWhateverTheHeroDoes) {
    for (const char* kind : {"Enemy_StandAim", "Enemy_StandAimNoBroken"}) {
        SCOPED_TRACE(kind);
        EnemyWorld w(EnemyMap(kFloor, {{'a', kind}}));
        auto& e = w.Get<StationaryShooter>();
        // Equal lower and upper bounds leave nothing to chance: every idle period lasts exactly
        // one second, which the intervals below rely on.
        e.idleStateData = {1.f, 1.f};
        w.Sturdy();
        int fired = 0;
        std::vector<double> times;
        size_t seen = 0;
        for (int i = 0; i < 50 * 7; ++i) {
            w.s.Steps(1);
            // A new shot is recognised by its object's id, as the state keeps pointing at the last
            // one it fired. The pointer is tested first because that shot may be gone already.
            if (e.rangeAttackState->projectile && static_cast<size_t>(e.rangeAttackState->projectile->id()) != seen) {
                seen = e.rangeAttackState->projectile->id();
                ++fired;
                times.push_back(w.s.rt().time().time);
                EXPECT_GT(e.rangeAttackState->projectile->position().x, e.alivePosition().x) << "the way it was placed";
            }
        }
        // One idle second, then the shot clip: a shot every idle period and clip.
        ASSERT_GE(times.size(), 3u);
        float clip = e.anim->controller()->FindState("rangeAttack")->length;
        for (size_t i = 1; i < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], 1.0 + clip, 0.05);
        // The first shot comes after one idle second and about a third of the clip, where its
        // firing event sits. Later shots are a whole idle period and a whole clip apart.
        EXPECT_NEAR(times[0], 1.0 + 0.34 * clip, 0.05);
        // Its voice goes off at each shot, at the event or after the shot.
        EXPECT_EQ(w.s.audio().PlayCount(std::string(kind) == "Enemy_StandAim" ? "stone_spit" : "spit"), fired);
    }
}

TEST(StationaryShooter, TheStoneIdolBreaksIntoItsPieces) {
    struct Case {
        bool byHero;
        int heroFacing;
    } cases[] = {{true, 1}, {true, -1}, {false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.byHero ? "hero" : "trap") + " facing " + std::to_string(c.heroFacing));
        EnemyWorld w(EnemyMap(kFloor, {{'a', "Enemy_StandAim"}}));
        w.s.Steps(2);
        auto& e = w.Get<StationaryShooter>();
        // The three parts have to exist before they are used: the whole idol, the piece that flies
        // off and the pedestal.
        ASSERT_TRUE(e.aimAlive && e.broken1 && e.broken2);
        EXPECT_TRUE(e.aimAlive->activeSelf());
        EXPECT_FALSE(e.broken1->activeSelf());
        EXPECT_FALSE(e.broken2->activeSelf());
        w.s.hero().facingDirection = c.heroFacing;
        // The place is noted while the idol still stands, because the flying piece has to start
        // from it.
        Vec2 stood = e.aimAlive->position().xy();
        if (c.byHero) w.Hit(e.gameObject(), 1000, 1001);
        else w.Trap(e.gameObject(), 5000);
        EXPECT_FALSE(e.aimAlive->activeSelf());
        EXPECT_TRUE(e.broken1->activeSelf());
        EXPECT_TRUE(e.broken2->activeSelf());
        EXPECT_EQ(keys::Get(w.s.store(), keys::killSlimes), c.byHero ? 1 : 0);
        EXPECT_EQ(e.broken1->position().xy(), stood) << "the flying piece leaves from where it stood";
        Vec2 v = e.rbBroken1->velocity();
        // The hero's facing gives the direction in the trap's case as well: facing 1 throws the
        // piece to the right, facing -1 to the left.
        EXPECT_FLOAT_EQ(v.x, e.knockBackDeathSpeedX * c.heroFacing);
        EXPECT_FLOAT_EQ(v.y, e.knockBackDeathSpeedY);
        Vec2 restBase = e.broken2->position().xy();
        w.s.Steps(1);
        // A hero facing +1 gives a negative angle and one facing -1 a positive angle, so the
        // product is below zero either way. The step before it is needed for the spin to show in
        // the angle.
        EXPECT_LT(e.rbBroken1->angle() * c.heroFacing, 0) << "spun against the hero's facing";
        // No more shots, whatever the machine does.
        uint64_t lastShot = e.rangeAttackState->projectile ? e.rangeAttackState->projectile->id() : 0;
        w.s.Steps(50 * 4);
        // The last shot may have gone in these four seconds, so an empty pointer is as good as an
        // unchanged id; a different id would be a new shot.
        EXPECT_TRUE(!e.rangeAttackState->projectile || e.rangeAttackState->projectile->id() == lastShot);
        auto* ground = e.broken1->GetComponent<BrokenCheckGround>();
        ASSERT_NE(ground, nullptr);
        EXPECT_TRUE(ground->isGrounded);
        EXPECT_NEAR(e.broken1->worldAngle(), 0, 1e-3) << "stood upright once on the ground";
        EXPECT_LT(std::fabs(e.broken2->position().x - restBase.x), 0.3f) << "the pedestal stays";
        // With the 1 and the 200 steps before, these 55 make 256, or 5.12 s since the death, just
        // past the piece's five seconds.
        w.s.Steps(50 * 1 + 5);
        EXPECT_TRUE(e.broken1.get() == nullptr) << "the flying piece goes after five seconds";
        EXPECT_TRUE(e.broken2.get() != nullptr);
        EXPECT_EQ(RunReport(w.s.rt(), 0)["enemies"]["dead"], 1);
    }
}

TEST(StationaryShooter, TheThornFlowerDiesIntoItsDeadState) {
    EnemyWorld w(EnemyMap(kFloor, {{'a', "Enemy_StandAimNoBroken"}}));
    w.s.Steps(2);
    auto& e = w.Get<StationaryShooter>();
    ASSERT_NE(e.deadState, nullptr);
    w.Hit(e.gameObject(), 1000, 1001);
    // The second blow lands on a flower that is already dead and must not add to the kill counter.
    w.Hit(e.gameObject(), 1000, 1001);
    EXPECT_EQ(e.currentStateId(), StandStateId::Dead);
    EXPECT_EQ(keys::Get(w.s.store(), keys::killSlimes), 1) << "counted once";
    EXPECT_EQ(e.achiveKillSlime, 1);
    EXPECT_FALSE(e.alive->activeSelf());
    w.s.Steps(50 * 5);
    EXPECT_TRUE(Shots(w).empty());
}

// --- the shot ---------------------------------------------------------------------------

// One shot of an imp, which a trap then takes out of play so that it fires no more.
struct ShotAtHero {
    explicit ShotAtHero(const char* grid = kFloor) : w(EnemyMap(grid, {{'a', "Imp"}})) {
        w.s.Steps(1);
        e = &w.Get<RangedEnemy>();
        e->stateMachine.ChangeState(e->rangeAttackState);
        // The shot is let out by the attack's own clip. A constructor cannot use the fatal test
        // assertions, which return from the function, so a failure is thrown.
        if (!w.s.StepUntil([&] { return !Shots(w).empty(); }, 100)) throw std::runtime_error("no shot");
        // The trap comes after the shot exists, otherwise there would be none. It leaves the shot
        // flying, which shows that a shot outlives its shooter.
        w.Trap(e->gameObject(), 5000);
        shot = Shots(w).at(0);
    }
    EnemyWorld w;
    RangedEnemy* e = nullptr;
    // A plain pointer into the scene of w: it is good while the shot exists. Tests that wait for
    // the shot's end ask Shots() and do not read this pointer afterwards.
    Projectile* shot = nullptr;
};

TEST(EnemyShot, HitsTheHeroOnceAlsoInHisGraceWindow) {
    struct Case {
        bool grace;
    } cases[] = {{false}, {true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grace ? "in the grace window" : "open to hits");
        ShotAtHero t;
        auto* stat = PlayerStat::MyInstance();
        stat->health->Initialize(1000, 1000);
        Vec2 at = t.shot->gameObject().position().xy();
        t.w.PlaceHero({at.x + 1.5f, 1.9f});
        t.w.events.events.clear();
        // The hero's grace flag is set before the shot arrives. He then loses no health, yet the
        // shot still counts as a hit, is logged and is used up.
        stat->damagebreak = c.grace;
        ASSERT_TRUE(t.w.s.StepUntil([&] { return t.shot->isHitPlayer; }, 50));
        EXPECT_EQ(stat->health->currentValue < 1000, !c.grace);
        EXPECT_EQ(t.w.Events("reduce_blood"), 2) << "the pair is logged for every hit delivered";
        EXPECT_FALSE(t.shot->live());
        EXPECT_FALSE(t.shot->gameObject().GetComponent<SpriteRenderer>()->enabled) << "hidden at once";
        float health = stat->health->currentValue;
        // The grace is lifted so that a second hit in the next steps would cost health. Without
        // this the spent shot could go on hitting unseen.
        stat->damagebreak = false;
        t.w.s.Steps(5);
        EXPECT_FLOAT_EQ(stat->health->currentValue, health) << "spent: it hits no more";
        EXPECT_EQ(t.w.Events("reduce_blood"), 2);
        EXPECT_EQ(t.w.s.audio().PlayCount("shot_hit"), 1);
        EXPECT_EQ(t.w.Count("ImpFireballBurst"), 2) << "the muzzle's flare and the impact";
        // The shot stays hidden in the scene until its sound is over, so the wait is the clip's
        // length in steps of 0.02 s, and two more for rounding.
        t.w.s.Steps(static_cast<int>(t.w.s.rt().audio().ClipLength("shot_hit") / 0.02f) + 2);
        EXPECT_TRUE(Shots(t.w).empty()) << "gone once the impact sound has played";
    }
}

TEST(EnemyShot, TheHeroBeforeTheGroundWhenBothAreMetInOneStep) {
    ShotAtHero t;
    auto* stat = PlayerStat::MyInstance();
    stat->health->Initialize(1000, 1000);
    // The hero and a wall under the probe at once.
    Vec2 at = t.shot->gameObject().position().xy();
    GameObject& wall = t.w.s.rt().scene().CreateObject("wall");
    wall.layer = LayerTable::Get().Index("Ground");
    // The wall is 0.6 wide and centred 0.6 ahead, so it spans 0.3 to 0.9 in front of the shot; the
    // hero is put on the same centre. The shot then meets both in the single step below.
    wall.SetPosition(Vec3{at + Vec2{0.6f, 0}, 0});
    wall.AddComponent<BoxCollider2D>().size = {0.6f, 2};
    t.w.s.rt().scene().Awaken(wall);
    t.w.PlaceHero({at.x + 0.6f, at.y});
    t.w.s.Steps(1);
    EXPECT_TRUE(t.shot->isHitPlayer);
    EXPECT_FALSE(t.shot->hasHitGround) << "the hero took it, not the ground";
    EXPECT_LT(stat->health->currentValue, 1000);
}

TEST(EnemyShot, OnTheGroundItStopsAndCannotHurtAnyMore) {
    ShotAtHero t;
    Vec2 at = t.shot->gameObject().position().xy();
    // The hero waits ten units behind the shot, so the wall is the first thing it can meet.
    t.w.PlaceHero({at.x - 10, 1.9f});
    GameObject& wall = t.w.s.rt().scene().CreateObject("wall");
    wall.layer = LayerTable::Get().Index("Ground");
    wall.SetPosition(Vec3{at + Vec2{1.0f, 0}, 0});
    wall.AddComponent<BoxCollider2D>().size = {0.5f, 3};
    t.w.s.rt().scene().Awaken(wall);
    ASSERT_TRUE(t.w.s.StepUntil([&] { return t.shot->hasHitGround; }, 30));
    EXPECT_EQ(t.shot->rb->velocity(), Vec2(0, 0));
    auto* stat = PlayerStat::MyInstance();
    float health = stat->health->currentValue;
    // The hero is now put right on the stopped shot. A shot that could still hurt would take
    // health and write to the log within the three steps.
    t.w.PlaceHero(t.shot->gameObject().position().xy());
    t.w.s.Steps(3);
    EXPECT_FLOAT_EQ(stat->health->currentValue, health);
    EXPECT_EQ(t.w.Events("reduce_blood"), 0);
}

TEST(EnemyShot, FliesStraightForItsDistanceThenFalls) {
    ShotAtHero t;
    t.w.PlaceHero({2.5f, 1.9f});  // behind the shooter: nothing in the shot's way
    float x0 = t.shot->xStartPos;
    ASSERT_TRUE(t.w.s.StepUntil([&] { return t.shot->isGravityOn; }, 100));
    // The distance is checked once per step, so the shot may have gone a little beyond it when
    // gravity comes on; hence at least, not equal.
    EXPECT_GE(std::fabs(t.shot->gameObject().position().x - x0), t.shot->travelDistnace);
    EXPECT_FLOAT_EQ(t.shot->rb->GetGravityScale(), t.shot->gravity);
    float y = t.shot->gameObject().position().y;
    t.w.s.Steps(10);
    EXPECT_LT(t.shot->gameObject().position().y, y) << "in an arc";
}

TEST(EnemyShot, AShotThatFindsNothingGoesAfterItsLifetimeOrOutsideTheMap) {
    // Open sky to the right: the shot flies off the map's edge.
    const char* open = R"(
#                                                  #
#                                                  #
#  P            a                                   
####################################################
)";
    {
        ShotAtHero t(open);
        // Without gravity the shot keeps its height after its straight flight, so it cannot end
        // early on the floor.
        t.shot->gravity = 0;
        t.shot->lifetime = 600;  // only the map's edge can end it
        t.w.PlaceHero({2.5f, 1.9f});
        float last = 0;
        ASSERT_TRUE(t.w.s.StepUntil([&] {
            auto shots = Shots(t.w);
            // The position is saved while the shot is still there, because at the moment the
            // condition becomes true there is nothing left to ask.
            if (!shots.empty()) last = shots[0]->gameObject().position().x;
            return shots.empty();
        }, 800));
        // A shot may fly kOutside units past the map before it is removed. The half unit on both
        // sides of that line allows for the distance covered in one step.
        float edge = t.w.s.rt().scene().extent.max.x + Projectile::kOutside;
        EXPECT_GE(last, edge - 0.5f) << "it flew to past the map's edge";
        EXPECT_LT(last, edge + 0.5f) << "and went there";
    }
    {
        ShotAtHero t(open);
        t.shot->gravity = 0;
        t.shot->lifetime = 0.5f;
        t.w.PlaceHero({2.5f, 1.9f});
        // The clock is read just after the shot has left, not at the exact moment, so the
        // tolerance of 0.05 s covers about two and a half steps.
        double fired = t.w.s.rt().time().time;
        ASSERT_TRUE(t.w.s.StepUntil([&] { return Shots(t.w).empty(); }, 400));
        EXPECT_NEAR(t.w.s.rt().time().time - fired, 0.5, 0.05) << "its lifetime";
    }
    // A stationary shooter firing into the open keeps the live shots to a handful.
    {
        EnemyWorld w(EnemyMap(open, {{'a', "Enemy_StandAimNoBroken"}}));
        w.s.Steps(1);
        int most = 0;
        for (int i = 0; i < 50 * 120; ++i) {
            w.s.Steps(1);
            most = std::max(most, static_cast<int>(Shots(w).size()));
        }
        // At least 40 shots in 120 s means one in three seconds or better. Without this a shooter
        // that fell silent would pass the limit on live shots.
        EXPECT_GE(w.s.audio().PlayCount("spit"), 40) << "it kept shooting";
        EXPECT_LE(most, 4) << "over two minutes of shots";
        EXPECT_LE(RunReport(w.s.rt(), 0)["projectiles"].get<int>(), 4);
    }
}

TEST(EnemyShot, WithoutAHeroShotsFlyStraightAndNothingBreaks) {
    EnemyWorld w(EnemyMap(R"(
#                                                  #
#                                                  #
#  P            a                n                 #
####################################################
)", kShooters));
    w.s.Steps(2);
    w.s.rt().scene().Destroy(&w.s.hero().gameObject());
    // The hero's destruction takes effect during a step, so one is run before the test relies on
    // his absence.
    w.s.Steps(1);
    ASSERT_FALSE(w.s.hasHero());
    auto& e = w.Get<RangedEnemy>();
    e.stateMachine.ChangeState(e.rangeAttackState);
    e.rangeAttackState->TriggerAttack();
    auto& stand = w.Get<StationaryShooter>();
    stand.idleStateData = {0.2f, 0.2f};
    w.s.Steps(1);
    Projectile* shot = Shots(w).at(0);
    // The direction is compared with the muzzle's own right side, since there is no hero to take a
    // target from.
    Vec2 v = shot->rb->velocity().Normalized(), muzzle = e.rangeAttackPosition->right();
    EXPECT_NEAR(v.x, muzzle.x, 1e-4f) << "along its muzzle, aimed at nobody";
    EXPECT_NEAR(v.y, muzzle.y, 1e-4f);
    w.s.Steps(50 * 4);
    EXPECT_GE(w.s.audio().PlayCount("spit"), 2) << "the flower went on shooting";
    // A hit with nobody to read the facing from (an arrow that outlived him).
    w.Hit(e.gameObject(), 1000, 1001);
    EXPECT_TRUE(e.dying());
    auto report = RunReport(w.s.rt(), 0);
    EXPECT_TRUE(report["hero"].is_null());
}

// --- each kind ---------------------------------------------------------------------------

TEST(ShooterKinds, EveryKindLoadsAndLooksItsOwn) {
    std::set<std::string> silhouettes;
    for (const char* kind : RangedKindNames()) {
        SCOPED_TRACE(kind);
        EnemyWorld w(EnemyMap(kFloor, {{'a', kind}}));
        w.s.Steps(20);
        // Entity is the common base, so the same line finds the patrolling and the stationary
        // kinds.
        auto& e = w.Get<Entity>();
        EXPECT_EQ(std::string(e.TypeName()), kind);
        EXPECT_FALSE(e.dying());
        auto ctl = e.anim->controller();
        ASSERT_TRUE(ctl);
        // Each pose drawn for the kind needs a state of that name in its animator, and below each
        // frame must name a sprite that exists.
        for (const auto& pose : EnemyPosesOf(kind)) EXPECT_NE(ctl->FindState(pose.name), nullptr) << pose.name;
        for (const auto& st : ctl->states)
            for (const auto& f : st.frames) EXPECT_TRUE(SpriteLibrary::Get().Has(f.sprite)) << f.sprite;
        const Sprite* s = SpriteLibrary::Get().Find(EnemySpriteName(kind, "rangeAttack", 1));
        ASSERT_NE(s, nullptr);
        // The key is the number of shapes and the size in hundredths: 12 shapes of 1.5 by 2 units
        // give "12/150x200". The set drops equal keys, so two kinds that look alike make it
        // smaller than the list of kinds.
        silhouettes.insert(std::to_string(s->shapes.size()) + "/" + std::to_string(static_cast<int>(s->size().x * 100)) + "x" +
                           std::to_string(static_cast<int>(s->size().y * 100)));
    }
    EXPECT_EQ(silhouettes.size(), RangedKindNames().size()) << "each kind has its own shape";
}

TEST(ShooterKinds, KillsCountAsTheKindSaysAndOnce) {
    struct Case {
        const char* kind;
        int slimes;
    } cases[] = {{"Enemy_Aim", 1}, {"Imp", 0}, {"Shade", 0}, {"Skeleton_Aim", 0}, {"Enemy_StandAim", 1},
                 {"Enemy_StandAimNoBroken", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EnemyWorld w(EnemyMap(kFloor, {{'a', c.kind}}));
        w.s.Steps(2);
        auto& e = w.Get<Entity>();
        w.Hit(e.gameObject(), 1000, 1001);
        w.Trap(e.gameObject(), 5000);
        w.Hit(e.gameObject(), 1000, 1001);
        EXPECT_EQ(keys::Get(w.s.store(), keys::killSlimes), c.slimes);
        // The stone idol breaks into its own pieces and leaves no chunks. For the other kinds one
        // burst of chunks after three blows means one death.
        EXPECT_EQ(w.Count("DeathChunks"), std::string(c.kind) == "Enemy_StandAim" ? 0 : 1) << "one death";
        // A second world is needed for the trap, as the enemy of the first one is already dead by
        // the hero's hand.
        EnemyWorld t(EnemyMap(kFloor, {{'a', c.kind}}));
        t.s.Steps(2);
        t.Trap(t.Get<Entity>().gameObject(), 5000);
        EXPECT_TRUE(t.Get<Entity>().dying());
        EXPECT_EQ(keys::Get(t.s.store(), keys::killSlimes), 0) << "a trap's kill counts nothing";
    }
}

TEST(ShooterTuning, ABrokenFileNamesTheFileAndTheField) {
    std::ifstream in(DataDir() + "/tuning/Imp.json");
    nlohmann::json good = nlohmann::json::parse(in);
    struct Case {
        const char* record;
        const char* field;
        nlohmann::json value;  // null removes the field
        const char* problem;
    } cases[] = {
        {"D_RangeAttackState", "projectileSpeed", nullptr, "missing"},
        {"D_RangeAttackState", "projectile", "HitSpark", "is not a Projectile"},
        {"D_RangeAttackState", "projectile", "NoSuchShot", "no template"},
        {"D_RangeAttackState", "projectileDamageMax", 1, "below projectileDamageMin"},
        {"D_RangeAttackState", "projectileTravelDistance", -1, "out of range"},
        {"D_Entity", "maxHealth", "lots", "must be a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.record) + "." + c.field);
        // Every case spoils a new copy of the valid data, so just one field is wrong at a time and
        // the error can be pinned to it.
        nlohmann::json bad = good;
        if (c.value.is_null()) bad[c.record].erase(c.field);
        else bad[c.record][c.field] = c.value;
        try {
            TuningLibrary::ParseRanged(bad.dump(), "Imp.json");
            // This line is reached only if the parser took the spoiled data without throwing.
            ADD_FAILURE() << "accepted";
        } catch (const DataError& e) {
            EXPECT_EQ(e.file(), "Imp.json");
            // The error has to lead to the exact place: the file name as passed in, the record,
            // the field, and a text that names the problem.
            EXPECT_EQ(e.object(), c.record);
            EXPECT_EQ(e.property(), c.field);
            EXPECT_NE(std::string(e.what()).find(c.problem), std::string::npos) << e.what();
        }
    }
    nlohmann::json noShot = good;
    noShot.erase("D_RangeAttackState");
    EXPECT_THROW(TuningLibrary::ParseRanged(noShot.dump(), "Imp.json"), DataError);
    // A stationary kind reads only its own records.
    std::ifstream sin(DataDir() + "/tuning/Enemy_StandAim.json");
    nlohmann::json stand = nlohmann::json::parse(sin);
    // A record that belongs to the patrolling kinds is refused in a stationary kind's file; it is
    // not silently ignored.
    stand["D_MoveState"] = {{"movmentSpeed", 1}};
    EXPECT_THROW(TuningLibrary::ParseStandAim(stand.dump(), "Enemy_StandAim.json", false), DataError);
    // A bat's radii must nest.
    std::ifstream bin(DataDir() + "/tuning/BatAI.json");
    nlohmann::json bat = nlohmann::json::parse(bin);
    bat["D_Bat"]["maxAgroDistance"] = 1;
    EXPECT_THROW(TuningLibrary::ParseBat(bat.dump(), "BatAI.json", true), DataError);
}

}  // namespace
}  // namespace vb::test
