#pragma once
// The generic enemy states. Each reads one tuning record, sets the enemy's velocity on
// entry, measures its own time and raises flags that the kinds read in their
// LogicUpdate to choose the next state; these states never change state themselves.
//
// Sensor flags are written only by DoChecks, which runs in every physics step while the
// state is current; Enter does not run it, so the first frame after an entry sees the
// flags of the state's last visit.
#include "enemies/entity.hpp"

namespace vb {

class IdleState : public State {
public:
    IdleState(Entity* e, FiniteStateMachine* sm, std::string animBoolName, const D_IdleState* stateData);
    void Enter() override;
    void Exit() override;
    void LogicUpdate() override;
    void DoChecks() override;
    // Once set it stays set: every later exit turns the enemy.
    void SetFlipAfterIdle(bool flip) { flipAfterIdle = flip; }
    void SetRandomIdleTime();

    const D_IdleState* stateData;
    bool flipAfterIdle = false, isIdleTimeOver = false, isPlayerInMinAgroRange = false;
    float idleTime = 0;
};

class MoveState : public State {
public:
    MoveState(Entity* e, FiniteStateMachine* sm, std::string animBoolName, const D_MoveState* stateData);
    void Enter() override;
    void DoChecks() override;

    const D_MoveState* stateData;
    bool isDetectingWall = false, isDetectingLedge = false, isPlayerMinAgroRange = false, isPlayerInMaxAgroRange = false;
};

class LookForPlayerState : public State {
public:
    LookForPlayerState(Entity* e, FiniteStateMachine* sm, std::string animBoolName, const D_LookForPlayer* stateData);
    void Enter() override;
    void LogicUpdate() override;
    void DoChecks() override;
    void SetTurnImmediately(bool flip) { turnImmediately = flip; }

    const D_LookForPlayer* stateData;
    bool turnImmediately = false, isPlayerInMinAgroRange = false, isPlayerInMaxAgroRange = false;
    bool isAllTurnsDone = false, isAllTurnsTimeDone = false;
    double lastTurnTime = 0;
    float amountOfTurnsDone = 0;
};

class PlayerDetectedState : public State {
public:
    PlayerDetectedState(Entity* e, FiniteStateMachine* sm, std::string animBoolName, const D_PlayerDetected* stateData);
    void Enter() override;
    void LogicUpdate() override;
    void DoChecks() override;

    const D_PlayerDetected* stateData;
    bool isPlayerInMinAgroRange = false, isPlayerInMaxAgroRange = false, performLongRangeAction = false,
         performCloseRangeAction = false, isDetectingLedge = false, isDetectingWall = false;
};

class ChargeState : public State {
public:
    ChargeState(Entity* e, FiniteStateMachine* sm, std::string animBoolName, const D_ChargeState* stateData);
    void Enter() override;
    void LogicUpdate() override;
    void DoChecks() override;

    const D_ChargeState* stateData;
    bool isPlayerInMinAgroRange = false, isDectectingLedge = false, isDetectingWall = false, isChargeTimeOver = false,
         performCloseRangeAction = false;
};

// The base of the melee and ranged attacks; its four operations are reached from the
// attack animation's events through the relay on "Alive".
class AttackState : public State {
public:
    AttackState(Entity* e, FiniteStateMachine* sm, std::string animBoolName, Ref<GameObject> attackPosition);
    void Enter() override;
    void DoChecks() override;
    virtual void TriggerAttack() {}
    virtual void SoundAttack() {}
    virtual void FinishAttack() { isAnimationFinished = true; }
    // Ends the attack at this event unless the hero is still within attack range.
    virtual void FinishAttackCheck() {
        if (!performCloseRangeAction) isAnimationFinished = true;
    }

    Ref<GameObject> attackPosition;
    bool isAnimationFinished = false, isPlayerInMinAgroRange = false, performCloseRangeAction = false;
};

class MeleeAttackState : public AttackState {
public:
    MeleeAttackState(Entity* e, FiniteStateMachine* sm, std::string animBoolName, Ref<GameObject> attackPosition,
                     const D_MeleeAttack* stateData);
    void Enter() override;
    // Hits whatever is in the circle at the moment of the event.
    void TriggerAttack() override;

    const D_MeleeAttack* stateData;
    AttackDetails attackDetails;
};

class DeadState : public State {
public:
    DeadState(Entity* e, FiniteStateMachine* sm, std::string animBoolName, const D_DeadState* stateData);
    void Enter() override;

    const D_DeadState* stateData;
};

class Projectile;

// The shot: at the attack animation's event a copy of the record's projectile leaves the
// attack point, turned as the point is.
class RangeAttackState : public AttackState {
public:
    RangeAttackState(Entity* e, FiniteStateMachine* sm, std::string animBoolName, Ref<GameObject> attackPosition,
                     const D_RangeAttackState* stateData);
    void TriggerAttack() override;

    const D_RangeAttackState* stateData;
    Ref<GameObject> projectile;  // the last shot
    Projectile* projectileScript = nullptr;
};

// No kind dodges; kept for kinds to come.
class DodageState : public State {
public:
    DodageState(Entity* e, FiniteStateMachine* sm, std::string animBoolName, const D_DodgeState* stateData);
    void Enter() override;
    void LogicUpdate() override;
    void DoChecks() override;

    const D_DodgeState* stateData;
    bool performCloseRangeAction = false, isPlayerInMaxAgroRange = false, isDodgeOver = false;
};

// Rows of the transition tables that every patrolling kind shares, melee and shooting
// alike. On patrol: the hero in the near ray first, then no ground ahead (wait, and turn
// when the wait ends), then a wall (turn and walk on). Waiting: the hero first, then the
// wait's end. At the end of a strike or a shot: the hero still near, else look around.
void PatrolTransitions(Entity& e, MoveState& move, IdleState& idle, State& detected);
void IdleTransitions(Entity& e, IdleState& idle, MoveState& move, State& detected);
void AttackEndTransitions(Entity& e, AttackState& attack, State& detected, State& lookAround);

// A kind's state: the generic behaviour, then the kind's transitions (the kind's
// Transition with this state's id). The transitions wait for the state's first sensor
// checks after entry: a frame without a physics step would otherwise read the flags of
// the state's last visit (a patrol re-entered after a ledge would see the ledge again
// and turn back before it looked).
template <class Base, auto Id, class Kind>
class KindState : public Base {
public:
    template <class... A>
    KindState(Kind* owner, A&&... args) : Base(owner, &owner->stateMachine, std::forward<A>(args)...), enemy(owner) {}
    void Enter() override {
        checked_ = false;
        Base::Enter();
    }
    void PhysicsUpdate() override {
        Base::PhysicsUpdate();
        checked_ = true;
    }
    void LogicUpdate() override {
        Base::LogicUpdate();
        if (checked_) enemy->Transition(Id);
    }
    Kind* enemy;

private:
    bool checked_ = false;
};

}  // namespace vb
