#pragma once
// The static and cyclic dangers of the maps: saws, circle traps, water, fire jets,
// harmful green mushrooms, acid balls that leap out of pits, explosive barrels, the
// spawners that keep releasing hazards, and the rock fall of the act 2 boss arena.
//
// The seven touch hazards are one design (TouchHazard) with a table of what differs
// (HazardKindInfo, in hazards.cpp): which contacts hurt, what a touch does besides the
// damage, and whether enemies and breakables die on them.
#include <string>
#include <vector>

#include "level/trap_touch.hpp"
#include "platform/animator.hpp"
#include "platform/audio.hpp"
#include "platform/physics.hpp"
#include "platform/render.hpp"
#include "platform/sequence.hpp"

namespace vb {

struct HazardKindInfo;

class TouchHazard : public Behaviour {
public:
    explicit TouchHazard(const HazardKindInfo& kind) : kind_(&kind) {}
    void Inspect(Inspector& in) override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider2D& other) override;
    void OnTriggerStay(Collider2D& other) override;
    const HazardKindInfo& kind() const { return *kind_; }

    TrapTouchTuning tuning;
    AttackDetails attackDetails;  // its position is placed with the object (knockback side)
    Ref<GameObject> touchSound;   // holds what a touch that hurts sounds like (a blade, a splash)
    int direction = 1;
    int touches = 0;  // hero touches that hurt, for tests and the trace

private:
    const HazardKindInfo* kind_;
    void Touch(Collider2D& other, bool begin);
};

class ChainSawTrap : public TouchHazard {
public:
    VB_COMPONENT(ChainSawTrap)
    ChainSawTrap();
};

class TrapCircle : public TouchHazard {
public:
    VB_COMPONENT(TrapCircle)
    TrapCircle();
};

class WaterTrap : public TouchHazard {
public:
    VB_COMPONENT(WaterTrap)
    WaterTrap();
};

// The fire jet's hit area. Its animation (started by StartFireTrap on the same object)
// switches the area on and off ("FireOn", "FireOff") and plays and stops the roar.
class FireTrap : public TouchHazard {
public:
    VB_COMPONENT(FireTrap)
    FireTrap();
    static FireTrap* MyInstance();
    void Inspect(Inspector& in) override;
    void Start() override;
    bool OnAnimationEvent(std::string_view fn) override;
    void StartSound();
    void EndSound();
    void FireOn();
    void FireOff();
    Ref<GameObject> soundFireTrap;  // holds the roar
    Ref<GameObject> hitArea;        // the object whose collider burns (its own by default)
    bool burning = false;
};

class MushroomGreen : public TouchHazard {
public:
    VB_COMPONENT(MushroomGreen)
    MushroomGreen();
    static MushroomGreen* MyInstance();
    void Inspect(Inspector& in) override;
    Ref<GameObject> activateTrap;  // holds the puff sound
};

class AcidBallTouchDmg : public TouchHazard {
public:
    VB_COMPONENT(AcidBallTouchDmg)
    AcidBallTouchDmg();
};

// The blast of an explosive barrel: its animation switches it on ("BlastOn") and off.
class TouchDmgExplosive : public TouchHazard {
public:
    VB_COMPONENT(TouchDmgExplosive)
    TouchDmgExplosive();
    void Start() override;
    bool OnAnimationEvent(std::string_view fn) override;
    void BlastOn();
    void BlastOff();
};

// The green mushroom's animation events play and stop the puff of the map's first
// green mushroom.
class AudioGreenMush : public Behaviour {
public:
    VB_COMPONENT(AudioGreenMush)
    bool OnAnimationEvent(std::string_view fn) override;
    void StartSound();
    void EndSound();
};

// Fires the jet: first after spawnTime seconds, then every spawnDelay seconds.
class StartFireTrap : public Behaviour {
public:
    VB_COMPONENT(StartFireTrap)
    void Inspect(Inspector& in) override;
    void Start() override;
    void SpawnTrap();
    Animator* anim = nullptr;
    float spawnTime = 1, spawnDelay = 3;
    int fired = 0;

private:
    Sequence Repeat();
};

