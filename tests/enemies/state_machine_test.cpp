// The melee kinds' state machine: the transition table, patrols at ledges and walls,
// look-around and idle timing, the detected sound.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/enemies/enemy_fixture.hpp"

namespace vb::test {
namespace {

// A long floor with room to patrol; nothing ahead of the enemy for a while.
const char* kFloor = R"(
#                                        #
#                                        #
#                                        #
#          E                             #
##########################################
)";

using Id = MeleeStateId;

// Sets the flags a state's checks would have raised.
struct Flags {
    // All flags start false, so a table row names only the ones it raises. Designated initializers
    // must follow this declaration order, or the row does not compile. timeOver and done are
    // shared between states: timeOver means the wait or charge has run out, or the long range
    // action is due, and done means the turns or the attack animation have finished.
    bool nearHero = false, farHero = false, ledgeAhead = false, wall = false, inReach = false, timeOver = false,
         done = false;
};

// Puts the enemy into a state by writing currentState directly instead of going through
// ChangeState, so nothing tied to entering or leaving a state runs. Every flag listed for the
// state is written, false ones included, so nothing from an earlier step leaks into the decision.
// Pass the same id to Transition afterwards.
void Force(MeleeEnemy& e, Id id, const Flags& f) {
    switch (id) {
        case Id::Move:
            e.moveState->isPlayerMinAgroRange = f.nearHero;
            e.moveState->isPlayerInMaxAgroRange = f.farHero;
            // Inverted, because isDetectingLedge is true while there is ground ahead. An empty
            // Flags therefore means open ground, not a drop.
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
            // There is no separate flag for the long range action, so a row raises timeOver to
            // make it due.
            e.playerDetectedState->performLongRangeAction = f.timeOver;
            e.playerDetectedState->isPlayerInMinAgroRange = f.nearHero;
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
            // Unlike in Move, the far ray is enough here: the row with farHero and done both
            // raised still expects PlayerDetected.
            e.lookForPlayerState->isPlayerInMaxAgroRange = f.farHero;
            e.lookForPlayerState->isAllTurnsTimeDone = f.done;
            e.stateMachine.currentState = e.lookForPlayerState;
            break;
        case Id::MeleeAttack:
            e.meleeAttackState->isAnimationFinished = f.done;
            e.meleeAttackState->isPlayerInMinAgroRange = f.nearHero;
            e.stateMachine.currentState = e.meleeAttackState;
            break;
        // Dead takes no flags; its row raises nearHero and done only to show that they change
        // nothing.
        case Id::Dead:
            e.stateMachine.currentState = e.deadState;
            break;
    }
}

// Checks each decision on its own: flags are forced, Transition is called once, and the resulting
// state and facing are compared. Each row gets a fresh world, so no row depends on the one before
// it.
TEST(MeleeStateMachine, TransitionTable) {
    struct Case {
        // The kind matters for a charge that meets a ledge or a wall: Enemy1 goes back to Move,
        // while Frog1 and Snake go to LookForPlayer.
        const char* kind;
        Id from;
        Flags flags;
        Id to;
        // Needed because the state alone cannot show a wall turn: Move with a wall ahead ends in
        // Move again, just as open ground does, and only the facing differs.
        bool turns;  // facing changed by the transition itself
        const char* why;
    };
    // Rows with several flags raised pin the priority. In the first, hero, ledge and wall are all
    // raised and the hero wins; with only ledge and wall raised, the ledge wins and the enemy
    // idles without turning.
    const Case cases[] = {
        {"Enemy1", Id::Move, {.nearHero = true, .ledgeAhead = true, .wall = true}, Id::PlayerDetected, false, "hero first"},
        {"Enemy1", Id::Move, {.farHero = true}, Id::Move, false, "the far ray alone does not detect"},
        {"Enemy1", Id::Move, {.ledgeAhead = true, .wall = true}, Id::Idle, false, "ledge before wall"},
        {"Enemy1", Id::Move, {.wall = true}, Id::Move, true, "wall: turn and walk on"},
        {"Enemy1", Id::Move, {}, Id::Move, false, "open ground"},
        {"Enemy1", Id::Idle, {.nearHero = true, .timeOver = true}, Id::PlayerDetected, false, "hero first"},
        {"Enemy1", Id::Idle, {.timeOver = true}, Id::Move, false, "time over"},
        {"Enemy1", Id::Idle, {}, Id::Idle, false, "waiting"},
        {"Enemy1", Id::PlayerDetected, {.inReach = true, .timeOver = true}, Id::MeleeAttack, false, "strike first"},
        {"Enemy1", Id::PlayerDetected, {.timeOver = true}, Id::Charge, false, "long range due"},
        {"Enemy1", Id::PlayerDetected, {.nearHero = false}, Id::PlayerDetected, false, "keeps watching"},
        {"Enemy1", Id::Charge, {.ledgeAhead = true, .inReach = true}, Id::MeleeAttack, false, "strike first"},
        {"Enemy1", Id::Charge, {.ledgeAhead = true, .timeOver = true}, Id::Move, false, "ledge: patrol"},
        {"Enemy1", Id::Charge, {.wall = true}, Id::Move, false, "wall: patrol"},
        {"Frog1", Id::Charge, {.ledgeAhead = true}, Id::LookForPlayer, false, "frog looks around at a ledge"},
        {"Frog1", Id::Charge, {.wall = true}, Id::LookForPlayer, false, "frog looks around at a wall"},
        {"Snake", Id::Charge, {.ledgeAhead = true}, Id::LookForPlayer, false, "snake looks around at a ledge"},
        {"Snake", Id::Charge, {.wall = true}, Id::LookForPlayer, false, "snake looks around at a wall"},
        {"Enemy1", Id::Charge, {.nearHero = true, .timeOver = true}, Id::PlayerDetected, false, "charge over, hero near"},
        {"Enemy1", Id::Charge, {.timeOver = true}, Id::LookForPlayer, false, "charge over, hero lost"},
        {"Enemy1", Id::Charge, {}, Id::Charge, false, "charging"},
        {"Enemy1", Id::LookForPlayer, {.farHero = true, .done = true}, Id::PlayerDetected, false, "far ray counts here"},
        {"Enemy1", Id::LookForPlayer, {.nearHero = true}, Id::PlayerDetected, false, "near ray"},
        {"Enemy1", Id::LookForPlayer, {.done = true}, Id::Move, false, "turns done"},
        {"Enemy1", Id::LookForPlayer, {}, Id::LookForPlayer, false, "turning"},
        {"Enemy1", Id::MeleeAttack, {.nearHero = true, .done = true}, Id::PlayerDetected, false, "hero still near"},
        {"Enemy1", Id::MeleeAttack, {.done = true}, Id::LookForPlayer, false, "hero gone"},
        {"Enemy1", Id::MeleeAttack, {.nearHero = true}, Id::MeleeAttack, false, "animation running"},
        {"Enemy1", Id::Dead, {.nearHero = true, .done = true}, Id::Dead, false, "the dead stay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + ": " + c.why);
        EnemyWorld w(EnemyMap(kFloor, {{'E', c.kind}}));
        w.s.Steps(1);
        MeleeEnemy& e = w.enemy();
        // Guards the row itself: if the map produced another kind, the expectations below would
        // describe the wrong enemy.
        ASSERT_EQ(std::string(e.TypeName()), c.kind);
        Force(e, c.from, c.flags);
        int facing = e.facingDirection;
        // Called directly rather than by stepping the world, so no frame's checks can replace the
        // forced flags before the decision is made.
        e.Transition(c.from);
        EXPECT_EQ(e.currentStateId(), c.to);
        EXPECT_EQ(e.facingDirection != facing, c.turns);
    }
}

// The turn at a ledge is split over two transitions: Move to Idle keeps the facing, and Idle to
// Move flips it. The table's Idle row with the same timeOver flag expects no turn, because there
// the idle was not reached from a ledge.
TEST(MeleeStateMachine, LedgeSetsTheTurnAfterIdle) {
    EnemyWorld w(EnemyMap(kFloor));
    w.s.Steps(1);
    MeleeEnemy& e = w.enemy();
    Force(e, Id::Move, {.ledgeAhead = true});
    e.Transition(Id::Move);
    ASSERT_EQ(e.currentStateId(), Id::Idle);
    EXPECT_EQ(e.facingDirection, 1);
    // The enemy is already idle, so this only ends the wait without letting time pass.
    Force(e, Id::Idle, {.timeOver = true});
    e.Transition(Id::Idle);
    EXPECT_EQ(e.currentStateId(), Id::Move);
    EXPECT_EQ(e.facingDirection, -1) << "leaving the idle turns the enemy";
}

// A ledge to the right of the enemy's platform; a wall on the left.
const char* kPlatform = R"(
#                        #
#                        #
#   #                    #
#   #   E                #
#   #######              #
#                        #
##########################
)";

TEST(MeleeStateMachine, PatrolStopsAtALedgeIdlesTurnsAndWalksBack) {
    EnemyWorld w(EnemyMap(kPlatform));
    MeleeEnemy& e = w.enemy();
    // Equal bounds leave a single possible idle length, which the timing check below relies on.
    e.idleStateData = {0.5f, 0.5f};
    w.s.Steps(1);
    ASSERT_EQ(e.currentStateId(), Id::Move);
    ASSERT_TRUE(w.s.StepUntil([&] { return e.currentStateId() == Id::Idle; }, 300));
    double idleAt = w.s.rt().time().time;
    float edge = e.alivePosition().x;
    // Counting from 0, the platform fills map columns 4 to 10, so it ends at 11 and the limit
    // allows 0.2 beyond that.
    EXPECT_LT(edge, 11.2f) << "stops before falling off";
    EXPECT_GT(e.alive->position().y, 2.f) << "still on the platform";
    w.s.Steps(5);
    EXPECT_NEAR(e.rb->velocity().x, 0, 1e-3);
    // Still facing the ledge, since the turn waits for the end of the idle.
    EXPECT_EQ(e.facingDirection, 1);
    ASSERT_TRUE(w.s.StepUntil([&] { return e.currentStateId() == Id::Move; }, 100));
    EXPECT_NEAR(w.s.rt().time().time - idleAt, 0.5, 0.041);
    EXPECT_EQ(e.facingDirection, -1);
    w.s.Steps(10);
    EXPECT_LT(e.rb->velocity().x, -0.5f);
    EXPECT_LT(e.alivePosition().x, edge);
}

TEST(MeleeStateMachine, PatrolTurnsAtAWallWithoutStopping) {
    EnemyWorld w(EnemyMap(kPlatform));
    MeleeEnemy& e = w.enemy();
    w.s.Steps(1);
    e.Flip();  // walk left, towards the wall
    // Enters Move again with the new facing already in place.
    e.stateMachine.ChangeState(e.moveState);
    bool sawIdle = false;
    ASSERT_TRUE(w.s.StepUntil([&] {
        // Sampled on every check and latched, so even a short idle before the turn would be
        // caught.
        sawIdle |= e.currentStateId() == Id::Idle;
        return e.facingDirection == 1;
    }, 300));
    EXPECT_FALSE(sawIdle);
    EXPECT_LT(e.alivePosition().x, 6.f) << "turned at the wall";
    w.s.Steps(1);
    EXPECT_GT(e.rb->velocity().x, 0.5f) << "walks on at once";
}

// Turns come one wait apart, and one more wait follows the last turn before the state is done. A
// fractional count rounds up: 1.5 turns gives turns at 1 and 2 and ends at 3, the same as 2 turns.
// Zero turns still waits once and ends at 1.
TEST(MeleeStateMachine, LookAroundTiming) {
    struct Case {
        float turns, between;
        std::vector<double> turnTimes;
        double doneAt;
    } cases[] = {
        {2, 1, {1, 2}, 3},
        {0, 1, {}, 1},
        {1.5f, 1, {1, 2}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.turns << " turns");
        EnemyWorld w(EnemyMap(kFloor));
        MeleeEnemy& e = w.enemy();
        e.lookForPlayerStateData = {c.turns, c.between};
        w.s.Steps(1);
        int startFacing = e.facingDirection;
        e.stateMachine.ChangeState(e.lookForPlayerState);
        // Times are measured from the state's own start, so the step taken before entry does not
        // count.
        double t0 = e.lookForPlayerState->StartTime;
        std::vector<double> turns;
        // Read after entry, while startFacing was read before it, so a flip on entry would not
        // count as a turn but would fail the final facing check.
        int facing = e.facingDirection;
        double done = -1;
        for (int i = 0; i < 250 && done < 0; ++i) {
            w.s.Steps(1);
            double now = w.s.rt().time().time - t0;
            if (e.facingDirection != facing) {
                turns.push_back(now);
                facing = e.facingDirection;
            }
            if (e.lookForPlayerState->isAllTurnsTimeDone) done = now;
        }
        // Each wait ends at the first frame at or after its time, so every turn may add
        // up to one physics step.
        const double step = 0.021;
        // Must be an ASSERT: the loop below indexes turnTimes by the number of turns seen.
        ASSERT_EQ(turns.size(), c.turnTimes.size());
        for (size_t i = 0; i < turns.size(); ++i) {
            EXPECT_GE(turns[i], c.turnTimes[i] - 1e-4);
            // The delay adds up: the second turn, due at 2, may come as late as 2.042, and the
            // end, due at 3, as late as 3.063.
            EXPECT_LE(turns[i], c.turnTimes[i] + step * static_cast<double>(i + 1));
        }
        EXPECT_GE(done, c.doneAt - 1e-4);
        EXPECT_LE(done, c.doneAt + step * static_cast<double>(turns.size() + 1));
        if (c.turnTimes.size() % 2 == 0) { EXPECT_EQ(e.facingDirection, startFacing); }
        // Gives the finished state time to hand over to Move; there is no hero on this map to
        // detect instead.
        w.s.Steps(2);
        EXPECT_EQ(e.currentStateId(), Id::Move);
    }
}

TEST(MeleeStateMachine, IdleForExactlyMinEqualsMax) {
    EnemyWorld w(EnemyMap(kFloor));
    MeleeEnemy& e = w.enemy();
    e.idleStateData = {2, 2};
    w.s.Steps(1);
    e.stateMachine.ChangeState(e.idleState);
    // The length is already fixed on entry, before any further step.
    EXPECT_FLOAT_EQ(e.idleState->idleTime, 2.f);
    double t0 = e.idleState->StartTime;
    ASSERT_TRUE(w.s.StepUntil([&] { return e.currentStateId() == Id::Move; }, 200));
    EXPECT_NEAR(w.s.rt().time().time - t0, 2.0, 0.041);
}

// The hero stands in front of the enemy, well inside its near ray.
const char* kFacingHero = R"(
#                        #
#                        #
#                        #
#      E    P            #
##########################
)";

