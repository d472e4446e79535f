#pragma once
// What the three act bosses share: the body with its health, damage intake (the hero's
// critical-hit roll), hit flash and health bar; the relay of the body's animation events
// and the behaviours that sit on its animator's states; the contact damage and the roar
// push; the arena's intro camera, activation trigger and closing gate; and the death
// sequence with its slow motion and the boss chest.
//
// A boss is built as an enemy is: the root object carries the act's boss component and
// the body's physics; its child "Alive" carries the sprite, the animator, the hittable
// collider and the touch trigger, and the animator's state behaviours. The boss finds
// "Alive" among its own children and looks the hero up at each use, so a respawned hero
// is found and, with no hero, nothing acts on him.
#include <string>
#include <string_view>

#include "platform/animator.hpp"
#include "platform/physics.hpp"
#include "platform/render.hpp"
#include "platform/sequence.hpp"
#include "platform/ui.hpp"
#include "player/hit_messages.hpp"

namespace vb {

class PlayerController;
class PlayerStat;

// The hero as a boss sees him, found at each use; none while he is being removed.
PlayerController* BossHero();
PlayerStat* BossHeroStat();
// The hero's position, false when there is none.
bool BossHeroPosition(Vec2& out);

class Boss : public Behaviour, public HitReceiver {
public:
    void Inspect(Inspector&) override;
    // The creation step shared by the three: full health, the body's parts, the bar.
    void Start() override;
    void Damage(const AttackDetails& details) override;

    virtual int act() const = 0;
    virtual int stage() const = 0;
    // The map whose analytics the boss's own damage events name ("1-14", "2-14", "3-8").
    std::string stageId() const;
    // Animation events of the body, relayed from "Alive" (BossEventRelay). True when the
    // boss has such an operation.
    virtual bool OnBodyEvent(std::string_view fn) { (void)fn; return false; }
    // The health bar's container was shown by the arena's activation trigger.
    virtual void ShowBar();

    // Faces the hero: the act 2 and act 3 rule (a turn of the whole boss about the
    // vertical axis when the hero is on the other side).
    void LookAtPlayer();
    // Turns the boss about the vertical axis (act 1: only while turning is allowed).
    virtual void Flip();
    // Whether the boss stands on the floor (the arena trigger turns only a boss that does).
    virtual bool onFloor() const { return true; }
    Vec2 bodyPosition() const;
    // Whether a circle at `at` (or at the body when unset) overlaps `mask`.
    bool Probe(const Ref<GameObject>& at, float radius, LayerMask mask) const;
    bool ProbeAt(Vec2 centre, float radius, LayerMask mask) const;
    void Shake(float duration, float magnitude);
    void PlayClip(const std::string& clip) const;
    // Moves the root straight toward `target` by at most `step`, landing exactly on it
    // when closer (the walk, the charge and the jump's travel).
    void MoveRootToward(Vec2 target, float step);

    // Tuning values.
    int currentHealth = 500;
    int damage = 10;  // contact damage
    float flashLenght = 0.3f;
    std::string deathChunkParticle = "DeathChunks", deathBloodParticle = "BloodBurst", hitParticle = "HitSpark";
    std::string hitAudio = "hit", CritDmgSound = "crit";
    WidgetRef healthBar{"BossHealthBar"}, barBoss{"BarBoss"}, bossName{"BossName"};
    std::string displayName;  // shown over the health bar
    float groundCheckRadius = 0.2f;
    LayerMask groundLayer = 0;

    // Filled on creation.
    int maxCurrentHealth = 0;
    Ref<GameObject> alive;
    Animator* anim = nullptr;
    Rigidbody2D* rb = nullptr;
    SpriteRenderer* enemySprite = nullptr;

