/*
 * Turns a hit on a practice target into feedback and a swing. Damage rolls the hit, records the
 * result, fires sound, pop-up, effect and shake, then sets rock_ to a signed full swing. Update
 * shrinks rock_ frame by frame and turns it into the object's angle, with zero meaning at rest.
 */
#include "player/training_dummy.hpp"

#include <cmath>

#include "platform/audio.hpp"
#include "platform/loader.hpp"
#include "platform/runtime.hpp"
#include "player/feedback.hpp"
#include "player/player_controller.hpp"

namespace vb {

void TrainingDummy::Inspect(Inspector& in) {
    in.Field("hitSound", hitSound, RefKind::Sound);
    in.Field("critSound", critSound, RefKind::Sound);
    in.Field("hitEffect", hitEffect, RefKind::Template);
    in.Field("popupOffset", popupOffset);
    in.Field("shakeDuration", shakeDuration, 0.f);
    in.Field("shakeMagnitude", shakeMagnitude, 0.f);
}

void TrainingDummy::Damage(const AttackDetails& details) {
    DamageRoll roll = RollHeroDamage(details.damageAmountMin, details.damageAmountMax);
    ++hits;
    lastDamage = roll.damage;
    lastCritical = roll.critical;
    const std::string& sound = roll.critical ? critSound : hitSound;
    vb::PlaySound(sound);
    Vec3 at = gameObject().position() + Vec3{popupOffset, 0};
    if (roll.critical) DamagePopup::CreateCrit(at, static_cast<float>(roll.damage));
    else DamagePopup::Create(at, static_cast<float>(roll.damage));
    // Hit effects face the way the hero strikes.
    auto* hero = PlayerController::MyInstance();
    // Without a hero the blow counts as struck to the right.
    bool left = hero && hero->facingDirection != 1;
    if (!hitEffect.empty()) gameObject().scene().Instantiate(hitEffect, gameObject().position(), left ? 180.f : 0.f);
    if (auto* shake = CameraShake::MyInstance()) StartSequence(shake->Shake(shakeDuration, shakeMagnitude));
    rock_ = left ? -1.f : 1.f;
}

void TrainingDummy::Update() {
    if (rock_ == 0) return;
    // A damped rock away from the blow.
    rock_ *= std::exp(-6.f * Clock().deltaTime);
    // Decay alone would not settle promptly; this cut ends a full swing after about 0.77 seconds,
    // as exp(-6 * 0.77) is about 0.01.
    if (std::fabs(rock_) < 0.01f) rock_ = 0;
    // Also runs on the frame of the cut, which sets the angle to zero before the early return
    // takes over.
    gameObject().transform.localAngle = -rock_ * 14.f * std::cos(static_cast<float>(Clock().time) * 18.f);
}

}  // namespace vb
