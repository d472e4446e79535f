/*
 * Runs the hero's sword: a three-swing combo on the ground, a single swing in the air, and the
 * hits they deal. On the ground ButtonClick records a press, and the next FixedUpdate starts the
 * swing with its sound and animator flags; in the air ButtonClick sets the swing going itself.
 * Animation events then call CheckAttackHitBox to deal the hits and FinishAttack to clear the
 * flags. The same component takes hits aimed at the hero and passes them to PlayerStat and
 * PlayerController.
 */
#include "player/player_attack.hpp"

#include <sstream>
#include <vector>

#include "platform/audio.hpp"
#include "platform/loader.hpp"
#include "platform/runtime.hpp"
#include "player/player_controller.hpp"
#include "player/player_stat.hpp"

namespace vb {

PlayerAttack* PlayerAttack::MyInstance() { return ActiveScene().Instance<PlayerAttack>(); }

void PlayerAttack::Inspect(Inspector& in) {
    in.Field("combatEnabled", combatEnabled);
    in.Field("inputTimer", inputTimer, 0.f);
    in.Field("attackRadius", attackRadius, 0.f);
    in.Field("cooldown", cooldown, 0.f);
    in.Field("resetTime", resetTime, 0.f);
    in.Object("attackHitBoxPos", attackHitBoxPos);
    in.Mask("whatIsDamageable", whatIsDamageable);
    in.Field("swng1", swng1, RefKind::Sound);
    in.Field("swng2", swng2, RefKind::Sound);
    in.Field("swng3", swng3, RefKind::Sound);
}

void PlayerAttack::Awake() {
    anim = gameObject().GetComponent<Animator>();
    player = gameObject().GetComponent<PlayerController>();
    playerStat = gameObject().GetComponent<PlayerStat>();
}

void PlayerAttack::Play(const std::string& clip) {
    vb::PlaySound(clip);
}

void PlayerAttack::ButtonClick() {
    // Comparing with exactly 0 works because FixedUpdate clamps the timer there instead of leaving
    // a negative remainder.
    if (cooldownTimeWeapon != 0) return;  // dropped, not queued
    bool grounded = player && player->isGrounded;
    if (grounded) {
        attack = true;
        // Lets ChceckAttacks accept this press even if the previous animation has not yet reached
        // FinishAttack.
        isAttacking = false;
        isComboAttack += 1;
        resetTimeWeapon = resetTime;
    } else {
        if (anim) {
            anim->SetBool("jumpattack", true);
            anim->SetBool("isAttacking", true);
        }
        // The air swing is already under way, so isAttacking and the cleared gotInput keep
        // ChceckAttacks from starting a ground swing on top of it.
        isAttacking = true;
        attack = true;
        gotInput = false;
        cooldownTimeWeapon = 0.3f;
    }
}

void PlayerAttack::Update() {
    anim = gameObject().GetComponent<Animator>();
    if (anim) anim->SetBool("canAttack", combatEnabled);
}

void PlayerAttack::CheckCombatInput() {
    if (combatEnabled && attack) {
        if (player && player->isGrounded) gotInput = true;
        lastInputTime = Clock().time;
        attack = false;
    }
    // The combo starts over once both timers have run out. ButtonClick sets resetTimeWeapon before
    // this runs, which keeps the new count alive until ChceckAttacks reads it; with a resetTime of
    // 0 the count would be wiped here and no ground swing would follow.
    if (resetTimeWeapon == 0 && cooldownTimeWeapon == 0) {
        isComboAttack = 0;
        isFirstAttack = false;
    }
}

void PlayerAttack::ChceckAttacks() {
    if (gotInput && !isAttacking) {
        gotInput = false;
        bool swung = false;
        // Presses in time count 1, 2, 3 and play swng1, swng2, swng3. The third sets the count
        // back to 0 and waits out the tunable cooldown in place of the fixed 0.3 s.
        if (isComboAttack == 1) {
            isFirstAttack = !isFirstAttack;
            Play(swng1);
            cooldownTimeWeapon = 0.3f;
            swung = true;
        } else {
            isFirstAttack = false;
        }
        if (isComboAttack == 2) {
            isSecondAttack = !isSecondAttack;
            Play(swng2);
            cooldownTimeWeapon = 0.3f;
            swung = true;
        } else {
            isSecondAttack = false;
        }
        if (isComboAttack > 2) {
            isThirdAttack = !isThirdAttack;
            Play(swng3);
            isComboAttack = 0;
            cooldownTimeWeapon = cooldown;
            swung = true;
        } else {
            isThirdAttack = false;
        }
        if (swung) ++swings;
        if (anim) {
            anim->SetBool("attack1", true);
            anim->SetBool("firstAttack", isFirstAttack);
            anim->SetBool("secondAttack", isSecondAttack);
            anim->SetBool("thirdAttack", isThirdAttack);
        }
    }
    // A press that waited too long for its swing is dropped.
    if (Clock().time >= lastInputTime + inputTimer) gotInput = false;
}

void PlayerAttack::FixedUpdate() {
    CheckCombatInput();
    ChceckAttacks();
    float dt = Clock().fixedDeltaTime;
    // The timers run down after the swing has started, so a new cooldown loses its first step at
    // once: 0.3 is 0.28 after a step of 0.02 s.
    if (cooldownTimeWeapon > 0) {
        cooldownTimeWeapon -= dt;
        if (cooldownTimeWeapon < 0) cooldownTimeWeapon = 0;
    }
    if (resetTimeWeapon > 0) {
        resetTimeWeapon -= dt;
        if (resetTimeWeapon < 0) resetTimeWeapon = 0;
    }
}

void PlayerAttack::CheckAttackHitBox() {
    GameObject& self = gameObject();
    Vec2 centre = attackHitBoxPos ? attackHitBoxPos->position().xy() : self.position().xy();
    auto found = self.scene().physics().OverlapCircleAll(centre, attackRadius, whatIsDamageable);
    // Without his vitals (a bare test hero) the sword deals nothing.
    attackDetails.damageAmountMin = playerStat ? playerStat->attackDmgMin : 0;
    attackDetails.damageAmountMax = playerStat ? playerStat->attackDmgMax : 0;
    attackDetails.position = self.position().xy();
    // Receivers may remove what they hold; handles keep the rest of the list safe.
    std::vector<Ref<Collider2D>> hits(found.begin(), found.end());
    for (auto& c : hits) {
        if (!c) continue;
        SendHit(HitTarget(*c, Addressing::ColliderParent), HitMessage::Damage, attackDetails);
        // Counts colliders struck, whether or not SendHit found a receiver.
        ++hitsSent;
    }
}

void PlayerAttack::FinishAttack() {
    // Cleared before the animator test, so a hero without an animator is not left attacking.
    isAttacking = false;
    if (!anim) return;
    anim->SetBool("isAttacking", false);
    anim->SetBool("attack1", false);
    anim->SetBool("jumpattack", false);
}

void PlayerAttack::swingAttackJump() { Play(swng1); }

void PlayerAttack::Damage(const AttackDetails& details) {
    // The hero's own vitals, not whichever hero the scene lookup holds: in the step of a
    // respawn there are two.
    if (!playerStat || playerStat->damagebreak || playerStat->dead) return;
    playerStat->DecreaseHealth(details.damageAmountMin, details.damageAmountMax);
    // DecreaseHealth may have killed him, so dead is read again and a dead hero gets no knockback.
    // An attacker at x = 3 and a hero at x = 5 give 1; an equal x gives -1.
    if (player && !playerStat->dead) player->Knockback(details.position.x < gameObject().position().x ? 1 : -1);
}

bool PlayerAttack::OnAnimationEvent(std::string_view fn) {
    // The comma runs the handler and then returns true to claim the event; an unknown name returns
    // false.
    if (fn == "CheckAttackHitBox") return CheckAttackHitBox(), true;
    if (fn == "FinishAttack") return FinishAttack(), true;
    if (fn == "swingAttackJump") return swingAttackJump(), true;
    return false;
}

void EndJumpAnimIsAttacking::Inspect(Inspector& in) { in.Field("states", states); }

void EndJumpAnimIsAttacking::OnStateEnter(Animator& animator, const AnimState& state) {
    // Names are split at commas without trimming, so a space after a comma becomes part of the
    // name and prevents a match.
    std::stringstream ss(states);
    std::string name;
    bool listed = false;
    while (std::getline(ss, name, ','))
        if (name == state.name) listed = true;
    if (!listed) return;
    auto* hero = gameObject().GetComponent<PlayerController>();
    // This clears only the animator's flag; PlayerAttack's own isAttacking is left as it is.
    if (hero && hero->isGrounded) animator.SetBool("isAttacking", false);
}

}  // namespace vb
