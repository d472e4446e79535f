#pragma once
// A follow camera: eases towards its target after the frame's other work, looks a
// little ahead in the direction of travel, and stays within the map's bounds.
#include "platform/object.hpp"

namespace vb {

class FollowCamera : public Behaviour {
public:
    VB_COMPONENT(FollowCamera)
    void Inspect(Inspector&) override;
    void Start() override;
    void LateUpdate() override;

    Ref<GameObject> target;
    Vec2 offset{0, 1.5f};
    float smoothing = 6.f;   // per second; higher follows tighter
    float lookAhead = 1.5f;  // metres ahead of a target facing right or left
    bool clampToMap = true;
    Vec2 mapMin, mapMax;     // filled from the scene's ground when clamping
    void SetTarget(GameObject* t, bool snap = true);

private:
    float ahead_ = 0;
    void Clamp(Vec2& p) const;
};

}  // namespace vb
