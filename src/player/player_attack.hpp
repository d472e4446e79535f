#pragma once
// The hero's sword: a three-hit combo on the ground and a single jump attack in the
// air, timed by the attack animations' events, hitting everything in a circle in front
// of him; and the hero's own receiver of enemy hits.
#include <cmath>
#include <limits>
#include <string>

#include "platform/animator.hpp"
#include "platform/physics.hpp"
#include "player/hit_messages.hpp"

namespace vb {

class PlayerController;
class PlayerStat;

class PlayerAttack : public Behaviour, public HitReceiver {
public:
    VB_COMPONENT(PlayerAttack)
    static PlayerAttack* MyInstance();
    void Inspect(Inspector&) override;
    void Awake() override;
    void Update() override;
    void FixedUpdate() override;
    bool OnAnimationEvent(std::string_view fn) override;

    // An attack press (the attack button, the key "o").
    void ButtonClick();
    // Animation events.
    void CheckAttackHitBox();
    void FinishAttack();
    void swingAttackJump();
    // The hit message "Damage" sent to the hero.
    void Damage(const AttackDetails& details) override;
    // Taking the press over, run by the physics step.
    void CheckCombatInput();

    // Tuning values.
    bool combatEnabled = true;
    float inputTimer = 0.2f;
    float attackRadius = 0.8f;
    float cooldown = 0.5f;
    float resetTime = 0.6f;
    Ref<GameObject> attackHitBoxPos;
    LayerMask whatIsDamageable = 0;
    std::string swng1, swng2, swng3;  // sounds

    // State.
    AttackDetails attackDetails;
    Animator* anim = nullptr;
    PlayerController* player = nullptr;
    PlayerStat* playerStat = nullptr;
    int isComboAttack = 0;
    bool gotInput = false;
    bool isAttacking = false;
    bool isFirstAttack = false, isSecondAttack = false, isThirdAttack = false;
    bool attack = false;
    float cooldownTimeWeapon = 0;
    float resetTimeWeapon = 0;
    double lastInputTime = -std::numeric_limits<double>::infinity();

    // Counted for tests and the trace: swings started and messages sent.
    int swings = 0, hitsSent = 0;

private:
    void ChceckAttacks();
    void Play(const std::string& clip);
};

// Ends the jump attack's animator flag when the hero lands in one of the named states.
class EndJumpAnimIsAttacking : public Behaviour {
public:
    VB_COMPONENT(EndJumpAnimIsAttacking)
    void Inspect(Inspector&) override;
    void OnStateEnter(Animator& animator, const AnimState& state) override;
    // Comma-separated animator states that count as landed.
    std::string states = "idle,walk";
};

}  // namespace vb
