#pragma once
// The moving and breaking ground: platforms that crack and fall a second after the hero
// lands on them (and the faster kind of the act 2 boss arena), platforms and hazards
// that shuttle between two points, the moving platform that carries the hero and the
// enemies on it, and the mushroom that throws the hero up.
#include <vector>

#include "platform/animator.hpp"
#include "platform/audio.hpp"
#include "platform/loader.hpp"
#include "platform/physics.hpp"
#include "platform/sequence.hpp"

namespace vb {

struct CrackingKindInfo;

class CrackingPlatformBase : public Behaviour {
public:
    static constexpr int kFragments = 10;
    explicit CrackingPlatformBase(const CrackingKindInfo& kind) : kind_(&kind) {}
    void Inspect(Inspector& in) override;
    void Start() override;
    void OnCollisionEnter(Collider2D& other) override;
    void Break();
    // Seconds the platform bears the hero after his first touch (the route checker's figure).
    float SecondsItHolds() const;

    float knockBackDeathSpeedX = 0, knockBackDeathSpeedY = 2;
    float deathTorque = 1, speed = 0.05f;
    Animator* anim = nullptr;
    GameObject* alive = nullptr;
    GameObject* broken[kFragments] = {};
    Rigidbody2D* rbBroken[kFragments] = {};
    Rigidbody2D* rb = nullptr;
    BoxCollider2D* box = nullptr;
    Ref<GameObject> crackingSound;
    int count = 0;
    bool isBroken = false;

private:
    const CrackingKindInfo* kind_;
    Sequence Crack();
    Sequence ShakePlatform(float duration, float magnitude);
    Sequence RemoveCollider();
};

class CrackingPlatform : public CrackingPlatformBase {
public:
    VB_COMPONENT(CrackingPlatform)
    CrackingPlatform();
};

// The act 2 arena's floor: it gives way at the touch and breaks at once.
class CrackingPlatformBossAct2 : public CrackingPlatformBase {
public:
    VB_COMPONENT(CrackingPlatformBossAct2)
    CrackingPlatformBossAct2();
};

// Moves its object back and forth between two end points, read every step.
class ShuttleMove : public Behaviour {
public:
    void Inspect(Inspector& in) override;
    void Start() override;
    void FixedUpdate() override;
    Ref<GameObject> positionA, positionB;
    Vec3 nextPosition;
    float speed = 2;
    // Where B lies from A, when a placement gives it (0: B stays where its object is).
    Vec2 travel;
    Vec2 lastDisplacement;

protected:
    virtual void Moved(Vec2 displacement) {}
    // A kinematic body is moved by its velocity, so the physics step moves it and its
    // contacts see it coming; a carrier is placed by hand instead, after the step, so
    // that what it carries moves with it through the hierarchy.
    virtual bool ByVelocity() const { return false; }
    Rigidbody2D* body_ = nullptr;
};

class Trap_AB_Move : public ShuttleMove {
public:
    VB_COMPONENT(Trap_AB_Move)

protected:
    bool ByVelocity() const override { return body_ && body_->bodyType == BodyType::Kinematic; }
};

// A shuttling platform that carries what stands on it: the hero, and the enemies
// whose bodies touch it (their roots). Each is made a child of the platform while it
// stands there and given back to its previous parent when it steps off.
class MovingPlatforms : public ShuttleMove {
public:
    VB_COMPONENT(MovingPlatforms)
    void OnCollisionEnter(Collider2D& other) override;
    void OnCollisionExit(Collider2D& other) override;
    void OnDestroy() override;
    struct Carried {
        Ref<GameObject> object;
        Ref<GameObject> previousParent;
        int contacts;
    };
    std::vector<Carried> carried;
    bool Carries(const GameObject* o) const;

protected:
    void Moved(Vec2 displacement) override;

private:
    GameObject* Rider(Collider2D& other) const;
    void Release(size_t i);
};

class MushroomJump : public Behaviour {
public:
    VB_COMPONENT(MushroomJump)
    void Inspect(Inspector& in) override;
    void Start() override;
    void OnTriggerEnter(Collider2D& other) override;
    void OnTriggerExit(Collider2D& other) override;
    Ref<GameObject> jump;  // holds the bounce sound
    Animator* anim = nullptr;
    float jumpForce = 22;
    int bounces = 0;
};

void RegisterLevelPlatformComponents(ComponentRegistry& r);

}  // namespace vb