// States are changed by hand with no steps in between, so only these entries can play the sound.
// Counts are taken relative to a baseline because the first step may already have played it.
TEST(MeleeStateMachine, DetectedSoundOncePerVisit) {
    EnemyWorld w(EnemyMap(kFacingHero));
    MeleeEnemy& e = w.enemy();
    w.s.Steps(1);
    auto plays = [&] { return w.s.audio().PlayCount("detected"); };
    int before = plays();
    e.stateMachine.ChangeState(e.playerDetectedState);
    e.stateMachine.ChangeState(e.lookForPlayerState);
    e.stateMachine.ChangeState(e.playerDetectedState);
    EXPECT_EQ(plays() - before, 1) << "no idle or move between the two entries";
    // Passing through Move arms the sound again, which LookForPlayer did not do.
    e.stateMachine.ChangeState(e.moveState);
    e.stateMachine.ChangeState(e.playerDetectedState);
    EXPECT_EQ(plays() - before, 2);
    // Idle would arm the sound again, so the silence that follows can come only from
    // detectedDisabled.
    e.stateMachine.ChangeState(e.idleState);
    e.detectedDisabled = true;  // as after a death
    e.stateMachine.ChangeState(e.playerDetectedState);
    EXPECT_EQ(plays() - before, 2);
}

// Runs the whole chain with real checks and no forced flags, from spotting the hero to the hit.
TEST(MeleeStateMachine, SpotsChargesAndStrikesTheHero) {
    EnemyWorld w(EnemyMap(kFacingHero));
    MeleeEnemy& e = w.enemy();
    bool charged = false, struck = false;
    float heroHealth = 0;
    w.s.Steps(1);
    ASSERT_TRUE(w.s.hasHero());
    heroHealth = PlayerStat::MyInstance()->health->currentValue;
    for (int i = 0; i < 400 && !struck; ++i) {
        w.s.Steps(1);
        // Latched, because the charge is over by the time the strike lands and the loop ends.
        charged |= e.currentStateId() == Id::Charge;
        struck = w.Events("reduce_blood") > 0;
    }
    EXPECT_TRUE(charged);
    EXPECT_TRUE(struck);
    // The event alone shows only that a hit was reported; the lower health shows that it took
    // effect.
    EXPECT_LT(PlayerStat::MyInstance()->health->currentValue, heroHealth);
}

}  // namespace
}  // namespace vb::test
