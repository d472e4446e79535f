#pragma once
// The six kinds that shoot.
//
// Four patrol like the melee kinds and add a shot to the player-detected state: once its
// long-range time has passed, and only while the body is not rising, the enemy shoots;
// it strikes in melee when the hero is within reach, gives up to look around when he
// leaves the far ray, and charges only from looking around when the far ray sees him.
// What differs between the four is the small RangedKindInfo table (and each kind's
// template, tuning file, animator and art).
//
// Two stand where they are placed and fire once per idle period, facing their placed
// direction, whatever the hero does: Enemy_StandAim breaks into two pieces when it dies
// (it has no dead state: with "Alive" hidden it fires no more), Enemy_StandAimNoBroken
// has a dead state. StandAimInfo tells them apart.
//
// The kinds' states are the generic ones with the kind's transitions added (E2_MoveState
// for Enemy_Aim, Imp_RangeAttackState, E3_IdleState, E4_DeadSatet, ...).
#include <memory>
#include <vector>

#include "enemies/states.hpp"

namespace vb {

enum class RangedStateId { Move, Idle, PlayerDetected, MeleeAttack, LookForPlayer, Dead, RangeAttack, Charge };

struct RangedKindInfo {
    const char* name;
    const char* prefix;
    KillCounter counter;  // raised by a kill by the hero
};

class RangedEnemy : public Entity {
public:
    void Inspect(Inspector& in) override;
    // Reads the kind's tuning file into this enemy's records.
    void Awake() override;
    void Start() override;
    void Update() override;
    void Damage(const AttackDetails& details) override;
    void DamageTrap(const AttackDetails& details) override;

    virtual const RangedKindInfo& info() const = 0;
    // The one transition table, run from the current state's LogicUpdate.
    void Transition(RangedStateId from);
    RangedStateId currentStateId() const;

    MoveState* moveState = nullptr;
    IdleState* idleState = nullptr;
    PlayerDetectedState* playerDetectedState = nullptr;
    MeleeAttackState* meleeAttackState = nullptr;
    LookForPlayerState* lookForPlayerState = nullptr;
    DeadState* deadState = nullptr;
    RangeAttackState* rangeAttackState = nullptr;
    ChargeState* chargeStat = nullptr;

    D_Entity entityRecord;
    D_MoveState moveStateData;
    D_IdleState idleStateData;
    D_PlayerDetected playerDetectedStateData;
    D_MeleeAttack meleeAttackStateData;
    D_LookForPlayer lookForPlayerStateData;
    D_DeadState deadStateData;
    D_RangeAttackState rangeAttackStateData;
    D_ChargeState chargeStateData;

    Ref<GameObject> meleeAttackPosition, rangeAttackPosition;
    bool touchDmage = false;
    int achiveKillSlime = 0;

protected:
    virtual void BuildStates() = 0;
};

template <const RangedKindInfo& Info>
class RangedKind : public RangedEnemy {
public:
    const char* TypeName() const override { return Info.name; }
    const RangedKindInfo& info() const override { return Info; }

    using MoveStateT = KindState<MoveState, RangedStateId::Move, RangedKind>;
    using IdleStateT = KindState<IdleState, RangedStateId::Idle, RangedKind>;
    using PlayerDetectedStateT = KindState<PlayerDetectedState, RangedStateId::PlayerDetected, RangedKind>;
    using MeleeAttackStateT = KindState<MeleeAttackState, RangedStateId::MeleeAttack, RangedKind>;
    using LookForPlayerStateT = KindState<LookForPlayerState, RangedStateId::LookForPlayer, RangedKind>;
    using DeadSatetT = KindState<DeadState, RangedStateId::Dead, RangedKind>;
    using RangeAttackStateT = KindState<RangeAttackState, RangedStateId::RangeAttack, RangedKind>;
    using ChargeStateT = KindState<ChargeState, RangedStateId::Charge, RangedKind>;

protected:
    void BuildStates() override {
        moveState = AddState<MoveStateT>(this, "move", &moveStateData);
        idleState = AddState<IdleStateT>(this, "idle", &idleStateData);
        playerDetectedState = AddState<PlayerDetectedStateT>(this, "playerDetected", &playerDetectedStateData);
        meleeAttackState = AddState<MeleeAttackStateT>(this, "meleeAttack", meleeAttackPosition, &meleeAttackStateData);
        lookForPlayerState = AddState<LookForPlayerStateT>(this, "lookForPlayer", &lookForPlayerStateData);
        deadState = AddState<DeadSatetT>(this, "dead", &deadStateData);
        rangeAttackState = AddState<RangeAttackStateT>(this, "rangeAttack", rangeAttackPosition, &rangeAttackStateData);
        chargeStat = AddState<ChargeStateT>(this, "charge", &chargeStateData);
    }

};

#define VB_RANGED_KIND(Kind, Prefix, ...)                                                \
    inline constexpr RangedKindInfo k##Kind##Info{#Kind, #Prefix, __VA_ARGS__};           \
    class Kind : public RangedKind<k##Kind##Info> {                                       \
    public:                                                                               \
        static constexpr const char* kTypeName = #Kind;                                   \
    };                                                                                    \
    using Prefix##MoveState = RangedKind<k##Kind##Info>::MoveStateT;                      \
    using Prefix##IdleState = RangedKind<k##Kind##Info>::IdleStateT;                      \
    using Prefix##PlayerDetectedState = RangedKind<k##Kind##Info>::PlayerDetectedStateT;  \
    using Prefix##MeleeAttackState = RangedKind<k##Kind##Info>::MeleeAttackStateT;        \
    using Prefix##LookForPlayerState = RangedKind<k##Kind##Info>::LookForPlayerStateT;    \
    using Prefix##DeadSatet = RangedKind<k##Kind##Info>::DeadSatetT;                      \
    using Prefix##RangeAttackState = RangedKind<k##Kind##Info>::RangeAttackStateT;        \
    using Prefix##ChargeStateData = RangedKind<k##Kind##Info>::ChargeStateT;

