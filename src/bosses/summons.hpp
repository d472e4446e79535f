#pragma once
// The act 3 boss's summoned casters and the spells they and the boss cast.
//
// A caster's whole routine (appear, face the hero, cast, vanish) is its animation: the
// clip's events call LookAtPlayer, the cast and the removal. A spell flies straight at
// the point where the hero stood when it was cast, hurts him once on contact, and bursts
// on the ground, at its set target point, or at the end of its lifetime when it meets
// nothing (so a spell that misses cannot fly on for ever).
#include <string>

#include "bosses/boss_common.hpp"

namespace vb {

class SummonCaster : public Behaviour {
public:
    void Inspect(Inspector&) override;
    void Start() override;
    bool OnAnimationEvent(std::string_view fn) override;
    void LookAtPlayer();
    // Casts the spell: spawns it at `attackPosition` and fires it. Nothing is cast
    // without a hero to aim at.
    GameObject* Cast();

    std::string projectile;  // the spell template (rangeAttackStateData.projectile)
    int projectileDamageMin = 6, projectileDamageMax = 10;
    float projectileSpeed = 8.f;
    Ref<GameObject> attackPosition;

    Rigidbody2D* rb = nullptr;
    Animator* anim = nullptr;
    Ref<GameObject> lastSpell;
    bool isFlipped = false;
    int facingDirection = 1;
    int casts = 0;

protected:
    virtual void normalOrPowerAttack() = 0;
    virtual void Vanish() = 0;
};

class FlySummonBossAct3 : public SummonCaster {
public:
    VB_COMPONENT(FlySummonBossAct3)
    static FlySummonBossAct3* MyInstance();
    void Inspect(Inspector&) override;
    bool OnAnimationEvent(std::string_view fn) override;
    void normalAttack() { Cast(); }
    void activeSoundNormalSpellSummonBossAct3();
    std::string normalAttackSound = "summon_cast";

protected:
    void normalOrPowerAttack() override { normalAttack(); }
    void Vanish() override;
};

class LandSummonBossAct3 : public SummonCaster {
public:
    VB_COMPONENT(LandSummonBossAct3)
    static LandSummonBossAct3* MyInstance();
    void powerAttack() { Cast(); }

protected:
    void normalOrPowerAttack() override { powerAttack(); }
    void Vanish() override;
};

// On a caster's animator state: turns the caster to a hero on its left.
class flipSummon : public BossStateBehaviour {
public:
    VB_COMPONENT(flipSummon)
    void Inspect(Inspector&) override;
    bool facingRight = true;

protected:
    void Enter(Animator& a) override;
};

class Spell : public Behaviour {
public:
    void Inspect(Inspector&) override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void FireProjectil(float speed, int damageMin, int damageMax);
    Rigidbody2D* rb() const { return rb_; }

    float damageRadius = 0.35f;
    LayerMask whatIsGround = 0, whatIsPlayer = 0;
    Ref<GameObject> damagePosition;
    std::string deathBllodParticle = "SpellBurst";
    Vec2 target{1e9f, 1e9f};
    std::string damageSound = "spell_burst";
    float lifetime = 6.f;

    Vec2 spellDirection;
    AttackDetails attackDetails;
    float speed = 8.f;
    bool hasHitGround = false, isHitPlayer = false, isHitGorunded = false, missAttack = false;
    bool burst = false;
    int heroHits = 0;

protected:
    virtual bool turnsToFlight() const { return true; }
    virtual void OnLaunch() {}
    Rigidbody2D* rb_ = nullptr;
    CircleCollider2D* circle_ = nullptr;

private:
    void Burst();
    float age_ = 0;
};

class ProjectileBossAct3 : public Spell {
public:
    VB_COMPONENT(ProjectileBossAct3)
    float angle = 0;

protected:
    void OnLaunch() override;
};

class ProjectilePowerBossAttack : public Spell {
public:
    VB_COMPONENT(ProjectilePowerBossAttack)
    void Inspect(Inspector&) override;
    std::string powerSpellSound = "boss3_power";

protected:
    bool turnsToFlight() const override { return false; }
    void OnLaunch() override;
};

}  // namespace vb
