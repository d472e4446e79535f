/*
 * Runs two families of shooters and the debris one of them leaves. Patrolling shooters move,
 * detect the hero and choose between melee, shot and charge through a transition table, much as
 * the melee kinds do. Stationary shooters alternate between idling and shooting without looking
 * for him. In both, Awake copies the tuning, Start builds the states, and hits pass through Entity
 * before a death is handled here. A stationary kind with breaksApart swaps its living body for two
 * pieces instead of entering a dead state.
 */
#include "enemies/ranged_roster.hpp"

#include "platform/runtime.hpp"

namespace vb {

// --- patrolling shooters ------------------------------------------------------------------

void RangedEnemy::Inspect(Inspector& in) {
    Entity::Inspect(in);
    in.Object("meleeAttackPosition", meleeAttackPosition);
    in.Object("rangeAttackPosition", rangeAttackPosition);
}

// Copies each record out of the library so this enemy owns its values. entityData must be set
// before Entity::Start uses it.
void RangedEnemy::Awake() {
    auto t = TuningLibrary::Get().Ranged(tuning.empty() ? std::string(TypeName()) : tuning);
    entityRecord = t->entity;
    moveStateData = t->move;
    idleStateData = t->idle;
    playerDetectedStateData = t->playerDetected;
    meleeAttackStateData = t->meleeAttack;
    lookForPlayerStateData = t->lookForPlayer;
    deadStateData = t->dead;
    rangeAttackStateData = t->rangeAttack;
    chargeStateData = t->charge;
    entityData = &entityRecord;
}

void RangedEnemy::Start() {
    Entity::Start();
    // The old states die here, which leaves the raw pointers stale until BuildStates refills them
    // and Initialize enters the first state.
    states_.clear();
    BuildStates();
    stateMachine.Initialize(moveState);
    touchDmage = false;
}

void RangedEnemy::Update() {
    Entity::Update();
    // Runs after the base update, so a state change made by the current state this frame has
    // already happened when the touch is judged.
    ReactToTouch(touchDmage, playerDetectedState, lookForPlayerState);
}

void RangedEnemy::Damage(const AttackDetails& details) {
    if (dying()) return;
    Entity::Damage(details);
    if (isDead) {
        // None of the shooters silences its "detected" sound at death.
        stateMachine.ChangeState(deadState);
        // The kill is counted after the dead state is entered. Only the slime count is kept on the
        // enemy; other counters are raised without a copy here.
        int n = AddKill(info().counter);
        if (info().counter == KillCounter::Slimes) achiveKillSlime = n;
    }
    // Raised on a killing hit too; ReactToTouch then drops it for a dying enemy.
    touchDmage = true;
}

void RangedEnemy::DamageTrap(const AttackDetails& details) {
    if (dying()) return;
    Entity::DamageTrap(details);
    // A trap death enters the dead state but adds no kill, and a trap hit that is survived does
    // not raise touchDmage.
    if (isDeadOnTrap) stateMachine.ChangeState(deadState);
}

RangedStateId RangedEnemy::currentStateId() const {
    State* s = stateMachine.currentState;
    if (s == idleState) return RangedStateId::Idle;
    if (s == playerDetectedState) return RangedStateId::PlayerDetected;
    if (s == meleeAttackState) return RangedStateId::MeleeAttack;
    if (s == lookForPlayerState) return RangedStateId::LookForPlayer;
    if (s == deadState) return RangedStateId::Dead;
    if (s == rangeAttackState) return RangedStateId::RangeAttack;
    if (s == chargeStat) return RangedStateId::Charge;
    return RangedStateId::Move;
}

// Called with the state being updated. The first matching test in a case wins, so reordering tests
// changes behaviour.
void RangedEnemy::Transition(RangedStateId from) {
    auto& sm = stateMachine;
    switch (from) {
        case RangedStateId::Move:
            PatrolTransitions(*this, *moveState, *idleState, *playerDetectedState);
            break;
        case RangedStateId::Idle:
            IdleTransitions(*this, *idleState, *moveState, *playerDetectedState);
            break;
        case RangedStateId::LookForPlayer: {
            // Distance decides the answer: a hero within the near range is detected, one only
            // within the far range is charged. Giving up comes last, so a hero seen as the turns
            // run out is still pursued.
            auto& s = *lookForPlayerState;
            if (s.isPlayerInMinAgroRange) sm.ChangeState(playerDetectedState);
            else if (s.isPlayerInMaxAgroRange) sm.ChangeState(chargeStat);
            else if (s.isAllTurnsTimeDone) sm.ChangeState(moveState);
            break;
        }
        case RangedStateId::PlayerDetected: {
            auto& s = *playerDetectedState;
            // A body on its way up (the hop of a knockback) holds its fire.
            bool rising = rb && rb->velocity().y > 0;
            // Rising blocks only the shot, not the melee attack. An enemy moving up at 2 with the
            // hero in far range matches no test and stays in this state until it stops rising.
            if (s.performCloseRangeAction) sm.ChangeState(meleeAttackState);
            else if (s.performLongRangeAction && !rising) sm.ChangeState(rangeAttackState);
            else if (!s.isPlayerInMaxAgroRange) sm.ChangeState(lookForPlayerState);
            break;
        }
        case RangedStateId::Charge: {
            auto& s = *chargeStat;
            // Unlike the melee kinds, a shooter leaves its charge as soon as the hero is in near
            // range, without waiting for the charge time to end.
            if (s.performCloseRangeAction) sm.ChangeState(meleeAttackState);
            else if (!s.isDectectingLedge || s.isDetectingWall) sm.ChangeState(lookForPlayerState);
            else if (s.isPlayerInMinAgroRange) sm.ChangeState(playerDetectedState);
            else if (s.isChargeTimeOver) sm.ChangeState(lookForPlayerState);
            break;
        }
        case RangedStateId::MeleeAttack:
            AttackEndTransitions(*this, *meleeAttackState, *playerDetectedState, *lookForPlayerState);
            break;
        case RangedStateId::RangeAttack:
            AttackEndTransitions(*this, *rangeAttackState, *playerDetectedState, *lookForPlayerState);
            break;
        case RangedStateId::Dead:
            break;
    }
}

// --- stationary shooters ------------------------------------------------------------------

void StationaryShooter::Inspect(Inspector& in) {
    Entity::Inspect(in);
    in.Object("rangeAttackPosition", rangeAttackPosition);
    // The remaining fields describe the thrown piece, so kinds that stay whole do not expose them.
    if (!info().breaksApart) return;
    in.Field("knockBackDeathSpeedX", knockBackDeathSpeedX);
    in.Field("knockBackDeathSpeedY", knockBackDeathSpeedY);
    in.Field("deathTorque", deathTorque);
    in.Field("speed", speed);
}

void StationaryShooter::Awake() {
    // The second argument is true for the kinds that stay whole, which are the ones that enter
    // deadState.
    auto t = TuningLibrary::Get().StandAim(tuning.empty() ? std::string(TypeName()) : tuning, !info().breaksApart);
    entityRecord = t->entity;
    idleStateData = t->idle;
    rangeAttackStateData = t->rangeAttack;
    deadStateData = t->dead;
    entityData = &entityRecord;
}

void StationaryShooter::Start() {
    Entity::Start();
    states_.clear();
    BuildStates();
    stateMachine.Initialize(idleState);
    if (!info().breaksApart) return;
    // Mind the shifted names: broken1 is the child "Broken", and broken2 is the child "Broken1".
    aimAlive = gameObject().Find("Alive");
    broken1 = gameObject().Find("Broken");
    broken2 = gameObject().Find("Broken1");
    rbBroken1 = broken1 ? broken1->GetComponent<Rigidbody2D>() : nullptr;
    rbBroken2 = broken2 ? broken2->GetComponent<Rigidbody2D>() : nullptr;
    if (aimAlive) aimAlive->SetActive(true);
    // Both pieces stay hidden until BreakApart shows them.
    if (broken1) broken1->SetActive(false);
    if (broken2) broken2->SetActive(false);
}

StandStateId StationaryShooter::currentStateId() const {
    State* s = stateMachine.currentState;
    if (s == rangeAttackState) return StandStateId::RangeAttack;
    // The null test keeps a kind without a dead state from reading as Dead when there is no
    // current state.
    if (deadState && s == deadState) return StandStateId::Dead;
    return StandStateId::Idle;
}

// Dead matches neither test, so it is final. Waiting for isAnimationFinished lets the attack
// animation play out before the next idle period starts.
void StationaryShooter::Transition(StandStateId from) {
    // The hero plays no part: one shot per idle period, facing the placed way.
    if (from == StandStateId::Idle && idleState->isIdleTimeOver) stateMachine.ChangeState(rangeAttackState);
    else if (from == StandStateId::RangeAttack && rangeAttackState->isAnimationFinished) stateMachine.ChangeState(idleState);
}

void StationaryShooter::Damage(const AttackDetails& details) {
    if (dying()) return;
    Entity::Damage(details);
    if (!isDead) return;
    if (info().breaksApart) {
        // The state machine is left in its last state here; hiding "Alive" is what takes the
        // shooter out of view.
        BreakApart();
    } else {
        stateMachine.ChangeState(deadState);
    }
    // Counted after the pieces show (the breaking kind) or the dead state is entered.
    achiveKillSlime = AddKill(KillCounter::Slimes);
}

// Same ending as a kill by the hero, but without the slime count.
void StationaryShooter::DamageTrap(const AttackDetails& details) {
    if (dying()) return;
    Entity::DamageTrap(details);
    if (!isDeadOnTrap) return;
    if (info().breaksApart) BreakApart();
    else stateMachine.ChangeState(deadState);
}

void StationaryShooter::BreakApart() {
    Scene& scene = gameObject().scene();
    // Removal is timed for 5 seconds from now, and only for the thrown piece; broken2 gets no
    // timer here.
    if (broken1) scene.Destroy(broken1.get(), 5.f);
    // The body may stand away from the root, so its own position is preferred and the root's is
    // the fallback.
    Vec2 at = aimAlive ? aimAlive->position().xy() : gameObject().position().xy();
    if (aimAlive) aimAlive->SetActive(false);
    if (broken1) broken1->SetActive(true);
    if (broken2) broken2->SetActive(true);
    // The piece that flies leaves from where the shooter stood, thrown the way the hero
    // faced and spun against it; the other stays where it lies.
    int facing = HeroFacing();
    if (broken1) broken1->SetPosition(at);
    if (rbBroken1) {
        rbBroken1->SetPosition(at);
        // Only x follows the facing. With speeds 5 and 8 and a hero facing left (-1), the piece
        // leaves at (-5, 8).
        rbBroken1->SetVelocity({knockBackDeathSpeedX * static_cast<float>(facing), knockBackDeathSpeedY});
        // The spin scales with `speed` and takes the opposite sign: speed 2, torque 10 and facing
        // 1 give an impulse of -20.
        rbBroken1->AddTorqueImpulse(speed * (deathTorque * static_cast<float>(-facing)));
    }
}

// --- broken pieces ------------------------------------------------------------------------

void BrokenCheckGround::Inspect(Inspector& in) {
    in.Mask("whatIsGround", whatIsGround);
    in.Object("groundCheck", groundCheck);
    in.Field("groundCheckRadius", groundCheckRadius, 0.f);
}

void BrokenCheckGround::Start() { rb = gameObject().GetComponent<Rigidbody2D>(); }

// Probes every frame, so isGrounded drops back to false if the piece leaves the ground. Without a
// groundCheck the object's own position is used.
void BrokenCheckGround::Update() {
    Vec2 at = (groundCheck ? groundCheck.get() : &gameObject())->position().xy();
    isGrounded = gameObject().scene().physics().OverlapCircle(at, groundCheckRadius, whatIsGround) != nullptr;
    // Sets the piece level on each grounded frame, which overrides any spin left from the throw.
    if (isGrounded && rb) rb->SetAngle(0);
}

// --- roster -------------------------------------------------------------------------------

const std::vector<const char*>& RangedKindNames() {
    static const std::vector<const char*> names = {Enemy_Aim::kTypeName,      Imp::kTypeName,
                                                   Shade::kTypeName,          Skeleton_Aim::kTypeName,
                                                   Enemy_StandAim::kTypeName, Enemy_StandAimNoBroken::kTypeName};
    return names;
}

// BrokenCheckGround is registered here as well, though it is no kind and so does not appear in
// RangedKindNames.
void RegisterRangedKinds(ComponentRegistry& r) {
    r.Add<Enemy_Aim>();
    r.Add<Imp>();
    r.Add<Shade>();
    r.Add<Skeleton_Aim>();
    r.Add<Enemy_StandAim>();
    r.Add<Enemy_StandAimNoBroken>();
    r.Add<BrokenCheckGround>();
}

}  // namespace vb
