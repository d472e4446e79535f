/*
 * Implements the behaviour states that enemy kinds share, and the transitions common to several of
 * them. A state's Enter clears its flags and sets the speed, DoChecks copies what the entity
 * senses into flags, and LogicUpdate compares the clock with StartTime to raise the time flags.
 * These methods do not change state themselves: the transition functions, or a kind's own table,
 * read the flags and call ChangeState. The states of one enemy also share its detectedCheckSound
 * flag, and its attack states share the link that carries animation events.
 */
#include "enemies/states.hpp"

#include "enemies/enemy_analytics.hpp"
#include "enemies/projectile.hpp"
#include "platform/runtime.hpp"
#include "player/player_stat.hpp"

namespace vb {

namespace {
double Now() { return Clock().time; }
}  // namespace

// --- idle --------------------------------------------------------------------------------

IdleState::IdleState(Entity* e, FiniteStateMachine* sm, std::string n, const D_IdleState* d)
    : State(e, sm, std::move(n)), stateData(d) {}

// Clearing detectedCheckSound here and in MoveState lets the detection sound play again. Looking
// around, charging and attacking leave it set, so a fight that goes from detected to attack and
// back stays quiet until the enemy idles or patrols again.
void IdleState::Enter() {
    State::Enter();
    entity->detectedCheckSound = false;
    entity->SetVelocity(0);
    isIdleTimeOver = false;
    SetRandomIdleTime();
}

void IdleState::Exit() {
    State::Exit();
    // The turn comes at the end of the pause, so an enemy that stopped at a ledge waits facing it.
    // It happens whichever state follows, and flipAfterIdle itself is left unchanged.
    if (flipAfterIdle) entity->Flip();
}

void IdleState::LogicUpdate() {
    // With StartTime 20 and a drawn idleTime of 1.5, the flag goes up on the first update at or
    // after 21.5 and stays up until the next Enter.
    if (Now() >= StartTime + idleTime) isIdleTimeOver = true;
}

void IdleState::DoChecks() { isPlayerInMinAgroRange = entity->CheckPlayerInMinAgroRange(); }

void IdleState::SetRandomIdleTime() { idleTime = Rt().random().Range(stateData->minIdleTime, stateData->maxIdleTime); }

// --- move --------------------------------------------------------------------------------

MoveState::MoveState(Entity* e, FiniteStateMachine* sm, std::string n, const D_MoveState* d)
    : State(e, sm, std::move(n)), stateData(d) {}

void MoveState::Enter() {
    State::Enter();
    entity->detectedCheckSound = false;
    entity->SetVelocity(stateData->movmentSpeed);
}

void MoveState::DoChecks() {
    // False means there is no ground ahead: PatrolTransitions turns the enemy back on false here,
    // but on true for a wall.
    isDetectingLedge = entity->CheckLedge();
    isDetectingWall = entity->CheckWall();
    isPlayerMinAgroRange = entity->CheckPlayerInMinAgroRange();
    isPlayerInMaxAgroRange = entity->CheckPlayerInMaxAgroRange();
}

// --- look around -------------------------------------------------------------------------

LookForPlayerState::LookForPlayerState(Entity* e, FiniteStateMachine* sm, std::string n, const D_LookForPlayer* d)
    : State(e, sm, std::move(n)), stateData(d) {}

void LookForPlayerState::Enter() {
    State::Enter();
    isAllTurnsDone = isAllTurnsTimeDone = false;
    amountOfTurnsDone = 0;
    // The first timed turn therefore comes one full interval after entry, not at once.
    lastTurnTime = StartTime;
    entity->SetVelocity(0);
}

// Turns the enemy a set number of times, then waits one more interval before reporting the search
// as over. With 2 turns, an interval of 0.5 and entry at 10, it turns at 10.5 and 11.0 and
// isAllTurnsTimeDone rises at 11.5. With turnImmediately set, the first turn comes on the first
// update, so everything ends one interval earlier.
void LookForPlayerState::LogicUpdate() {
    double now = Now();
    if (turnImmediately) {
        entity->Flip();
        lastTurnTime = now;
        amountOfTurnsDone += 1;
        // The request serves one turn only; left set, it would flip the enemy on every update.
        turnImmediately = false;
    } else if (now >= lastTurnTime + stateData->timeBetweenTurns && !isAllTurnsDone) {
        entity->Flip();
        lastTurnTime = now;
        amountOfTurnsDone += 1;
    }
    if (amountOfTurnsDone >= stateData->amountOfTurns) isAllTurnsDone = true;
    // lastTurnTime was just renewed if a turn was made in this update, so with a positive interval
    // the last look gets its full time.
    if (now >= lastTurnTime + stateData->timeBetweenTurns && isAllTurnsDone) isAllTurnsTimeDone = true;
}

void LookForPlayerState::DoChecks() {
    isPlayerInMinAgroRange = entity->CheckPlayerInMinAgroRange();
    isPlayerInMaxAgroRange = entity->CheckPlayerInMaxAgroRange();
}

// --- player detected ---------------------------------------------------------------------

PlayerDetectedState::PlayerDetectedState(Entity* e, FiniteStateMachine* sm, std::string n, const D_PlayerDetected* d)
    : State(e, sm, std::move(n)), stateData(d) {}

void PlayerDetectedState::Enter() {
    State::Enter();
    // The flag lives on the entity, not in this state, so re-entering from an attack does not
    // repeat the sound.
    if (!entity->detectedCheckSound) {
        entity->PlayDetected();
        entity->detectedCheckSound = true;
    }
    performLongRangeAction = false;
    entity->SetVelocity(0);
}

void PlayerDetectedState::LogicUpdate() {
    // Once raised, the flag holds until the next Enter, so a transition that must also wait for
    // another condition can use it later.
    if (Now() >= StartTime + stateData->longRangeActionTime) performLongRangeAction = true;
}

void PlayerDetectedState::DoChecks() {
    isPlayerInMinAgroRange = entity->CheckPlayerInMinAgroRange();
    isPlayerInMaxAgroRange = entity->CheckPlayerInMaxAgroRange();
    isDetectingLedge = entity->CheckLedge();
    isDetectingWall = entity->CheckWall();
    performCloseRangeAction = entity->CheckPlayerInCloseRangeAction();
}

// --- charge ------------------------------------------------------------------------------

ChargeState::ChargeState(Entity* e, FiniteStateMachine* sm, std::string n, const D_ChargeState* d)
    : State(e, sm, std::move(n)), stateData(d) {}

void ChargeState::Enter() {
    State::Enter();
    isChargeTimeOver = false;
    // The speed is set only on entry; LogicUpdate just times the charge, and stopping is left to
    // the Enter of the state that follows.
    entity->SetVelocity(stateData->chargeSpeed);
}

void ChargeState::LogicUpdate() {
    if (Now() >= StartTime + stateData->chargeTime) isChargeTimeOver = true;
}

void ChargeState::DoChecks() {
    isPlayerInMinAgroRange = entity->CheckPlayerInMinAgroRange();
    isDectectingLedge = entity->CheckLedge();
    isDetectingWall = entity->CheckWall();
    performCloseRangeAction = entity->CheckPlayerInCloseRangeAction();
}

// --- attacks -----------------------------------------------------------------------------

AttackState::AttackState(Entity* e, FiniteStateMachine* sm, std::string n, Ref<GameObject> at)
    : State(e, sm, std::move(n)), attackPosition(std::move(at)) {}

void AttackState::Enter() {
    State::Enter();
    // An enemy can own both a melee and a ranged attack but has one atsm link, so each attack
    // claims it on entry; otherwise animation events would go to the attack used before.
    if (entity->atsm) entity->atsm->attackState = this;
    // State objects are reused. A flag left over from the previous attack would make
    // AttackEndTransitions leave before this animation has played.
    isAnimationFinished = false;
    entity->SetVelocity(0);
}

void AttackState::DoChecks() {
    isPlayerInMinAgroRange = entity->CheckPlayerInMinAgroRange();
    performCloseRangeAction = entity->CheckPlayerInCloseRangeAction();
}

MeleeAttackState::MeleeAttackState(Entity* e, FiniteStateMachine* sm, std::string n, Ref<GameObject> at,
                                   const D_MeleeAttack* d)
    : AttackState(e, sm, std::move(n), std::move(at)), stateData(d) {}

void MeleeAttackState::Enter() {
    AttackState::Enter();
    attackDetails.damageAmountMin = stateData->attackDamageMin;
    attackDetails.damageAmountMax = stateData->attackDamageMax;
    // The position is taken when the attack starts, not when the blow lands, and goes unchanged to
    // whatever TriggerAttack hits.
    attackDetails.position = entity->alivePosition();
}

void MeleeAttackState::TriggerAttack() {
    // Without an attack point the circle is centred on the body.
    Vec2 centre = attackPosition ? attackPosition->position().xy() : entity->alivePosition();
    auto& physics = entity->gameObject().scene().physics();
    auto found = physics.OverlapCircleAll(centre, stateData->attackRadius, stateData->whatIsPlayer);
    // Handles, since a hit may remove what the circle found (a hero's death).
    std::vector<Ref<Collider2D>> hits(found.begin(), found.end());
    for (auto& c : hits) {
        // An earlier hit in this loop may have destroyed this collider, which empties its handle.
        if (!c) continue;
        SendHit(HitTarget(*c, Addressing::ColliderSelf), HitMessage::Damage, attackDetails);
        enemy_analytics::ReduceBlood("DmgEnemy");
        auto* stat = PlayerStat::MyInstance();
        // Read after the hit has been sent, so that a blow that empties the hero's health is also
        // reported as a fail.
        if (stat && stat->health && stat->health->currentValue <= 0) enemy_analytics::Fail("DmgEnemy");
    }
}

RangeAttackState::RangeAttackState(Entity* e, FiniteStateMachine* sm, std::string n, Ref<GameObject> at,
                                   const D_RangeAttackState* d)
    : AttackState(e, sm, std::move(n), std::move(at)), stateData(d) {}

void RangeAttackState::TriggerAttack() {
    // A kind with no projectile template still goes through the attack state but fires nothing.
    if (stateData->projectile.empty()) return;
    // The shot leaves from the attack point if there is one, else from the living body, else from
    // the enemy's own object, and takes over that object's position, angle and turn.
    GameObject* muzzle = attackPosition ? attackPosition.get() : entity->alive.get();
    if (!muzzle) muzzle = &entity->gameObject();
    GameObject& shot =
        entity->gameObject().scene().Instantiate(stateData->projectile, muzzle->position(), muzzle->worldAngle(), muzzle->turned());
    projectile = &shot;
    projectileScript = shot.GetComponent<Projectile>();
    // Before the shot's own Start, which launches it with these.
    if (projectileScript)
        projectileScript->FireProjectil(stateData->projectileSpeed, stateData->projectileTravelDistance,
                                        stateData->projectileDamageMin, stateData->projectileDamageMax);
}

// --- dead --------------------------------------------------------------------------------

DeadState::DeadState(Entity* e, FiniteStateMachine* sm, std::string n, const D_DeadState* d)
    : State(e, sm, std::move(n)), stateData(d) {}

void DeadState::Enter() {
    State::Enter();
    Scene& scene = entity->gameObject().scene();
    // Read before "Alive" is hidden below, so both effects appear where the body was.
    Vec3 at{entity->alivePosition(), 0};
    if (!stateData->deathBloodParticle.empty()) scene.Instantiate(stateData->deathBloodParticle, at);
    if (!stateData->deathChunkParticle.empty()) scene.Instantiate(stateData->deathChunkParticle, at);
    // Only the child is switched off; the enemy's root object stays active.
    if (GameObject* a = entity->gameObject().Find("Alive")) a->SetActive(false);
}

// --- shared transitions ------------------------------------------------------------------

void PatrolTransitions(Entity& e, MoveState& move, IdleState& idle, State& detected) {
    // The order of the tests is the priority, and at most one change is made per call: the hero
    // first, then a missing floor, then a wall. At a ledge that also has a wall the enemy
    // therefore idles and turns once, on leaving idle.
    auto& sm = e.stateMachine;
    if (move.isPlayerMinAgroRange) {
        sm.ChangeState(&detected);
    } else if (!move.isDetectingLedge) {
        idle.SetFlipAfterIdle(true);
        sm.ChangeState(&idle);
    } else if (move.isDetectingWall) {
        // MoveState sets its speed only in Enter, so after the turn the same state is entered
        // again to set off the other way.
        e.Flip();
        sm.ChangeState(&move);
    }
}

void IdleTransitions(Entity& e, IdleState& idle, MoveState& move, State& detected) {
    // Seeing the hero wins over the timer, so an idle enemy reacts before its pause is over.
    if (idle.isPlayerInMinAgroRange) e.stateMachine.ChangeState(&detected);
    else if (idle.isIdleTimeOver) e.stateMachine.ChangeState(&move);
}

// Nothing happens until the animation has finished, so a hero who steps out of range does not cut
// the attack short. Only then does his being in the near range choose between detected and looking
// around.
void AttackEndTransitions(Entity& e, AttackState& attack, State& detected, State& lookAround) {
    if (attack.isAnimationFinished && attack.isPlayerInMinAgroRange) e.stateMachine.ChangeState(&detected);
    else if (attack.isAnimationFinished) e.stateMachine.ChangeState(&lookAround);
}

// --- dodge -------------------------------------------------------------------------------

DodageState::DodageState(Entity* e, FiniteStateMachine* sm, std::string n, const D_DodgeState* d)
    : State(e, sm, std::move(n)), stateData(d) {}

void DodageState::Enter() {
    State::Enter();
    isDodgeOver = false;
    // The negated facing sends the enemy backwards while it keeps facing the same way: with
    // facingDirection 1 the direction passed is -1.
    entity->SetVelocity(stateData->dodageSpeed, stateData->dodgeAngle, -entity->facingDirection);
}

void DodageState::LogicUpdate() {
    if (Now() >= StartTime + stateData->dodgeTime) isDodgeOver = true;
}

void DodageState::DoChecks() {
    performCloseRangeAction = entity->CheckPlayerInCloseRangeAction();
    isPlayerInMaxAgroRange = entity->CheckPlayerInMinAgroRange();
}

}  // namespace vb
