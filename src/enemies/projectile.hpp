#pragma once
// The enemies' shot. It leaves along its own right direction (the muzzle's turn), flies
// straight for its travel distance, then falls under its gravity, and is spent on the
// first thing its probes find: the hero (one "Damage" hit, through his own collider) or
// the ground. A spent shot hides at once and goes when its impact sound has played.
//
// A shot that finds nothing goes after its `lifetime` or once it has left the map by
// more than kOutside metres, so a shooter firing into the open for an hour keeps only
// a handful alive.
#include <string>

#include "platform/physics.hpp"
#include "player/hit_messages.hpp"

namespace vb {

class Projectile : public Behaviour {
public:
    VB_COMPONENT(Projectile)
    void Inspect(Inspector& in) override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

    // Called by the shooter right after the spawn, before Start.
    void FireProjectil(float speed, float travelDistnace, int damageMin, int damageMax);
    // In flight: not yet spent, not going.
    bool live() const { return !spent_ && !gone_; }

    // Tuning values.
    float gravity = 1.f;
    float damageRadius = 0.2f;
    LayerMask whatIsGround = 0, whatIsPlayer = 0;
    Ref<GameObject> damagePosition;
    std::string deathBllodParticle;  // impact effect
    std::string damageSound;         // impact sound; its length is how long the spent shot lingers
    std::string fireSound;           // played as it leaves, when set
    std::string muzzleFlash;         // effect left at the muzzle, when set
    float lifetime = 4.f;            // seconds before a shot that found nothing goes
    static constexpr float kOutside = 3.f;

    AttackDetails attackDetails;
    Rigidbody2D* rb = nullptr;
    CircleCollider2D* circle = nullptr;
    float speed = 0;
    float travelDistnace = 0;
    float xStartPos = 0;
    bool isGravityOn = false, hasHitGround = false, isHitPlayer = false, isHitGorunded = false;

private:
    void Spend();
    void Go();
    double startTime_ = 0;
    bool spent_ = false, gone_ = false;
};

}  // namespace vb
