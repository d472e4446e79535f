#pragma once
// Things that drop on the hero: acid drops, rocks, iron weights and wooden logs that
// hang still until he comes close and then fall, and the log that swings by itself.
//
// A falling piece is a body held without gravity, with a wide trigger under it
// (PlayerCheckWoodGrvity) that lets it go when the hero steps in, and a hit box on a
// child with the piece's own behaviour and its ground probe. When its fall ends the
// body is frozen where it is, so nothing it leaves (a resting weight, the fragments
// of a log) keeps sinking through the ground once its colliders are off.
#include <string>

#include "level/trap_touch.hpp"
#include "platform/animator.hpp"
#include "platform/audio.hpp"
#include "platform/physics.hpp"
#include "platform/render.hpp"

namespace vb {

// Lets the body of its own object fall when the hero enters its trigger.
class PlayerCheckWoodGrvity : public Behaviour {
public:
    VB_COMPONENT(PlayerCheckWoodGrvity)
    static PlayerCheckWoodGrvity* MyInstance();
    void Inspect(Inspector& in) override;
    void Awake() override;
    void OnTriggerEnter(Collider2D& other) override;
    Rigidbody2D* parent = nullptr;
    float gravityScale = 3;
    bool released = false;
};

// What the four falling pieces share: the touch tuning, the ground probe, the sound.
class FallingTrap : public Behaviour {
public:
    void Inspect(Inspector& in) override;
    void Start() override;
    bool ProbeGround();
    // Stops the piece's body where it is.
    void Freeze();
    bool HearsHero() const;  // the hero is within hearing (its SoundFireTrap)

    TrapTouchTuning tuning;
    AttackDetails attackDetails;
    Ref<GameObject> destroySound;
    Ref<GameObject> groundCheck;
    LayerMask whatIsGround = 0;
    float groundCheckRadius = 0.15f;
    bool isGrounded = false;
    Rigidbody2D* rb = nullptr;
    bool frozen = false;
    int heroHits = 0, enemyHits = 0;

protected:
    // The trap touch hit of a falling piece: logged, a shake when he lives, the effect
    // in every case.
    TouchResult HitHero(Collider2D& other);
    void PlayDestroy();
    float DestroyLength() const;
};

// An acid drop and a rock burst where they land or on the hero.
class BurstingTrap : public FallingTrap {
public:
    explicit BurstingTrap(bool guarded) : guarded_(guarded) {}
    void Inspect(Inspector& in) override;
    void Start() override;
    void FixedUpdate() override;
    void OnTriggerEnter(Collider2D& other) override;
    void Die();
    std::string deathBllodParticle;
    GameObject* Alive = nullptr;
    BoxCollider2D* box = nullptr;
    int bursts = 0;

private:
    bool guarded_;
    bool burst_ = false;
};

class AcidTrapGravity : public BurstingTrap {
public:
    VB_COMPONENT(AcidTrapGravity)
    AcidTrapGravity() : BurstingTrap(true) {}
    static AcidTrapGravity* MyInstance();
    bool isGroundedTrue = true;
};

class RockTrapGravity : public BurstingTrap {
public:
    VB_COMPONENT(RockTrapGravity)
    RockTrapGravity() : BurstingTrap(false) {}
    static RockTrapGravity* MyInstance();
};

// A weight: hurts once, then lies where it landed.
class IronTrapGravity : public FallingTrap {
public:
    VB_COMPONENT(IronTrapGravity)
    static IronTrapGravity* MyInstance();
    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider2D& other) override;
    GameObject* alive = nullptr;
    BoxCollider2D* box = nullptr;
    BoxCollider2D* aliveBox = nullptr;
    bool isGroundedAvible = true;

private:
    void Disarm();
};

// A log: shatters into fragments where it lands or on what it hits.
class WoodTrapGravity : public FallingTrap {
public:
    VB_COMPONENT(WoodTrapGravity)
    static WoodTrapGravity* MyInstance();
    static constexpr int kFragments = 8;
    void Inspect(Inspector& in) override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider2D& other) override;
    void Die();
    float knockBackDeathSpeedX = 0, knockBackDeathSpeedY = 3;
    float deathTorque = 1, speed = 0.05f;
    GameObject* alive = nullptr;
    GameObject* broken[kFragments] = {};
    Rigidbody2D* rbBroken[kFragments] = {};
    BoxCollider2D* box = nullptr;
    bool isGroundedAvible = true;
    bool shattered = false;
};

// The log that swings on its own: its animation sets the swing's phase (Pendulum) and
// calls PlaySoundEvent at the bottom of each pass.
class AutoWoodTrap : public Behaviour {
public:
    VB_COMPONENT(AutoWoodTrap)
    void Inspect(Inspector& in) override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider2D& other) override;
    void OnTriggerStay(Collider2D& other) override;
    bool OnAnimationEvent(std::string_view fn) override;
    void PlaySoundEvent();
    TrapTouchTuning tuning;
    AttackDetails attackDetails;
    Ref<GameObject> activateTrap;
    int direction = 1;
    int touches = 0;

private:
    void Touch(Collider2D& other, bool begin);
};

// Turns its kinematic body through a swing: `amplitude` degrees either side of hanging
// straight down, in step with its animator's clip (one clip is one full swing, from the
// bottom out to one side, back through the bottom at half way, and out to the other).
class Pendulum : public Behaviour {
public:
    VB_COMPONENT(Pendulum)
    void Inspect(Inspector& in) override;
    void Start() override;
    void FixedUpdate() override;
    float amplitude = 55;
    float Target(double phase) const;

private:
    Rigidbody2D* body_ = nullptr;
    Animator* anim_ = nullptr;
};

void RegisterFallingTrapComponents(ComponentRegistry& r);

}  // namespace vb
