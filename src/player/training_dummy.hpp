#pragma once
// A practice target: takes the hero's hits with the critical-hit roll every enemy uses,
// shows the damage pop-up, shakes the camera and rocks on its post. It never dies, so
// the practice ground can show every part of a hit without the enemies.
#include <string>

#include "platform/object.hpp"
#include "player/hit_messages.hpp"

namespace vb {

class TrainingDummy : public Behaviour, public HitReceiver {
public:
    VB_COMPONENT(TrainingDummy)
    void Inspect(Inspector&) override;
    void Update() override;
    void Damage(const AttackDetails& details) override;

    std::string hitSound = "hit", critSound = "crit";
    std::string hitEffect = "HitSpark";
    Vec2 popupOffset{0, 1.2f};
    float shakeDuration = 0.07f, shakeMagnitude = 0.02f;

    int hits = 0;
    int lastDamage = 0;
    bool lastCritical = false;

private:
    float rock_ = 0;
};

}  // namespace vb
