#pragma once
// Small parts every enemy carries: the floating health bar, the coin and heart drops
// of a death, the contact damage of its body, and the trigger that wakes a hidden enemy.
#include <string>

#include "platform/animator.hpp"
#include "platform/physics.hpp"
#include "platform/render.hpp"
#include "platform/sequence.hpp"
#include "player/hit_messages.hpp"

namespace vb {

class EnemyLife;
class PlayerStat;

// The bar is a small world-space object under the enemy rather than a screen widget:
// it costs no widget per enemy, is culled with the rest of the world, needs no
// screen-point conversion (so it behaves the same headless) and cannot outlive its
// enemy in the UI tree. `slider` holds a "Fill" child whose width shows the value.
class HealthBarEnemy : public Behaviour {
public:
    VB_COMPONENT(HealthBarEnemy)
    void Inspect(Inspector& in) override;
    void Awake() override;
    void LateUpdate() override;

    // Value first, then the maximum, as a slider takes them; recolours the fill.
    void SetHealth(float health, float maxHealth);
    // Waits `time` game seconds, then hides the bar.
    Sequence healthBarActive(float time);
    void Show();
    // Down at once, whatever time was left (the bar of a dead enemy).
    void Hide();
    bool shown() const;
    float Normalized() const;

    // Tuning values.
    Ref<GameObject> slider;
    Ref<GameObject> follow;  // the living body; the bar's own object when unset
    Color low{0.9f, 0.15f, 0.1f, 1}, High{0.3f, 0.95f, 0.3f, 1};
    Vec3 offSet{0, 1, 0};
    float width = 1.f;

    float value = 0, maxValue = 1;
    Color fillColor;

private:
    GameObject* fill_ = nullptr;
    SpriteRenderer* fillSprite_ = nullptr;
};

// Gives a spawned pickup its throw: (speedX x r1 x hero facing, speedY x r2),
// r1 in [0.1, 1], r2 in [1, 1.5]. Pickups without a body just lie where they appear.
void ThrowDrop(GameObject& drop, float speedX, float speedY);

class CoinsDrop : public Behaviour {
public:
    VB_COMPONENT(CoinsDrop)
    void Inspect(Inspector& in) override;
    void Awake() override;
    void randomCoinsDrop();
    Vec3 dropPosition() const;

    float knockBackCoinSpeedX = 2, knockBackCoinSpeedY = 4;
    std::string goldCoin, silverCoin, bronzeCoin;
    float ChangeDropGold = 0.05f, ChangeDropSilver = 0.2f, ChangeDropBronze = 0.6f;
    float maxChangeDropAllCoins = 3;
    float countChangeDropAllCoins = 0;
    // Where drops appear: the living body, which walks away from the root.
    Ref<GameObject> at;
};

class HealthDrop : public Behaviour {
public:
    VB_COMPONENT(HealthDrop)
    void Inspect(Inspector& in) override;
    void Awake() override;
    void randomHearthInstantiate();
    void randomHearthSmallInstantiate();

    float knockBackCoinSpeedX = 2, knockBackCoinSpeedY = 4;
    std::string hearth, hearthSmall;
    float ChangeDropHearth = 0.1f, ChangeDropHearthSmall = 0.2f;
    bool drop = false;
    Ref<GameObject> at;

private:
    void Roll(float chance, const std::string& templ);
};

// On an enemy's contact trigger: hurts the hero every physics step of contact outside
// his damage break. It sits on the living body, so it moves with it and vanishes when
// the body is hidden at death; a dying enemy hurts no more in the meantime. After a
// touch that hurt, the enemy is told "FlipTouchOrAttack" (the bats' touch does not).
class touchDmg : public Behaviour {
public:
    VB_COMPONENT(touchDmg)
    void Inspect(Inspector& in) override;
    void Awake() override;
    void Start() override;
    void OnTriggerEnter(Collider2D& other) override;
    void OnTriggerStay(Collider2D& other) override;
    std::string_view ContactTag() const override { return "Player"; }

    int touchDamage = 10;
    float ChangeTimeStopTime = 0.05f, RestoreSpeedStopTime = 10, DelayStopTime = 0.1f;
    float duration = 0.07f, magnitude = 0.02f;
    AttackDetails attackDetails;

protected:
    bool flipsOwner_ = true;

private:
    Ref<EnemyLife> owner_;
    // The stat of the hero last touched: a touch lasts many steps, and a search of his
    // many behaviours at each took most of a step's contacts. An object only gains
    // behaviours, so the first stat found on him stays the first while he lives.
    Ref<GameObject> touchedHero_;
    Ref<PlayerStat> touchedStat_;
};

class TouchDmgBat : public touchDmg {
public:
    VB_COMPONENT(TouchDmgBat)
    TouchDmgBat() { flipsOwner_ = false; }
};

// A placeholder that wakes a hidden enemy when the hero comes near.
class ActivateEnemy : public Behaviour {
public:
    VB_COMPONENT(ActivateEnemy)
    void Inspect(Inspector& in) override;
    void Awake() override;
    void OnTriggerEnter(Collider2D& other) override;

    Ref<GameObject> anim;  // the object whose animator gets "start"
    Ref<GameObject> Mandrake;
    float lockPos = 0;  // a 2D object has no second and third angle to hold
    SpriteRenderer* sprite = nullptr;
    bool woken = false;
};

// The red slime's remains: follow the body and sound while the burst plays.
class DeathSlimeRed : public Behaviour {
public:
    VB_COMPONENT(DeathSlimeRed)
    void Inspect(Inspector& in) override;
    void Update() override;
    bool OnAnimationEvent(std::string_view function) override;
    void StartSound();
    void EndSound();

    Ref<GameObject> alive;
    std::string activateTrap;
    int voice = -1;
};

// Removes its object once the named animator state has played for its length.
class EndAnimationDeathSlimeRed : public Behaviour {
public:
    VB_COMPONENT(EndAnimationDeathSlimeRed)
    void Inspect(Inspector& in) override;
    void OnStateEnter(Animator& animator, const AnimState& state) override;
    std::string state = "burst";
};

}  // namespace vb
