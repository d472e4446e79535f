#pragma once
// The enemy base: an Entity on the enemy's root object drives a small finite state
// machine whose states (states.hpp) decide what the enemy does. The living body sits on
// the child "Alive" (physics body, animator, sprite, hit colliders, the relay of
// attack-animation events); the sensor and attack points sit under it and turn with it.
//
// Per physics step: the current state's PhysicsUpdate (its sensor checks), then the
// knockback end. Per frame: the health bar, the current state's LogicUpdate (where the
// kinds change state), then the hit flash. Hits arrive as the messages "Damage" (the
// hero) and "DamageTrap" (traps) on the root.
#include <memory>
#include <string>
#include <vector>

#include "enemies/tuning.hpp"
#include "platform/animator.hpp"
#include "platform/physics.hpp"
#include "platform/render.hpp"
#include "platform/sequence.hpp"
#include "player/hit_messages.hpp"

namespace vb {

class Entity;
class State;
class AttackState;
class HealthBarEnemy;
class CoinsDrop;
class HealthDrop;
class AnimationToStateMachine;

class FiniteStateMachine {
public:
    State* currentState = nullptr;
    void Initialize(State* startingSate);
    // No guard: changing to the current state runs its Exit and Enter again.
    void ChangeState(State* newState);
};

class State {
public:
    State(Entity* entity, FiniteStateMachine* stateMachine, std::string animBoolName);
    virtual ~State() = default;
    State(const State&) = delete;

    virtual void Enter();
    virtual void Exit();
    virtual void LogicUpdate() {}
    virtual void PhysicsUpdate() { DoChecks(); }
    virtual void DoChecks() {}

    FiniteStateMachine* stateMachine;
    Entity* entity;
    double StartTime = 0;  // game clock at the last entry
    std::string animBoolName;
};

// Whatever the map counts as an enemy, whether it runs the state machine (Entity) or
// flies outside it (the bats): it takes the hit messages and knows when it is dying.
class EnemyLife : public Behaviour, public HitReceiver {
public:
    // A hit that took the health to 0 or below has been taken; later hits are ignored.
    virtual bool dying() const = 0;
};

// The achievement counters an enemy's death may raise (SettingsStore integers).
enum class KillCounter { None, Slimes, Frogs, Bats };
// Adds one kill to the counter, stores it at once and returns the new count (0 for None).
int AddKill(KillCounter counter);

class Entity : public EnemyLife {
public:
    VB_COMPONENT(Entity)
    // The first live enemy of the scene, cached and re-found once it is gone.
    static Entity* MyInstance();

    void Inspect(Inspector& in) override;
    // The creation step: a kind sets `entityData` before running this, then builds its
    // states and initialises the machine.
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

    virtual void SetVelocity(float velocity);
    virtual void SetVelocity(float velocity, Vec2 angle, int direction);
    virtual bool CheckWall();
    virtual bool CheckLedge();
    virtual bool CheckPlayerInMinAgroRange();
    virtual bool CheckPlayerInMaxAgroRange();
    virtual bool CheckPlayerInCloseRangeAction();
    void Damage(const AttackDetails& details) override;
    void DamageTrap(const AttackDetails& details) override;
    virtual void Flip();

    void Knockback(int direction);
    void KnockbackCrit(int direction);
    void CheckKnockback();
    void FlipTouchOrAttack() override;
    void FlashDamageActive();
    // Shows the bar and restarts its hide sequence: visible until 6 s after the last hit.
    void HealthBarActive();

    bool dying() const override { return isDead || isDeadOnTrap; }
    // The current state's animator flag ("move", "dead"): what it is doing, by name.
    const char* currentStateName() const;
    Vec2 alivePosition() const;
    // The hero's facing, +1 when there is no hero (an arrow still flying after his death).
    static int HeroFacing();

    // Sounds by clip name; `detected` is silenced for good at death.
    void PlayDetected();
    void StopDetected();
    static void PlayClip(const std::string& clip);

    // Tuning values.
    std::string tuning;  // data/tuning/<tuning>.json; the kind's own name when empty
    Ref<GameObject> wallCheck, ledgeCheck, playerCheck;
    std::string hitDmg, CritDmgSound, death, detected;

    // Filled on creation.
    FiniteStateMachine stateMachine;
    const D_Entity* entityData = nullptr;
    HealthBarEnemy* healthBarEnemy = nullptr;
    ::vb::CoinsDrop* CoinsDrop = nullptr;
    HealthDrop* healthDrop = nullptr;
    Rigidbody2D* rb = nullptr;
    Animator* anim = nullptr;
    Ref<GameObject> alive;
    AnimationToStateMachine* atsm = nullptr;
    SpriteRenderer* enemySprite = nullptr;

    // State.
    int facingDirection = 1;
    Vec2 velocityWorkspace;
    SequenceId HBarEnemy;
    float currentHealth = 0;
    bool isDead = false;
    bool isDeadOnTrap = false;
    bool flashActive = false;
    float flashCounter = 0;
    double knockbackStartTime = 0;
    bool knockack = false;
    bool detectedCheckSound = false;
    bool detectedDisabled = false;

protected:
    // The kind's states, made once at its creation and owned here.
    std::vector<std::unique_ptr<State>> states_;
    template <class S, class Owner, class... A>
    S* AddState(Owner* owner, A&&... args) {
        auto s = std::make_unique<S>(owner, std::forward<A>(args)...);
        S* raw = s.get();
        states_.push_back(std::move(s));
        return raw;
    }
    // The reaction of a patrolling enemy to a hero hit it did not see coming, once the
    // near ray has lost him: it turns on the hero when he faces the way the enemy
    // faces (he hit it from behind), else it looks around. A hero in the air or thrown
    // back leaves it for a later frame; a dying enemy only forgets the hit.
    void ReactToTouch(bool& touchDmage, State* playerDetected, State* lookAround);
    // The damage both hit paths share once the health is known: particle, death, shake.
    void SpawnHitParticle();
    void DieHere();
    void ShakeCamera();
    bool Ray(const Ref<GameObject>& from, Vec2 dir, float distance, LayerMask mask) const;
    // The three player checks share origin, direction and mask and differ only in
    // reach, so one ray of the longest reach serves them all: each compares the nearest
    // hit with its own length. The ray is kept for the physics step (the body moves
    // only there) and cast again after a turn.
    float PlayerRayDistance();
    struct PlayerRay {
        bool valid = false;
        double step = 0;
        int facing = 0;
        Vec2 origin;
        float distance = 0;
    } playerRay_;
    int detectedVoice_ = -1;
};

// On "Alive": relays the attack animation's events to the attack state entered last,
// and stops the animator while the sprite is out of every camera's view.
class AnimationToStateMachine : public Behaviour {
public:
    VB_COMPONENT(AnimationToStateMachine)
    void Awake() override;
    bool OnAnimationEvent(std::string_view function) override;
    bool WatchesVisibility() const override { return true; }
    void OnBecameVisible() override;
    void OnBecameInvisible() override;
    void TriggerAttack();
    void FinishAttack();
    void FinishAttackCheck();
    void SoundAttack();

    AttackState* attackState = nullptr;
    Animator* anim = nullptr;
};

}  // namespace vb
