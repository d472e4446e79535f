#pragma once
// Things the hero breaks with sword and arrows: the treasure chests counted per map,
// the chest of each act's boss arena, crates and props, and the chest that also drops
// hearts and quivers; and the signpost that turns into a chest after a rewarded video.
//
// The six breakables are one design (Breakable) with a table of what differs
// (BreakableKindInfo, in breakables.cpp): how many fragments they burst into, what
// their break counts, and whether touches of traps and blasts wear them down.
#include <string>

#include "platform/audio.hpp"
#include "platform/loader.hpp"
#include "platform/physics.hpp"
#include "platform/render.hpp"
#include "player/hit_messages.hpp"

namespace vb {

class CoinsDrop;
class BillboardDrop;
struct BreakableKindInfo;

class Breakable : public Behaviour, public HitReceiver {
public:
    static constexpr int kMaxFragments = 8;
    explicit Breakable(const BreakableKindInfo& kind) : kind_(&kind) {}
    void Inspect(Inspector& in) override;
    void Start() override;
    // A sword or arrow hit: 2 health, whatever the record holds.
    void Damage(const AttackDetails& details) override;
    // A trap's or a blast's touch (crates and props only): the record's touchDmg.
    void TouchDamage(const AttackDetails& details) override;
    void Die();
    const BreakableKindInfo& kind() const { return *kind_; }
    int fragmentCount() const;
    bool isBroken() const { return broken_; }

    float maxHealth = 6, currentHealth = 0;
    float knockBackDeathSpeedX = 1, knockBackDeathSpeedY = 3;
    float deathTorque = 1, speed = 0.05f;
    std::string hitParticle;
    GameObject* alive = nullptr;
    GameObject* broken[kMaxFragments] = {};
    Rigidbody2D* rbBroken[kMaxFragments] = {};
    Rigidbody2D* rb = nullptr;
    CoinsDrop* coinsDrop = nullptr;
    Ref<GameObject> hitSound, destroySound;
    int hits = 0;

protected:
    // Step 1 of the break, after "Alive" is hidden: what else stops blocking.
    virtual void Opening() {}
    // What the kind does after the coins.
    virtual void Ending() {}
    void Hit();

private:
    const BreakableKindInfo* kind_;
    bool broken_ = false;
};

class Chest : public Breakable {
public:
    VB_COMPONENT(Chest)
    Chest();
    void Start() override;
    int achiveGoldChest = 0;

protected:
    void Ending() override;
};

// The chest of a boss arena: its break opens the way on (removes the arena's two
// blocking objects) and counts the boss's end.
class BossChest : public Breakable {
public:
    explicit BossChest(const BreakableKindInfo& kind) : Breakable(kind) {}
    void Inspect(Inspector& in) override;
    Ref<GameObject> pleaceBoss, wallBoss;

protected:
    void Ending() override;
};

class ChestBossAct1 : public BossChest {
public:
    VB_COMPONENT(ChestBossAct1)
    ChestBossAct1();
};

class ChestBossAct2 : public BossChest {
public:
    VB_COMPONENT(ChestBossAct2)
    ChestBossAct2();
};

class ChestBossAct3 : public BossChest {
public:
    VB_COMPONENT(ChestBossAct3)
    ChestBossAct3();
};

class BillboardChest : public Breakable {
public:
    VB_COMPONENT(BillboardChest)
    BillboardChest();
    void Start() override;
    BillboardDrop* billboardDrop = nullptr;

protected:
    void Ending() override;
};

// Crates and props: they block the way until broken and wear down under touches.
class DestroyObject : public Breakable {
public:
    VB_COMPONENT(DestroyObject)
    DestroyObject();
    void Start() override;
    BoxCollider2D* myCollider = nullptr;

protected:
    void Opening() override;
};

// The hearts and quivers a billboard chest may drop besides its coins.
class BillboardDrop : public Behaviour {
public:
    VB_COMPONENT(BillboardDrop)
    void Inspect(Inspector& in) override;
    void randomHealthPointInstantiate();
    void randomQuiverInstantiate();
    float knockBackHeatlhPointSpeedX = 1.5f, knockBackHeatlhPointSpeedY = 4;
    float knockBackQuiverSpeedX = 1.5f, knockBackQuiverSpeedY = 4;
    std::string healthPoint, Quiver;
    float ChangeDropHealthPoint = 0.5f, ChangeDropQuiver = 0.5f;

private:
    void Roll(float chance, const std::string& templ, float speedX, float speedY);
};

// A signpost: broken down, it offers a rewarded video ("ChestReward") and turns into a
// chest once the video pays out, or at once when no video is to be had.
class Billboard : public Behaviour, public HitReceiver {
public:
    VB_COMPONENT(Billboard)
    static Billboard* MyInstance();
    void Inspect(Inspector& in) override;
    void Start() override;
    void Damage(const AttackDetails& details) override;
    void Die();

    std::string chestDrop;
    Ref<GameObject> chestPos;
    float maxHealth = 6, currentHealth = 0;
    Ref<GameObject> hitSound;
    int offers = 0;  // videos offered
    bool gone = false;
};

void RegisterBreakableComponents(ComponentRegistry& r);

}  // namespace vb