// Whether the hero is within hearing of a trap (his "PlayerSoundCheck" overlaps it).
class SoundFireTrap : public Behaviour {
public:
    VB_COMPONENT(SoundFireTrap)
    static SoundFireTrap* MyInstance();
    void OnTriggerEnter(Collider2D& other) override;
    void OnTriggerStay(Collider2D& other) override;
    void OnTriggerExit(Collider2D& other) override;
    bool play = false;
};

// A ball of acid that leaps from the bottom of its pit to the top and falls back,
// moved by forces against and with the world's gravity, resting `time` at the bottom.
class AcidBallTrap : public Behaviour {
public:
    VB_COMPONENT(AcidBallTrap)
    void Inspect(Inspector& in) override;
    void Start() override;
    void FixedUpdate() override;
    Rigidbody2D* acidBall = nullptr;
    Ref<GameObject> endPosition, startPosition;
    Vec3 endCurrentPosition, startCurrentPossition;
    float dragIntensiveUp = 0.5f, dragIntensiveDown = 0.5f;
    float time = 1.5f;
    float currentTime = 0;
    bool gravityOff = true;
    int leaps = 0;  // rises started, for tests
};

class ExplosiveBarrel : public Behaviour, public HitReceiver {
public:
    VB_COMPONENT(ExplosiveBarrel)
    void Inspect(Inspector& in) override;
    void Start() override;
    void FixedUpdate() override;
    void Damage(const AttackDetails& details) override;
    void TouchDamage(const AttackDetails& details) override;
    void Die();

    float maxHealth = 2, currentHealth = 0;
    float knockBackDeathSpeedX = 0, knockBackDeathSpeedY = 4;
    float deathTorque = 1, speed = 0.05f;
    std::string hitParticle;
    GameObject* alive = nullptr;
    SpriteRenderer* explosiveBarrelSprite = nullptr;
    GameObject* broken[8] = {};
    Rigidbody2D* rbBroken[8] = {};
    GameObject* myAnimation = nullptr;
    Animator* anim = nullptr;
    Ref<GameObject> explosiveSound, hitSound;
    float flashLenght = 1.5f;
    bool damagebreak = false;
    float flashCounter = 0;
    bool flashRunning = false;
    bool colorchange = true;
    bool exploded = false;

private:
    Sequence Flash();
    void Tint(Color c);
    void SpawnHitParticle();
};

// Releases a copy of its template at its own placement, first after spawnTime seconds
// and then every spawnDelay seconds. Each copy goes after `lifetime` seconds if it has
// not gone by itself (a rock that never finds ground), so their number stays bounded.
class RespawnTrap : public Behaviour {
public:
    VB_COMPONENT(RespawnTrap)
    void Inspect(Inspector& in) override;
    void Start() override;
    void SpawnTrap();
    std::string spawne;
    float spawnTime = 1, spawnDelay = 3;
    float lifetime = 12;
    int spawned = 0;

private:
    Sequence Repeat();
};

// The act 2 boss as its arena's rock fall sees it. The boss implements it; the arena's
// spawner finds it in the scene and does nothing without one.
class BossAct2TrapHost : public Behaviour {
public:
    // The body's feet touch the ground.
    virtual bool TouchingDown() const = 0;
    // A rock fall is due (set at a landing in the boss's second stage).
    virtual bool TrapActive() const = 0;
    virtual void SetTrapActive(bool active) = 0;
};

// One landing of the act 2 boss in its second stage, one rock fall: rocks at randomly
// chosen spawn points.
class RespawnBossAct2Trap : public Behaviour {
public:
    VB_COMPONENT(RespawnBossAct2Trap)
    void Inspect(Inspector& in) override;
    void Start() override;
    void Update() override;
    std::vector<Ref<GameObject>> spawns;
    std::vector<std::string> rocks;
    std::string spawnPoints;  // names of the spawn points, comma separated
    float lifetime = 8;       // as RespawnTrap's
    int falls = 0;
};

// Sizes its object's look to the box of its parent (a drawn zone of water or acid).
class FitToBox : public Behaviour {
public:
    VB_COMPONENT(FitToBox)
    void Start() override;
};

void RegisterHazardComponents(ComponentRegistry& r);

}  // namespace vb
