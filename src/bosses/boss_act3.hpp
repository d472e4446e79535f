#pragma once
// The act 3 boss: a sorcerer behind a shield that repels every blow while its black
// skeleton guards stand. It walks at the hero, casts spells and summons guards and
// casters; when twelve black skeletons have died the shield falls, and from then on it
// answers every few hits, or after a while, with a summoning that moves it elsewhere.
//
// Its body's animator (data/animators/boss3.json): "waiting" until the arena's trigger
// sets "activate", then "stageOne", "idle", "cast", "summon", "walk"; the stage change
// "stageTwo"; and "idleStageTwo", "hurt", "summonStageTwo".
#include <vector>

#include "bosses/boss_common.hpp"
#include "enemies/melee_roster.hpp"

namespace vb {

class BossAct3 : public Boss {
public:
    VB_COMPONENT(BossAct3)
    static BossAct3* MyInstance();
    void Inspect(Inspector&) override;
    void Start() override;
    void Update() override;
    bool OnBodyEvent(std::string_view fn) override;
    int act() const override { return 3; }
    int stage() const override { return stageTwo ? 2 : 1; }
    void ShowBar() override;

    void normalAttack() { CastSpell(); }
    void powerAttack() { CastSpell(); }
    void shieldActive();
    void activeNormalAttackSound() { PlayClip(normalAttackSound); }
    void activePowerAttackSound() { PlayClip(powerAttackSound); }
    void activeSummonSound() { PlayClip(summonSound); }
    Sequence healthBarActive();
    // A black skeleton has died (by the hero, a trap or the shield).
    void BlackSkeletonKilled();
    bool shieldUp() const;

    // Tuning values (the spell record of the boss's own casts).
    std::string projectile = "SpellBossAct3";
    int projectileDamageMin = 8, projectileDamageMax = 12;
    float projectileSpeed = 9.f;
    Ref<GameObject> attackPosition, groundCheck, shield;
    LayerMask whatIsGround = 0;
    WidgetRef skeletonCount{"SkeletonCount"}, textSkeletonCount{"TextSkeletonCount"};
    std::string startBoss = "boss3_start", normalAttackSound = "boss3_spell", powerAttackSound = "boss3_power",
                summonSound = "boss3_summon", hitShield = "boss3_shield_hit", endShield = "boss3_shield_break";
    // The arena's spawners the summoning's events call.
    Ref<GameObject> enemySpawner, flySpawner, landSpawner;
    int guards = 12;  // black skeletons to slay before the shield falls
    float barTime = 3.f;

    // State.
    Ref<GameObject> lastSpell;
    bool isGrounded = false;
    int deathBlackSkeleton = 12;
    bool stageTwo = false;
    int hitBossDmg = 0;
    int spellsCast = 0;
    int summonings = 0;
    bool endGameLogged = false;

protected:
    bool TakesHit() override;
    void AfterHit(const DamageRoll& roll) override;
    void OnKilled() override;

private:
    void CastSpell();
    void Summon(const Ref<GameObject>& spawner, std::string_view fn);
    bool barRunning_ = false;
};

// The boss's count of its guards, which black skeletons report their deaths to.
class BossAct3Guards : public BlackSkeletonTally {
public:
    VB_COMPONENT(BossAct3Guards)
    void BlackSkeletonKilled() override;
};

// The shield kills whatever enemy is pushed into it.
class ShieldBossAct3 : public Behaviour {
public:
    VB_COMPONENT(ShieldBossAct3)
    void OnTriggerEnter(Collider2D& other) override;
    AttackDetails attackDetails;
};

class ActivateBossAct3 : public BossArenaTrigger {
public:
    VB_COMPONENT(ActivateBossAct3)

protected:
    void Activate(Boss& b) override;
};

class StageOneBossAct3 : public BossStateBehaviour {
public:
    VB_COMPONENT(StageOneBossAct3)

protected:
    void Enter(Animator& a) override { a.SetTrigger("idle"); }
};

// The idle of stage one: a whole number from 0 to 8 inclusive picks a spell (0 to 2), a
// summoning (3 to 5) or a walk (6 to 8), a third each.
class IdleBossAct3 : public BossStateBehaviour {
public:
    VB_COMPONENT(IdleBossAct3)
    void Inspect(Inspector&) override;
    float timer = 0, minTime = 1.f, maxTime = 2.f;
    float stage = 0;
    int attacks = 0, summons = 0, walks = 0;  // the three run counters

protected:
    void Enter(Animator& a) override;
    void Tick(Animator& a) override;

private:
    bool chosen_ = false;
};

class IdleBossAct3StageTwo : public BossStateBehaviour {
public:
    VB_COMPONENT(IdleBossAct3StageTwo)
    void Inspect(Inspector&) override;
    float timer = 0, minTime = 2.f, maxTime = 3.f;
    int randomHitCount = 4;

protected:
    void Enter(Animator& a) override;
    void Tick(Animator& a) override;
};

class MoveBossAct3 : public BossStateBehaviour {
public:
    VB_COMPONENT(MoveBossAct3)
    void Inspect(Inspector&) override;
    Vec2 target;
    float speed = 2.5f;

protected:
    void Enter(Animator& a) override;
    void Tick(Animator& a) override;
};

// The summoning's three spawners, each over its own spawn points.
class RandomSpawner : public Behaviour {
public:
    VB_COMPONENT(RandomSpawner)
    void Inspect(Inspector&) override;
    void SpwnEnemy();
    std::vector<Ref<GameObject>> spawnPointer;
    std::vector<std::string> enemies;
    // The guard the shield waits for: while guards remain and none stands, the summoning
    // brings one, so the fight can always go on.
    std::string guard = "SkeletonBlack";
    // Enemies of this spawner standing at once, at most (guards the count needs excepted).
    int maxAlive = 4;
    int spawned = 0;

private:
    std::vector<Ref<GameObject>> alive_;
    int Standing();
    int StandingGuards();
};

class RandomSpawnerBossFly : public Behaviour {
public:
    VB_COMPONENT(RandomSpawnerBossFly)
    void Inspect(Inspector&) override;
    void SpwnBossFly();
    std::vector<Ref<GameObject>> spawnPointer;
    std::vector<std::string> summons;
    int spawned = 0;
};

class RandomSpawnerBossLand : public Behaviour {
public:
    VB_COMPONENT(RandomSpawnerBossLand)
    void Inspect(Inspector&) override;
    void SpwnBossLand();
    std::vector<Ref<GameObject>> spawnPointer;
    std::vector<std::string> summons;
    int rndEnemy = 0, rndSpwnPoint = 0, rndSpawnPointBoss = 0;
    int moves = 0;
    // The point the boss was last placed at, kept for the whole run of the program.
    static int lastBossPoint;
};

}  // namespace vb
