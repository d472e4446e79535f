#pragma once
// The hero's vitals: health built from the equipment, the two damage paths, the
// invulnerability window with its red and white flash, the heal, the death path with
// its counters and the respawn decision; and the on-screen health bar.
#include <string>

#include "platform/animator.hpp"
#include "platform/object.hpp"
#include "platform/render.hpp"
#include "platform/sequence.hpp"
#include "platform/ui.hpp"
#include "player/respawn_hooks.hpp"

namespace vb {

// A bounded value: writes are clamped to 0 .. maximum.
class Stat : public Behaviour {
public:
    VB_COMPONENT(Stat)
    static Stat* MyInstance();
    float MyMaxValue() const { return maxValue_; }
    void SetMyMaxValue(float v) { maxValue_ = v; }
    float MyCurrentValue() const { return currentValue; }
    void SetMyCurrentValue(float v) { currentValue = Clamp(v, 0.f, maxValue_); }
    void Initialize(float current, float max) {
        maxValue_ = max;
        SetMyCurrentValue(current);
    }
    float currentValue = 0;

private:
    float maxValue_ = 0;
};

class PlayerStat : public Behaviour {
public:
    VB_COMPONENT(PlayerStat)
    static PlayerStat* MyInstance();
    void Inspect(Inspector&) override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

    void DecreaseHealth(int amountMin, int amountMax);
    void DecreaseHealthTouchDmg(int amount);
    // Runs once per hero and only at 0 health: the callers' second call after the
    // death path, or a call that reaches a freshly respawned hero, changes nothing.
    void Die();
    void IncreaseHealth(int healthPercent);

    // Tuning values.
    std::string deathChunkParticle, deathBllodParticle;  // templates
    Ref<GameObject> increaseHealthAnim;
    float initHealth = 100;
    std::string takeDmg;  // sound
    float critChange = 0;
    float flashLenght = 1.f;
    // How far below the lowest ground of the map a falling hero may drop before the
    // fall kills him (as a trap does); open pits have nothing else to stop him.
    float fallDepth = 4.f;

    // State.
    Stat* health = nullptr;
    float healthAdd = 0, armorHealth = 0, boostLife = 0;
    Animator* anim = nullptr;
    SpriteRenderer* playerSprite = nullptr;
    Ref<DeathPanelHost> RespawnInfo;
    int attackDmgMin = 0, attackDmgMax = 0;
    float HP = 0;
    bool damagebreak = false;
    int damage = 0;
    int amountMin = 0, amountMax = 0;
    int increaseHealth = 0;
    bool increaseHp = false;
    bool dmg = false;
    float flashCounter = 0;
    bool flashRunning = false;
    bool colorchange = true;
    int playerDieAchiveMonster = 0, playerDieAchiveTrap = 0;
    bool dead = false;  // Die() has run for this hero
    float fallLimit = 0;  // the height below which the fall kills him; see fallDepth
    bool hasFallLimit = false;

private:
    Sequence Flash();
    void Tint(Color c, bool flat);
    void RespawnDecision();
    void PlayTakeDmg();
};

class HeroHealthBar : public Behaviour {
public:
    VB_COMPONENT(HeroHealthBar)
    static HeroHealthBar* MyInstance();
    void Inspect(Inspector&) override;
    void Start() override;
    void Update() override;

    std::string healthBar = "HealthBar";  // slider
    std::string hpText = "HealthText";    // label
    std::string barRawImage = "HealthBarFill";
    // The maximum of the hero last seen, shown after his death until the next one lives.
    float healtStat = 0;
    Ref<PlayerStat> stat;
    Ref<GameObject> player;

private:
    // The health text last written and what it was made of: the bar is refreshed every
    // frame and its numbers change now and then, and making the text anew took most of
    // its frame.
    std::string shownText_;
    int shownHealth_ = 0;
    float shownMax_ = 0;
    bool shown_ = false;
};

// The heal effect's look: a glow that shows while its animator plays the state "on"
// (entered through the flag "increaseHealth") and fades when it leaves.
class HealGlow : public Behaviour {
public:
    VB_COMPONENT(HealGlow)
    void Inspect(Inspector&) override;
    void Update() override;
    std::string onState = "on";
    float fadeSpeed = 3.f;  // alpha per second
    float alpha = 0;
};

// Leaves the active scene for itself again: by its index when the scene table has it,
// else by its file (a map opened directly).
void ReloadActiveScene();

}  // namespace vb