//             kind          prefix         counter
VB_RANGED_KIND(Enemy_Aim,    E2_,           KillCounter::Slimes)
VB_RANGED_KIND(Imp,          Imp_,          KillCounter::None)
VB_RANGED_KIND(Shade,        Shade_,        KillCounter::None)
VB_RANGED_KIND(Skeleton_Aim, Skeleton_Aim_, KillCounter::None)

#undef VB_RANGED_KIND

// --- stationary shooters ----------------------------------------------------------------

enum class StandStateId { Idle, RangeAttack, Dead };

struct StandAimInfo {
    const char* name;
    const char* prefix;
    // Breaks into its pieces "Broken" and "Broken1" at death (else it has a dead state).
    bool breaksApart;
    // Where its "detected" sound goes off: at the attack animation's SoundAttack event,
    // or right after the shot leaves.
    bool soundAtEvent;
};

class StationaryShooter : public Entity {
public:
    void Inspect(Inspector& in) override;
    void Awake() override;
    void Start() override;
    void Damage(const AttackDetails& details) override;
    void DamageTrap(const AttackDetails& details) override;

    virtual const StandAimInfo& info() const = 0;
    void Transition(StandStateId from);
    StandStateId currentStateId() const;

    IdleState* idleState = nullptr;
    RangeAttackState* rangeAttackState = nullptr;
    DeadState* deadState = nullptr;  // Enemy_StandAimNoBroken only

    D_Entity entityRecord;
    D_IdleState idleStateData;
    D_RangeAttackState rangeAttackStateData;
    D_DeadState deadStateData;
    Ref<GameObject> rangeAttackPosition;
    int achiveKillSlime = 0;

    // The breaking kind: the launch of the piece "Broken" at death.
    float knockBackDeathSpeedX = 4, knockBackDeathSpeedY = 6;
    float deathTorque = 2, speed = 1;
    Ref<GameObject> aimAlive, broken1, broken2;
    Rigidbody2D* rbBroken1 = nullptr;
    Rigidbody2D* rbBroken2 = nullptr;

protected:
    virtual void BuildStates() = 0;

private:
    void BreakApart();
};

// The shot of a stationary kind, with its "detected" sound where the kind has it.
template <const StandAimInfo& Info, class Kind>
class StandRangeAttackState : public KindState<RangeAttackState, StandStateId::RangeAttack, Kind> {
public:
    using KindState<RangeAttackState, StandStateId::RangeAttack, Kind>::KindState;
    void SoundAttack() override {
        RangeAttackState::SoundAttack();
        if (Info.soundAtEvent) this->entity->PlayDetected();
    }
    void TriggerAttack() override {
        RangeAttackState::TriggerAttack();
        if (!Info.soundAtEvent) this->entity->PlayDetected();
    }
};

template <const StandAimInfo& Info>
class StandAimKind : public StationaryShooter {
public:
    const char* TypeName() const override { return Info.name; }
    const StandAimInfo& info() const override { return Info; }

    using IdleStateT = KindState<IdleState, StandStateId::Idle, StandAimKind>;
    using RangeAttackStateT = StandRangeAttackState<Info, StandAimKind>;
    using DeadSatetT = KindState<DeadState, StandStateId::Dead, StandAimKind>;

protected:
    void BuildStates() override {
        idleState = AddState<IdleStateT>(this, "idle", &idleStateData);
        if (!Info.breaksApart) deadState = AddState<DeadSatetT>(this, "dead", &deadStateData);
        rangeAttackState = AddState<RangeAttackStateT>(this, "rangeAttack", rangeAttackPosition, &rangeAttackStateData);
    }

};

#define VB_STAND_KIND(Kind, Prefix, ...)                                         \
    inline constexpr StandAimInfo k##Kind##Info{#Kind, #Prefix, __VA_ARGS__};     \
    class Kind : public StandAimKind<k##Kind##Info> {                             \
    public:                                                                       \
        static constexpr const char* kTypeName = #Kind;                           \
    };                                                                            \
    using Prefix##IdleState = StandAimKind<k##Kind##Info>::IdleStateT;            \
    using Prefix##RangeAttackState = StandAimKind<k##Kind##Info>::RangeAttackStateT;

//            kind                    prefix  breaks apart  sound at the event
VB_STAND_KIND(Enemy_StandAim,         E3_,    true,         true)
VB_STAND_KIND(Enemy_StandAimNoBroken, E4_,    false,        false)

#undef VB_STAND_KIND

using E4_DeadSatet = Enemy_StandAimNoBroken::DeadSatetT;
// Kept with the kind's states, though the kind never creates it.
class E4_PlayerDetectedState : public PlayerDetectedState {
public:
    using PlayerDetectedState::PlayerDetectedState;
};

// On a broken piece: stands it upright again once it rests on the ground.
class BrokenCheckGround : public Behaviour {
public:
    VB_COMPONENT(BrokenCheckGround)
    void Inspect(Inspector& in) override;
    void Start() override;
    void Update() override;

    Rigidbody2D* rb = nullptr;
    LayerMask whatIsGround = 0;
    Ref<GameObject> groundCheck;
    float groundCheckRadius = 0.15f;
    bool isGrounded = false;
};

// The names of the six kinds: the four that patrol, then the two that stand.
const std::vector<const char*>& RangedKindNames();
void RegisterRangedKinds(ComponentRegistry& r);

}  // namespace vb
