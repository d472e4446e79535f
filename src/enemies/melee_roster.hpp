#pragma once
// The fifteen melee kinds. They share one design and one transition table; what differs
// between them is the small table of MeleeKindInfo below (and each kind's own template,
// tuning file, animator and art in data/ and enemy_art.cpp).
//
// A kind is MeleeKind<its info>; its seven states are the generic states with the
// kind's transitions added (E1_IdleState for Enemy1, Frog_MoveState for Frog1, ...).
#include <memory>
#include <vector>

#include "enemies/states.hpp"

namespace vb {

struct MeleeKindInfo {
    const char* name;
    const char* prefix;
    bool stopsDetected;     // the death silences the "detected" sound at once
    KillCounter counter;    // the achievement counter a kill by the hero raises
    bool chargeLooksAround; // a charge cut short by a ledge or wall looks around (else patrols)
    bool reportsToBoss;     // its death lowers the act 3 boss's count
    bool leavesRemains;     // shows the child "Death" when killed by the hero
};

// The act 3 boss counts the black skeletons still standing. Bosses build on enemies, so
// the boss implements this and the skeleton finds it in the scene, if there is one.
class BlackSkeletonTally : public Behaviour {
public:
    virtual void BlackSkeletonKilled() = 0;
};

enum class MeleeStateId { Move, Idle, PlayerDetected, Charge, LookForPlayer, MeleeAttack, Dead };

class MeleeEnemy : public Entity {
public:
    void Inspect(Inspector& in) override;
    // Reads the kind's tuning file into this enemy's records (so a bad file stops the
    // map's load, and tests may adjust one enemy before its first step).
    void Awake() override;
    void Start() override;
    void Update() override;
    void Damage(const AttackDetails& details) override;
    void DamageTrap(const AttackDetails& details) override;

    virtual const MeleeKindInfo& info() const = 0;
    // The one transition table, run from the current state's LogicUpdate.
    void Transition(MeleeStateId from);
    MeleeStateId currentStateId() const;

    IdleState* idleState = nullptr;
    MoveState* moveState = nullptr;
    PlayerDetectedState* playerDetectedState = nullptr;
    ChargeState* chargeStat = nullptr;
    LookForPlayerState* lookForPlayerState = nullptr;
    MeleeAttackState* meleeAttackState = nullptr;
    DeadState* deadState = nullptr;

    D_Entity entityRecord;
    D_IdleState idleStateData;
    D_MoveState moveStateData;
    D_PlayerDetected playerDetectedData;
    D_ChargeState chargeStateData;
    D_LookForPlayer lookForPlayerStateData;
    D_MeleeAttack meleeAttacStatekData;
    D_DeadState deadStateData;

    Ref<GameObject> meleeAttackPosition;
    bool touchDmage = false;
    int achiveKillSlime = 0, achiveKillFrog = 0;
    bool isDeath = false;

protected:
    virtual void BuildStates() = 0;

private:
    void DeathWork();
    void ReportToBoss();
    void TouchReaction();
};

template <class Base, MeleeStateId Id, class Kind>
using MeleeKindState = KindState<Base, Id, Kind>;

template <const MeleeKindInfo& Info>
class MeleeKind : public MeleeEnemy {
public:
    const char* TypeName() const override { return Info.name; }
    const MeleeKindInfo& info() const override { return Info; }

