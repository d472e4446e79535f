/*
 * Drives a melee enemy from loading its values to its death. Awake copies the tuning records,
 * Start builds the states on top of them, and after that Transition picks the next state from the
 * flags the current state has gathered. Hits go through Entity first, which settles the health,
 * and the code here adds what a death brings: counter, boss report, remains and the dead state. A
 * hit also raises touchDmage, which the per-frame update hands to ReactToTouch.
 */
#include "enemies/melee_roster.hpp"

#include "platform/runtime.hpp"
#include "player/player_controller.hpp"

namespace vb {

void MeleeEnemy::Inspect(Inspector& in) {
    Entity::Inspect(in);
    in.Object("meleeAttackPosition", meleeAttackPosition);
}

// An empty `tuning` falls back to the kind's type name. The records are copied into this object,
// and entityData has to point at the copy before Entity::Start runs.
void MeleeEnemy::Awake() {
    auto t = TuningLibrary::Get().Melee(tuning.empty() ? std::string(TypeName()) : tuning);
    entityRecord = t->entity;
    idleStateData = t->idle;
    moveStateData = t->move;
    playerDetectedData = t->playerDetected;
    chargeStateData = t->charge;
    lookForPlayerStateData = t->lookForPlayer;
    meleeAttacStatekData = t->meleeAttack;
    deadStateData = t->dead;
    entityData = &entityRecord;
}

void MeleeEnemy::Start() {
    Entity::Start();
    // Clearing destroys the states of any earlier start, so the raw state pointers, currentState
    // included, are stale until BuildStates and Initialize replace them.
    states_.clear();
    BuildStates();
    stateMachine.Initialize(moveState);
    touchDmage = false;
}

void MeleeEnemy::Update() {
    Entity::Update();
    TouchReaction();
}

void MeleeEnemy::TouchReaction() { ReactToTouch(touchDmage, playerDetectedState, lookForPlayerState); }

void MeleeEnemy::Damage(const AttackDetails& details) {
    if (dying()) return;
    Entity::Damage(details);
    // isDead can only have been set by the call above, because dying() returned early otherwise.
    // DeathWork therefore runs once per enemy.
    if (isDead) DeathWork();
    touchDmage = true;
}

void MeleeEnemy::DamageTrap(const AttackDetails& details) {
    if (dying()) return;
    Entity::DamageTrap(details);
    // A trap hit that leaves the enemy alive ends here: touchDmage stays as it was, so traps do
    // not make it turn or look around. Trap deaths also raise no kill counter.
    if (!isDeadOnTrap) return;
    // A guard of the act 3 boss counts however it dies (a trap, the boss's own shield):
    // the shield falls at twelve, so a guard lost to anything but the hero must not leave
    // the fight unwinnable.
    ReportToBoss();
    stateMachine.ChangeState(deadState);
}

void MeleeEnemy::DeathWork() {
    const MeleeKindInfo& k = info();
    auto count = [&] {
        int n = AddKill(k.counter);
        if (k.counter == KillCounter::Slimes) achiveKillSlime = n;
        else if (k.counter == KillCounter::Frogs) achiveKillFrog = n;
    };
    // SlimeRed is the one kind with this flag. It counts the kill before the state change, while
    // the other kinds count after it.
    if (k.leavesRemains) {
        count();
        isDeath = true;
        StopDetected();
        if (GameObject* remains = gameObject().Find("Death")) remains->SetActive(true);
        stateMachine.ChangeState(deadState);
        return;
    }
    ReportToBoss();
    if (k.stopsDetected) StopDetected();
    stateMachine.ChangeState(deadState);
    count();
}

void MeleeEnemy::ReportToBoss() {
    if (!info().reportsToBoss) return;
    // With no tally in the active scene the death is simply not reported.
    if (auto* boss = ActiveScene().Instance<BlackSkeletonTally>()) boss->BlackSkeletonKilled();
}

MeleeStateId MeleeEnemy::currentStateId() const {
    State* s = stateMachine.currentState;
    if (s == idleState) return MeleeStateId::Idle;
    if (s == playerDetectedState) return MeleeStateId::PlayerDetected;
    if (s == chargeStat) return MeleeStateId::Charge;
    if (s == lookForPlayerState) return MeleeStateId::LookForPlayer;
    if (s == meleeAttackState) return MeleeStateId::MeleeAttack;
    if (s == deadState) return MeleeStateId::Dead;
    return MeleeStateId::Move;
}

// Each case is an if/else chain, so the order of its tests is the priority and at most one change
// happens per call.
void MeleeEnemy::Transition(MeleeStateId from) {
    auto& sm = stateMachine;
    switch (from) {
        case MeleeStateId::Move:
            PatrolTransitions(*this, *moveState, *idleState, *playerDetectedState);
            break;
        case MeleeStateId::Idle:
            IdleTransitions(*this, *idleState, *moveState, *playerDetectedState);
            break;
        case MeleeStateId::PlayerDetected: {
            auto& s = *playerDetectedState;
            if (s.performCloseRangeAction) sm.ChangeState(meleeAttackState);
            else if (s.performLongRangeAction) sm.ChangeState(chargeStat);
            break;
        }
        case MeleeStateId::Charge: {
            auto& s = *chargeStat;
            // Attack range beats everything, then a missing ledge or a wall ends the charge even
            // with time left. Example: Snake at a wall looks around, Wasp goes back to moving. The
            // cast gives both arms of the conditional one pointer type.
            if (s.performCloseRangeAction) sm.ChangeState(meleeAttackState);
            else if (!s.isDectectingLedge || s.isDetectingWall)
                sm.ChangeState(info().chargeLooksAround ? static_cast<State*>(lookForPlayerState) : moveState);
            else if (s.isChargeTimeOver && s.isPlayerInMinAgroRange) sm.ChangeState(playerDetectedState);
            else if (s.isChargeTimeOver) sm.ChangeState(lookForPlayerState);
            break;
        }
        case MeleeStateId::LookForPlayer: {
            auto& s = *lookForPlayerState;
            if (s.isPlayerInMinAgroRange || s.isPlayerInMaxAgroRange) sm.ChangeState(playerDetectedState);
            else if (s.isAllTurnsTimeDone) sm.ChangeState(moveState);
            break;
        }
        case MeleeStateId::MeleeAttack:
            AttackEndTransitions(*this, *meleeAttackState, *playerDetectedState, *lookForPlayerState);
            break;
        case MeleeStateId::Dead:
            break;
    }
}

const std::vector<const char*>& MeleeKindNames() {
    static const std::vector<const char*> names = {
        Enemy1::kTypeName,    Frog1::kTypeName,  Mandrake::kTypeName,      SlimeRed::kTypeName, Snake::kTypeName,
        Wasp::kTypeName,      Ghoul::kTypeName,  Ghoul2::kTypeName,        Goblin::kTypeName,   Oculothorax::kTypeName,
        Rat::kTypeName,       SkeletonBlack::kTypeName, Reaper::kTypeName, Skeleton::kTypeName, SkeletonArmor::kTypeName};
    return names;
}

// A new kind needs an entry here and in MeleeKindNames; neither list is built from the other.
void RegisterMeleeKinds(ComponentRegistry& r) {
    r.Add<Enemy1>();
    r.Add<Frog1>();
    r.Add<Mandrake>();
    r.Add<SlimeRed>();
    r.Add<Snake>();
    r.Add<Wasp>();
    r.Add<Ghoul>();
    r.Add<Ghoul2>();
    r.Add<Goblin>();
    r.Add<Oculothorax>();
    r.Add<Rat>();
    r.Add<SkeletonBlack>();
    r.Add<Reaper>();
    r.Add<Skeleton>();
    r.Add<SkeletonArmor>();
}

}  // namespace vb