    // State.
    int facingDirection = 1;
    bool isFlipped = false;
    bool isDead = false;
    bool flashActive = false;
    float flashCounter = 0;
    int hitsTaken = 0;

protected:
    // The roll of one hero hit; the act 2 boss cuts the base first.
    virtual DamageRoll Roll(const AttackDetails& details);
    // A hit that would hurt: false leaves it at that (the act 3 shield).
    virtual bool TakesHit() { return true; }
    virtual void ShowNumber(Vec3 at, int amount, bool critical);
    // After the health is lowered, before the flash (act 3: counter, hurt, bar).
    virtual void AfterHit(const DamageRoll& roll) { (void)roll; }
    // At the death, after the effects: the act 1 and 2 bosses hide the slider.
    virtual void OnKilled();
    // The per-frame work every boss does after its own: the bar and the flash.
    void CommonUpdate();
    void FlashStep();
    void SpawnHitParticle();
    void TurnRoot();
};

// On "Alive": the body's animation events go to the boss on its root.
class BossEventRelay : public Behaviour {
public:
    VB_COMPONENT(BossEventRelay)
    bool OnAnimationEvent(std::string_view function) override;
};

// A behaviour attached to one state of the boss body's animator (it sits on the body
// with the animator and hears the states it names). It reaches the boss at each entry.
class BossStateBehaviour : public Behaviour {
public:
    void Inspect(Inspector&) override;
    void OnStateEnter(Animator& a, const AnimState& s) final;
    void OnStateUpdate(Animator& a, const AnimState& s) final;
    void OnStateExit(Animator& a, const AnimState& s) final;
    // The state names it sits on, separated by commas.
    std::string state;

protected:
    virtual void Enter(Animator& a) { (void)a; }
    virtual void Tick(Animator& a) { (void)a; }
    virtual void Leave(Animator& a) { (void)a; }
    template <class T>
    T* BossOf() const {
        return gameObject().GetComponentInParent<T>();
    }

private:
    bool Mine(const AnimState& s) const;
};

// Contact damage of the boss's body to the hero (a trigger under "Alive").
class BossTouchDamage : public Behaviour {
public:
    void Inspect(Inspector&) override;
    void OnTriggerEnter(Collider2D& other) override { OnTriggerStay(other); }
    void OnTriggerStay(Collider2D& other) override;
    float ChangeTimeStopTime = 0.05f, RestoreSpeedStopTime = 10.f, DelayStopTime = 0.1f;
    int touches = 0;
};
class TouchDmg : public BossTouchDamage {
public:
    VB_COMPONENT(TouchDmg)
};
class TouchDmgBossAct2 : public BossTouchDamage {
public:
    VB_COMPONENT(TouchDmgBossAct2)
};

// The roar's push: the hero who meets it is thrown back in the boss's facing direction.
// The roar shows it for a moment (BossAct1::ShakeVoice).
class PushVoice : public Behaviour {
public:
    VB_COMPONENT(PushVoice)
    void OnTriggerEnter(Collider2D& other) override;
    int pushes = 0;
};

// The intro camera at the arena's entrance: when the hero walks in, the camera looks at
// the boss while the hero's controls are hidden and he cannot walk, the boss wakes, and
// everything returns at the end of the camera's animation. Its animator (on the same
// object) plays the state "intro" on the trigger "Start"; the clip's events call
// StopMovePlayer, StartIntroBoss and StartMovePlayer.
class BossIntroCamera : public Behaviour {
public:
    void Inspect(Inspector&) override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider2D& other) override;
    bool OnAnimationEvent(std::string_view fn) override;
    void OnStateEnter(Animator& a, const AnimState& s) override;

    void StopMovePlayer();
    void StartIntroBoss();
    void StartMovePlayer();

    Ref<GameObject> boss;   // the boss's root
    Ref<GameObject> focus;  // where the camera looks during the intro (the boss when unset)
    WidgetRef pause{"ButtonPause"}, attackBow{"ButtonBow"}, panelHero{"HealthBar"}, jump{"ButtonJump"},
        attack{"ButtonAttack"}, padMOve{"PadMove"}, dash{"ButtonDash"};
    float PlayerSpeed = 0;
    bool startFight = false;
    bool introRunning = false;
    Animator* anim = nullptr;
    BoxCollider2D* boxCollider = nullptr;

protected:
    // The act 1 camera turns the boss toward the hero every frame until the fight.
    virtual bool turnsBossEachFrame() const { return false; }
    virtual void OnCreated() {}
    void Controls(bool shown);
    Boss* TheBoss() const;
};
class BossCamera : public BossIntroCamera {
public:
    VB_COMPONENT(BossCamera)

protected:
    bool turnsBossEachFrame() const override { return true; }
};
class BossAct2Camera : public BossIntroCamera {
public:
    VB_COMPONENT(BossAct2Camera)

protected:
    void OnCreated() override;
};