    using IdleStateT = MeleeKindState<IdleState, MeleeStateId::Idle, MeleeKind>;
    using MoveStateT = MeleeKindState<MoveState, MeleeStateId::Move, MeleeKind>;
    using PlayerDetectedStateT = MeleeKindState<PlayerDetectedState, MeleeStateId::PlayerDetected, MeleeKind>;
    using ChargeStateT = MeleeKindState<ChargeState, MeleeStateId::Charge, MeleeKind>;
    using LookForPlayerStateT = MeleeKindState<LookForPlayerState, MeleeStateId::LookForPlayer, MeleeKind>;
    using MeleeAttackStateT = MeleeKindState<MeleeAttackState, MeleeStateId::MeleeAttack, MeleeKind>;
    using DeadStateT = MeleeKindState<DeadState, MeleeStateId::Dead, MeleeKind>;

protected:
    void BuildStates() override {
        moveState = AddState<MoveStateT>(this, "move", &moveStateData);
        idleState = AddState<IdleStateT>(this, "idle", &idleStateData);
        playerDetectedState = AddState<PlayerDetectedStateT>(this, "playerDetected", &playerDetectedData);
        chargeStat = AddState<ChargeStateT>(this, "charge", &chargeStateData);
        lookForPlayerState = AddState<LookForPlayerStateT>(this, "lookForPlayer", &lookForPlayerStateData);
        meleeAttackState = AddState<MeleeAttackStateT>(this, "meleeAttack", meleeAttackPosition, &meleeAttacStatekData);
        deadState = AddState<DeadStateT>(this, "dead", &deadStateData);
    }

};

#define VB_MELEE_KIND(Kind, Prefix, ...)                                              \
    inline constexpr MeleeKindInfo k##Kind##Info{#Kind, #Prefix, __VA_ARGS__};         \
    class Kind : public MeleeKind<k##Kind##Info> {                                     \
    public:                                                                            \
        static constexpr const char* kTypeName = #Kind;                                \
    };                                                                                 \
    using Prefix##IdleState = MeleeKind<k##Kind##Info>::IdleStateT;                    \
    using Prefix##MoveState = MeleeKind<k##Kind##Info>::MoveStateT;                    \
    using Prefix##PlayerDetectedState = MeleeKind<k##Kind##Info>::PlayerDetectedStateT; \
    using Prefix##ChargeStateData = MeleeKind<k##Kind##Info>::ChargeStateT;            \
    using Prefix##LookForPlayerState = MeleeKind<k##Kind##Info>::LookForPlayerStateT;  \
    using Prefix##MeleeAttackState = MeleeKind<k##Kind##Info>::MeleeAttackStateT;      \
    using Prefix##DeadState = MeleeKind<k##Kind##Info>::DeadStateT;

//            kind           prefix          stops detected  counter               charge looks around  boss   remains
VB_MELEE_KIND(Enemy1,        E1_,            true,           KillCounter::Slimes,  false,               false, false)
VB_MELEE_KIND(Frog1,         Frog_,          false,          KillCounter::Frogs,   true,                false, false)
VB_MELEE_KIND(Mandrake,      Mandrake_,      true,           KillCounter::None,    false,               false, false)
VB_MELEE_KIND(SlimeRed,      SlimeRed_,      true,           KillCounter::Slimes,  false,               false, true)
VB_MELEE_KIND(Snake,         Snake_,         false,          KillCounter::None,    true,                false, false)
VB_MELEE_KIND(Wasp,          Wasp_,          true,           KillCounter::None,    false,               false, false)
VB_MELEE_KIND(Ghoul,         Ghoul_,         true,           KillCounter::None,    false,               false, false)
VB_MELEE_KIND(Ghoul2,        Ghoul2_,        true,           KillCounter::None,    false,               false, false)
VB_MELEE_KIND(Goblin,        Goblin_,        true,           KillCounter::None,    false,               false, false)
VB_MELEE_KIND(Oculothorax,   Oculothorax_,   true,           KillCounter::None,    false,               false, false)
VB_MELEE_KIND(Rat,           Rat_,           true,           KillCounter::None,    false,               false, false)
VB_MELEE_KIND(SkeletonBlack, SkeletonBlack_, true,           KillCounter::None,    false,               true,  false)
VB_MELEE_KIND(Reaper,        Reaper_,        true,           KillCounter::None,    false,               false, false)
VB_MELEE_KIND(Skeleton,      Skeleton_,      true,           KillCounter::None,    false,               false, false)
VB_MELEE_KIND(SkeletonArmor, SkeletonArmor_, true,           KillCounter::None,    false,               false, false)

#undef VB_MELEE_KIND

// The names of the fifteen kinds, in roster order.
const std::vector<const char*>& MeleeKindNames();
void RegisterMeleeKinds(ComponentRegistry& r);

}  // namespace vb
