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

// Dresses a backdrop in its map's scenery: the map's "palette" property names the
// sprites of the layers ("backdrop_" + palette + "_sky", "_far", "_near"), so the one
// property sets the tiles' colours and the backdrop together. A map without it keeps
// the backdrop as its template draws it.
class Scenery : public Behaviour {
public:
    VB_COMPONENT(Scenery)
    void Awake() override;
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
