#pragma once
// The bats: flying enemies outside the state machine. They take the hero's hits with
// his critical-hit roll (no knockback, flash, bar or shake), drop coins and hearts when
// they die, count "killBats" when the hero kills them, and hurt only by contact.
//
// BatAI hangs at its home point; every half second it looks for the hero with two
// circles: within the near one it chases him along a path from the path finder, between
// the two it keeps flying its last path, beyond the far one it flies home. BatAISleep is
// the same bat asleep until it first sees him ("Sleep" on its animator wakes the pose).
// Bat_AB shuttles between its two points (Bat_AB_Move).
//
// The bat's root stays where it was placed; the body, sprite and colliders fly on the
// child "Alive". After a death by the hero the bat goes when its death sound ends; a
// death by a trap takes it at the end of that step.
#include <string>

#include "enemies/entity.hpp"
#include "enemies/tuning.hpp"
#include "platform/pathfinding.hpp"
#include "platform/sequence.hpp"

namespace vb {

class CoinsDrop;
class HealthDrop;

// What the three bats share: health, the two hit paths and the death.
class BatBase : public EnemyLife {
public:
    void Inspect(Inspector& in) override;
    void Awake() override;
    void Damage(const AttackDetails& details) override;
    void DamageTrap(const AttackDetails& details) override;
    bool dying() const override { return dead_; }
    Vec2 bodyPosition() const;

    // Tuning values.
    std::string tuning;  // data/tuning/<tuning>.json; the kind's own name when empty
    std::string hitParticle, deathBllodParticle;  // templates
    std::string death, hitDmg, CritDmgSound;      // sounds

    ::vb::CoinsDrop* CoinsDrop = nullptr;
    HealthDrop* healthDrop = nullptr;
    Ref<GameObject> alive;
    Rigidbody2D* rb = nullptr;
    float maxHealth = 5;
    float currentHealth = 0;
    int achiveKillBat = 0;

protected:
    virtual bool PlaysDeathOnTrap() const { return true; }
    // The kind's own part of a death (the chasers stop asking for paths).
    virtual void OnDeath() {}
    void SpawnHit();
    void DropLoot();
    bool dead_ = false;
};

struct BatKindInfo {
    const char* name;
    bool sleeps;  // hangs asleep until the hero first comes near
};

class BatChaser : public BatBase {
public:
    void Inspect(Inspector& in) override;
    void Awake() override;
    void Start() override;
    void FixedUpdate() override;

    virtual const BatKindInfo& info() const = 0;
    void UpdatePath();
    void OnPathComplete(const Path& p);

    // Tuning values.
    Ref<GameObject> startPos;  // home
    Ref<GameObject> enemyGFX;  // mirrored to face the flight
    std::string detected;      // sound
    float speed = 400;
    float nexWayPointDistance = 3;
    float minAgroDistance = 5, maxAgroDistance = 9;
    LayerMask whatIsPlayer = 0;

    Ref<GameObject> target;
    Path path;
    bool hasPath = false;
    Seeker* seeker = nullptr;
    bool soundCheck = false;
    int currentWayPoint = 0;
    bool reachedEndPath = false;
    // The sleeping bat.
    Animator* anim = nullptr;
    float mySpeed = 0;

protected:
    void OnDeath() override;

private:
    Sequence RepeatUpdatePath();
    void Seek(Vec2 to);
};

template <const BatKindInfo& Info>
class BatKind : public BatChaser {
public:
    const char* TypeName() const override { return Info.name; }
    const BatKindInfo& info() const override { return Info; }
};

#define VB_BAT_KIND(Kind, ...)                                                   \
    inline constexpr BatKindInfo k##Kind##Info{#Kind, __VA_ARGS__};               \
    class Kind : public BatKind<k##Kind##Info> {                                  \
    public:                                                                       \
        static constexpr const char* kTypeName = #Kind;                           \
    };

//          kind        sleeps
VB_BAT_KIND(BatAI,      false)
VB_BAT_KIND(BatAISleep, true)

#undef VB_BAT_KIND

class Bat_AB : public BatBase {
public:
    VB_COMPONENT(Bat_AB)
    void Awake() override;

protected:
    // A shuttling bat dies silently in a trap.
    bool PlaysDeathOnTrap() const override { return false; }
};

// On the shuttling bat's body: flies straight to one point, then to the other, arriving
// exactly on each.
class Bat_AB_Move : public Behaviour {
public:
    VB_COMPONENT(Bat_AB_Move)
    void Inspect(Inspector& in) override;
    void Start() override;
    void FixedUpdate() override;

    Ref<GameObject> positionA, positionB;
    Ref<GameObject> gfx;  // mirrored to face the flight, when set
    Vec3 nextPosition;
    float speed = 2;
};

// Bats that died in the active scene (their objects go soon after).
int BatsFallen();

// The names of the three kinds.
const std::vector<const char*>& BatKindNames();
void RegisterBats(ComponentRegistry& r);

}  // namespace vb