// The arena's activation: when the hero walks in while the boss lives, the boss's bar
// (act 3: its guard counter) is shown and the trigger "activate" is set on `anim`.
class BossArenaTrigger : public Behaviour {
public:
    void Inspect(Inspector&) override;
    void Start() override;
    void OnTriggerEnter(Collider2D& other) override;
    Ref<GameObject> boss;
    Ref<GameObject> anim;  // the object whose animator hears "activate"; this one when unset
    // The fight's music starts and the map's stops (objects holding an AudioSource).
    Ref<GameObject> music, mapMusic;
    bool activated = false;

protected:
    virtual void Activate(Boss& b);
};
class ActiveBoss : public BossArenaTrigger {
public:
    VB_COMPONENT(ActiveBoss)

protected:
    void Activate(Boss& b) override;
};
class ActivateBossAct2 : public BossArenaTrigger {
public:
    VB_COMPONENT(ActivateBossAct2)
};

// The gate that closes the arena behind the hero: hidden walls ("PleaceFight", and for
// act 1 "Secret 1") appear when he leaves its trigger area on the arena side.
class ArenaGate : public Behaviour {
public:
    void Inspect(Inspector&) override;
    void Awake() override;
    void OnTriggerExit(Collider2D& other) override;
    // Which side of the gate the arena lies on: +1 right, -1 left.
    int arenaSide = 1;
    bool closed = false;

protected:
    virtual bool hasSecret() const { return true; }
    void ShowChildren(bool shown);
};
class ActivateGeate : public ArenaGate {
public:
    VB_COMPONENT(ActivateGeate)
};
class ActivateGeateBossAct2 : public ArenaGate {
public:
    VB_COMPONENT(ActivateGeateBossAct2)

protected:
    bool hasSecret() const override { return false; }
};

// The death sequence: the body disappears, the game runs in slow motion that climbs
// back to normal speed over `slowdownTimeLenght` real seconds, the kill is counted, and
// then the boss chest appears (the main chest at the first victory, the gold chest at
// later ones) and the boss object goes. The slow motion is one of the time scale's holds
// (platform/time.hpp): a pause during it stays a pause and the climb waits for it.
class BossDeath : public Behaviour {
public:
    void Inspect(Inspector&) override;
    void Start() override;
    void Update() override;

    virtual int act() const = 0;

    Ref<GameObject> boss, alive, goldChestBoss, mainChestBoss;
    Ref<GameObject> music;  // the fight's music, stopped at the kill
    std::string deathAudio = "boss_death";
    float slowdownTimeFactory = 0.2f;
    float slowdownTimeLenght = 2.f;
    bool lastHitBoss = false, activeHitBoss = false;
    int achievKillBoss = 0;
    bool chestShown = false;
    int bossMaxHealth = 0;  // the boss's full health, remembered once it is gone

protected:
    virtual void WhileAlive(bool shown) { (void)shown; }
    virtual void CountKill();
    Boss* TheBoss() const;
};
class Die : public BossDeath {
public:
    VB_COMPONENT(Die)
    int act() const override { return 1; }
};
class DieBossAct2 : public BossDeath {
public:
    VB_COMPONENT(DieBossAct2)
    int act() const override { return 2; }
};
class DieBossAct3 : public BossDeath {
public:
    VB_COMPONENT(DieBossAct3)
    void Inspect(Inspector&) override;
    int act() const override { return 3; }
    Ref<GameObject> EnemtSpawn, BossSpawn;

protected:
    void WhileAlive(bool shown) override;
    void CountKill() override;
};

// The map number of an act's boss map (14, 28, 36).
int BossMapOfAct(int act);

}  // namespace vb
