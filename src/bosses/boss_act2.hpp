#pragma once
// The act 2 boss: a horned warlord who leaps at the hero and charges along the ground,
// striking twice at the end of each attack and reeling dazed after every fourth. Below
// half health its landings shake the arena and bring the rocks down, its blows hit
// harder, and for one animation after the first hit of that stage it takes a fifth of
// the damage.
//
// Its body's animator (data/animators/boss2.json): "stageOne", "idle", "jump", "charge",
// "attack" (the two blows), "daze" and the stage change "stageTwo".
#include "bosses/boss_common.hpp"
#include "level/hazards.hpp"

namespace vb {

class BossAct2 : public Boss {
public:
    VB_COMPONENT(BossAct2)
    static BossAct2* MyInstance();
    void Inspect(Inspector&) override;
    void Start() override;
    void Update() override;
    bool OnBodyEvent(std::string_view fn) override;
    int act() const override { return 2; }
    int stage() const override { return stageTwo ? 2 : 1; }
    bool onFloor() const override { return isTouchingDownAnim; }

    void JumpAttack();
    void Attack();
    void AttackWhiteKnock();
    void AudioSnarl() { if (!isDead) PlayClip(snarl); }
    void Attack1Audio() { if (!isDead) PlayClip(attack1); }
    void Attack2Audio() { if (!isDead) PlayClip(attack2); }
    void DazeAudio() { if (!isDead) PlayClip(daze); }
    Sequence DecreaseDmgPlayer();

    // Tuning values.
    float jumpHeight = 14.f;
    int stageOneattackDamage = 12, stageTwoAttackDamage = 20;
    Vec3 attackOffset{1.6f, 0, 0};
    float attackRange = 1.6f;
    LayerMask attackMask = 0;
    std::string snarl = "boss2_roar", hitGround = "boss2_land", jump = "boss2_jump", attack1 = "boss2_blow1",
                attack2 = "boss2_blow2", daze = "boss2_daze";

    // State.
    bool trapActive = false;
    bool isGround = true;
    bool stageTwo = false;
    bool decDmgHero = false;
    bool endStageTwoAnim = false;
    bool isTouchingDownAnim = false;
    int landings = 0;
    int jumpImpulses = 0;
    int blowsLanded = 0;

protected:
    DamageRoll Roll(const AttackDetails& details) override;

private:
    void Blow(const char* reason, bool knock);
};

// The boss as its arena's rock fall sees it: a landing of the second stage is due a fall.
class BossAct2Trap : public BossAct2TrapHost {
public:
    VB_COMPONENT(BossAct2Trap)
    bool TouchingDown() const override;
    bool TrapActive() const override;
    void SetTrapActive(bool active) override;
};

class StageOneBossAct2 : public BossStateBehaviour {
public:
    VB_COMPONENT(StageOneBossAct2)

protected:
    void Enter(Animator& a) override { a.SetTrigger("idle"); }
};

// The idle and the attack choice: a whole number from 0 to 8 inclusive picks a charge
// (0 to 4) or a jump (5 to 8), and the two run counters keep either from repeating
// too long.
class IdleBossAct2 : public BossStateBehaviour {
public:
    VB_COMPONENT(IdleBossAct2)
    void Inspect(Inspector&) override;
    float timer = 0, minTime = 0.8f, maxTime = 1.6f;
    float stage = 0;
    int blockCharge = 0, blockjump = 0;
    int charges = 0, jumps = 0;  // what the idles ended in

protected:
    void Enter(Animator& a) override;
    void Tick(Animator& a) override;

private:
    bool chosen_ = false;
};

class ChargeBossAct2 : public BossStateBehaviour {
public:
    VB_COMPONENT(ChargeBossAct2)
    void Inspect(Inspector&) override;
    Vec2 target;
    float speed = 9.f;
    float attackRange = 2.2f;

protected:
    void Enter(Animator& a) override;
    void Tick(Animator& a) override;
    void Leave(Animator& a) override { a.ResetTrigger("attackCharge"); }
};

class AttackBossAct2 : public BossStateBehaviour {
public:
    VB_COMPONENT(AttackBossAct2)
    int blockDaze = 0;

protected:
    void Enter(Animator&) override { ++blockDaze; }
    void Tick(Animator& a) override { a.SetTrigger(blockDaze < 4 ? "idle" : "daze"); }
    void Leave(Animator&) override {
        if (blockDaze > 3) blockDaze = 0;
    }
};

}  // namespace vb
