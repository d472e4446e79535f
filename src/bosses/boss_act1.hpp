#pragma once
// The act 1 boss: a heavy brute that jumps at the hero and rests in turn; at half health
// it is dazed, then takes to the air, hovering, bouncing off floor, ceiling and walls and
// diving at the hero.
//
// Its body's animator (data/animators/boss1.json) carries the states; the behaviours on
// the states call into the boss. Stage one: "jump" and "idle" alternate until health is
// at or below half; then "stageTwo" (the stage change), "daze", and stage two's "hover",
// "bounce" (the bouncing attack) and "dive" (the dash at the hero) with its "slam"; each
// attack is told by a moment held still before it ("bounceTell", "diveTell").
#include "bosses/boss_common.hpp"
#include "player/pickup_hooks.hpp"

namespace vb {

class BossAct1 : public Boss {
public:
    VB_COMPONENT(BossAct1)
    static BossAct1* MyInstance();
    void Inspect(Inspector&) override;
    void Start() override;
    void Update() override;
    bool OnBodyEvent(std::string_view fn) override;
    int act() const override { return 1; }
    int stage() const override;
    bool onFloor() const override { return isTouchingDown; }

    void Flip() override;
    void FlipStageTwo();
    void FlipTowardsPlayer();
    void randomStatePick();
    void ChangeDriection();
    void DisableFilp() { canFilp = false; }
    void EnableFlip() { canFilp = true; }
    void AudioSnarl();
    void AudioHitGorund();
    void ShakeVoice();
    // The three movements of stage two, run by their state behaviours each update.
    void IdelStatStageTwo();
    void AttackStageTwo();
    void AttackPlayer();

    // Tuning values.
    float idleMoveSpeed = 2.f;
    Vec2 idleMoveDirection{-1, 0.3f};
    float attackMoveSpeed = 7.f;
    Vec2 attackMoveDirection{-1, 1};
    float attackPlayerSpeed = 12.f;
    Ref<GameObject> groundCheckUp, groundCheckDown, groundCheckWall;
    Vec2 knockbackSpeed{9, 6};
    std::string snarl = "boss1_roar", hitWall = "boss1_slam", attackSound = "boss1_attack";
    Ref<GameObject> roar;  // the roar's push (PushVoice), shown while the boss roars
    float roarTime = 0.4f;

    // State.
    Vec2 playerPosition;
    bool hasPlayerPosition = false;
    bool isTouchingUp = false, isTouchingDown = false, isTouchingWall = false;
    bool goingUp = true;
    bool facingLeft = true;
    bool canFilp = true;
    int wallHits = 0;  // floor, ceiling and wall impacts sounded (for tests and the report)

private:
    bool wasTouchingUp_ = false, wasTouchingDown_ = false;
    // The side the boss is heading to: the wall test looks there, so a wall it has just
    // turned away from cannot turn it back into itself.
    float travelSide() const;
    bool FloorAndCeiling();
    Sequence Roar();
};

// The roar's push knows how hard the boss throws the hero (PlayerController::KnockbackBoss).
class BossAct1Push : public BossKnockbackSource {
public:
    VB_COMPONENT(BossAct1Push)
    Vec2 knockbackSpeed() const override;
};

// State behaviours of the act 1 boss's body.
class StageOneBehavior : public BossStateBehaviour {
public:
    VB_COMPONENT(StageOneBehavior)

protected:
    void Enter(Animator& a) override { a.SetTrigger("jump"); }
};

class StageTwoBehavior : public BossStateBehaviour {
public:
    VB_COMPONENT(StageTwoBehavior)

protected:
    void Enter(Animator& a) override { a.SetTrigger("daze"); }
};

class IdleBehavior : public BossStateBehaviour {
public:
    VB_COMPONENT(IdleBehavior)
    void Inspect(Inspector&) override;
    float timer = 0, minTime = 1, maxTime = 2;

protected:
    void Enter(Animator& a) override;
    void Tick(Animator& a) override;
};

// The jump: a crouch of `windUp` seconds, then the body rises and falls over `airTime`
// seconds (its height the arc's top), and while it is off the ground the boss travels
// toward where the hero stood when it left it.
class JumpBehavior : public BossStateBehaviour {
public:
    VB_COMPONENT(JumpBehavior)
    void Inspect(Inspector&) override;
    float timer = 0, minTime = 1.2f, maxTime = 1.6f;
    Vec2 target;
    float speed = 8.f;
    float jumpHeight = 4.f, airTime = 1.f, windUp = 0.35f;
    bool isTouchingDownAnim = false;
    float groundCheckRadius = 0.15f;
    LayerMask groundLayer = 0;
    int jumps = 0;

protected:
    void Enter(Animator& a) override;
    void Tick(Animator& a) override;
    void Leave(Animator& a) override;

private:
    float baseY_ = 0;
};

// A moment of stillness in the air before an attack (the dive's and the bounce's tell):
// the boss stops where it is.
class HoldStillStageTwo : public BossStateBehaviour {
public:
    VB_COMPONENT(HoldStillStageTwo)

protected:
    void Enter(Animator&) override { Hold(); }
    void Tick(Animator&) override { Hold(); }

private:
    void Hold() {
        if (auto* b = BossOf<BossAct1>(); b && b->rb) b->rb->SetVelocity({0, 0});
    }
};

class IdleBehaviorStageTwo : public BossStateBehaviour {
public:
    VB_COMPONENT(IdleBehaviorStageTwo)

protected:
    void Tick(Animator&) override {
        if (auto* b = BossOf<BossAct1>()) b->IdelStatStageTwo();
    }
};

class AttackBehaviorStageTwo : public BossStateBehaviour {
public:
    VB_COMPONENT(AttackBehaviorStageTwo)

protected:
    void Tick(Animator&) override {
        if (auto* b = BossOf<BossAct1>()) b->AttackStageTwo();
    }
};

class AttackPlayerBehaviorStageTwo : public BossStateBehaviour {
public:
    VB_COMPONENT(AttackPlayerBehaviorStageTwo)

protected:
    void Tick(Animator&) override {
        if (auto* b = BossOf<BossAct1>()) b->AttackPlayer();
    }
};

}  // namespace vb
