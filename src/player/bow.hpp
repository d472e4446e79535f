#pragma once
// The hero's bow and its arrows. A press spends one arrow at once; after a short draw
// (none in the air) an arrow leaves along the hero's facing, flies straight for a set
// distance, then drops, and ends on the first enemy or ground it touches, delivering
// one "Damage" hit. With armor 7 the arrow is a slower fireball that ends in a burst.
#include <limits>
#include <optional>
#include <string>

#include "platform/animator.hpp"
#include "platform/loader.hpp"
#include "platform/physics.hpp"
#include "platform/sequence.hpp"
#include "platform/ui.hpp"
#include "player/hit_messages.hpp"
#include "player/pickup_hooks.hpp"

namespace vb {

class PlayerController;

// The shot of a ranged attacker: what it fires and the base numbers of the shot. Shared
// by the hero's bow and the enemies that shoot.
struct D_RangeAttackState {
    std::string projectile;  // template
    int projectileDamageMin = 0, projectileDamageMax = 0;
    float projectileSpeed = 14, projectileTravelDistance = 6;
    void Inspect(Inspector& in);
};

class Bow : public BowHost {
public:
    VB_COMPONENT(Bow)
    static Bow* MyInstance();
    void Inspect(Inspector&) override;
    void Start() override;
    void FixedUpdate() override;

    void ButtonClickBow() override;
    void CheckCombatInput();

    // Tuning values.
    D_RangeAttackState rangeAttackStateData;
    Ref<GameObject> arrowPosition;
    float inputTimer = 0.2f;
    float cooldown = 0.5f;
    WidgetRef nullArrow{"NullArrow"};
    Ref<GameObject> bowHit, fireHit;  // objects holding the release sounds

    Ref<GameObject> projectile;
    class ArrowProjectile* projectileScript = nullptr;
    Animator* anim = nullptr;
    bool attackBow = false;
    bool attack = false;
    bool gotInput = false;
    float movmentPlayer = 0;
    double lastInputTime = -std::numeric_limits<double>::infinity();
    float cooldownTimeWeapon = 0;
    float slowyArrow = 0;
    int attackDmgMin = 0, attackDmgMax = 0;
    int armorID = 0;
    int shots = 0;  // arrows released by this bow

private:
    PlayerController* hero_ = nullptr;
    void ChceckAttacks();
    void Release();
    Sequence Shot(bool grounded);
    Sequence ShowNullArrow();
};

class ArrowProjectile : public Behaviour {
public:
    VB_COMPONENT(ArrowProjectile)
    void Inspect(Inspector&) override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

    void FireProjectil(float speed, float travelDistnace, int damageMin, int damageMax);

    // Tuning values.
    std::string arrow = "arrow", fireBall = "fireball";  // the two looks (sprites)
    Ref<GameObject> A, F;
    float gravity = 1;
    float damageRadius = 0.2f;
    LayerMask whatIsGround = 0, whatIsEnemy = 0;
    Ref<GameObject> damagePosition;
    float explosionTime = 0.4f;  // how long a fireball's burst shows
    // An arrow that hits nothing goes after this long, or once it has fallen this far
    // below the map's lowest ground.
    float lifeTime = 6.f;
    float belowMap = 2.f;

    AttackDetails attackDetails;
    Rigidbody2D* rb = nullptr;
    Animator* anim = nullptr;
    int armorID = 0;
    float speed = 0;
    float travelDistnace = 0;
    float xStartPos = 0;
    bool isGravityOn = false;
    bool hasHitGround = false;
    bool damageHitArrow = false;
    bool ended = false;
    int hitsDelivered = 0;

private:
    double bornAt_ = 0;
    std::optional<float> floor_;
    void End();
};

}  // namespace vb
