#pragma once
// The camera that follows the hero (found again after a respawn) and the parallax
// layers of the backdrop.
#include "platform/follow_camera.hpp"
#include "platform/object.hpp"

namespace vb {

class PlayerFallowCamera : public Behaviour {
public:
    VB_COMPONENT(PlayerFallowCamera)
    void Update() override;
    Ref<GameObject> player;
    Ref<GameObject> fallowTarget;
};

class Parallax : public Behaviour {
public:
    VB_COMPONENT(Parallax)
    void Inspect(Inspector&) override;
    void Start() override;
    void FixedUpdate() override;

    Ref<GameObject> cam;
    float parallacEffectX = 0.5f, parallacEffectY = 0.5f;
    float lenghtx = 0, lenghty = 0;
    float startpos = 0, startposy = 0;
};

}  // namespace vb
