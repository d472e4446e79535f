#pragma once
// Ambient effects that run only near the hero: a small emitter of drifting motes
// (fireflies, glowing eyes) and the switch that plays it while the hero is close.
#include <vector>

#include "platform/object.hpp"
#include "platform/render.hpp"

namespace vb {

// The motes are the sprites of the object's children; playing shows them and makes
// them drift and flicker about where they were placed, stopping hides them.
class AmbientParticles : public Behaviour {
public:
    VB_COMPONENT(AmbientParticles)
    void Inspect(Inspector&) override;
    void Start() override;
    void Update() override;
    void Play();
    void Stop();
    bool isPlaying() const { return playing_; }
    bool playOnAwake = true;
    float drift = 0.3f;    // metres each mote wanders from its place
    float flicker = 0.5f;  // share of the brightness that comes and goes

private:
    struct Mote {
        Ref<GameObject> obj;
        Vec3 home;
        float phase;
        float baseAlpha;
    };
    std::vector<Mote> motes_;
    bool playing_ = false;
    bool collected_ = false;
    bool decided_ = false;
    float t_ = 0;
    void Collect();
    void Show(bool on);
};

class RenderOptymalization : public Behaviour {
public:
    VB_COMPONENT(RenderOptymalization)
    void Start() override;
    void OnTriggerEnter(Collider2D& other) override;
    void OnCollisionStay(Collider2D& other) override;
    void OnTriggerExit(Collider2D& other) override;
    Ref<AmbientParticles> fireFly, redEyes;
};

}  // namespace vb
