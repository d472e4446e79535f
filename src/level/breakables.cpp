#include "level/breakables.hpp"

#include <algorithm>

#include "enemies/support.hpp"
#include "level/map_hooks.hpp"
#include "level/trap_touch.hpp"
#include "platform/runtime.hpp"
#include "player/player_controller.hpp"
#include "progression/keys.hpp"

namespace vb {

struct BreakableKindInfo {
    const char* name;
    int fragments;
    bool countsChest;   // counted as placed and opened; raises "collectGoldChest"
    int bossAct;        // a boss arena's chest (1..3), or 0
    bool touchDamage;   // worn down by traps and blasts; blocks until broken
};

namespace {

const BreakableKindInfo kChest{"Chest", 6, true, 0, false};
const BreakableKindInfo kChestBoss1{"ChestBossAct1", 6, false, 1, false};
const BreakableKindInfo kChestBoss2{"ChestBossAct2", 6, false, 2, false};
const BreakableKindInfo kChestBoss3{"ChestBossAct3", 6, false, 3, false};
const BreakableKindInfo kBillboardChest{"BillboardChest", 6, false, 0, false};
const BreakableKindInfo kDestroyObject{"DestroyObject", 8, false, 0, true};

// The spread added to the fragments' launch, by fragment: x range, then y range.
struct Spread {
    float x0, x1, y0, y1;
};
constexpr Spread kSpread[Breakable::kMaxFragments] = {
    {0.1f, 2.f, 0.1f, 3.f}, {1.f, 3.f, 0.5f, 3.f}, {0.1f, 2.5f, 0.1f, 3.f}, {1.5f, 3.f, 0.8f, 3.f},
    {0.2f, 2.f, 0.6f, 3.f}, {1.f, 3.f, 1.5f, 3.f}, {0.1f, 1.5f, 1.f, 3.f},  {0.5f, 3.f, 2.f, 3.f},
};

AudioSource* SourceOf(const Ref<GameObject>& holder) { return holder ? holder->GetComponent<AudioSource>() : nullptr; }

int HeroFacing() {
    auto* hero = PlayerController::MyInstance();
    return hero ? hero->facingDirection : 1;
}

LevelTallyHost* Tally() { return ActiveScene().Instance<LevelTallyHost>(); }

}  // namespace

Chest::Chest() : Breakable(kChest) {}
ChestBossAct1::ChestBossAct1() : BossChest(kChestBoss1) {}
ChestBossAct2::ChestBossAct2() : BossChest(kChestBoss2) {}
ChestBossAct3::ChestBossAct3() : BossChest(kChestBoss3) {}
BillboardChest::BillboardChest() : Breakable(kBillboardChest) {}
DestroyObject::DestroyObject() : Breakable(kDestroyObject) {}

int Breakable::fragmentCount() const { return kind_->fragments; }

void Breakable::Inspect(Inspector& in) {
    in.Field("maxHealth", maxHealth);
    in.Field("knockBackDeathSpeedX", knockBackDeathSpeedX);
    in.Field("knockBackDeathSpeedY", knockBackDeathSpeedY);
    in.Field("deathTorque", deathTorque);
    in.Field("speed", speed);
    in.Field("hitParticle", hitParticle, RefKind::Template);
    in.Object("hitSound", hitSound);
    in.Object("destroySound", destroySound);
}

void Breakable::Start() {
    currentHealth = maxHealth;
    GameObject& o = gameObject();
    alive = o.Find("Alive");
    if (alive) {
        rb = alive->GetComponent<Rigidbody2D>();
        alive->SetActive(true);
    }
    for (int i = 0; i < fragmentCount(); ++i) {
        broken[i] = o.Find(i == 0 ? std::string("Broken") : "Broken" + std::to_string(i));
        if (!broken[i]) continue;
        rbBroken[i] = broken[i]->GetComponent<Rigidbody2D>();
        broken[i]->SetActive(false);
    }
    coinsDrop = o.GetComponent<CoinsDrop>();
}

void Breakable::Hit() {
    ++hits;
    if (auto* s = SourceOf(hitSound)) s->Play();
    if (!hitParticle.empty() && alive)
        gameObject().scene().Instantiate(hitParticle, alive->position(), HeroFacing() == 1 ? 0.f : 180.f);
    if (currentHealth <= 0) Die();
}

void Breakable::Damage(const AttackDetails&) {
    // Whatever else reaches it in the step of its break (a second collider in the sword's
    // circle, an arrow, a trap) finds it broken already.
    if (broken_) return;
    currentHealth -= 2;
    Hit();
}

void Breakable::TouchDamage(const AttackDetails& details) {
    if (broken_ || !kind_->touchDamage) return;
    currentHealth -= static_cast<float>(details.touchDmg);
    Hit();
}

void Breakable::Die() {
    if (broken_) return;
    broken_ = true;
    if (auto* s = SourceOf(destroySound)) s->Play();
    GameObject& o = gameObject();
    Vec3 at = alive ? alive->position() : o.position();
    if (alive) alive->SetActive(false);
    Opening();
    int f = HeroFacing();
    auto& rnd = Rt().random();
    for (int i = 0; i < fragmentCount(); ++i) {
        if (!broken[i]) continue;
        broken[i]->SetActive(true);
        broken[i]->SetPosition(at);
    }
    for (int i = 0; i < fragmentCount(); ++i) {
        Rigidbody2D* body = rbBroken[i];
        if (!broken[i] || !body) continue;
        body->PushTransform();
        const Spread& sp = kSpread[i];
        float r1 = rnd.Range(sp.x0, sp.x1);
        float r2 = rnd.Range(sp.y0, sp.y1);
        body->SetVelocity({(knockBackDeathSpeedX + r1) * static_cast<float>(f), knockBackDeathSpeedY + r2});
    }
    for (int i = 0; i < fragmentCount(); ++i)
        if (broken[i] && rbBroken[i]) rbBroken[i]->AddTorqueImpulse(speed * deathTorque * static_cast<float>(-f));
    if (coinsDrop) coinsDrop->randomCoinsDrop();
    Ending();
    // The whole object goes later, its fragments with it.
    o.scene().Destroy(&o, 5.f);
}

// --- the kinds' endings -------------------------------------------------------------------

void Chest::Start() {
    Breakable::Start();
    // Each chest counts itself, so the map knows how many it holds.
    if (auto* t = Tally()) t->CountChestPlaced();
}

void Chest::Ending() {
    if (auto* t = Tally()) t->CountChestOpened();
    auto& store = Rt().store();
    achiveGoldChest = keys::Get(store, keys::collectGoldChest) + 1;
    keys::Set(store, keys::collectGoldChest, achiveGoldChest);
}

void BossChest::Inspect(Inspector& in) {
    Breakable::Inspect(in);
    in.Object("pleaceBoss", pleaceBoss);
    in.Object("wallBoss", wallBoss);
}

void BossChest::Ending() {
    if (auto* t = Tally()) t->CountBossChest(kind().bossAct);
    Scene& scene = gameObject().scene();
    if (pleaceBoss) scene.Destroy(pleaceBoss.get());
    if (wallBoss) scene.Destroy(wallBoss.get());
}

void BillboardChest::Start() {
    Breakable::Start();
    billboardDrop = gameObject().GetComponent<BillboardDrop>();
}

void BillboardChest::Ending() {
    if (!billboardDrop) return;
    billboardDrop->randomHealthPointInstantiate();
    billboardDrop->randomQuiverInstantiate();
}

void DestroyObject::Start() {
    Breakable::Start();
    myCollider = gameObject().GetComponent<BoxCollider2D>();
}

void DestroyObject::Opening() {
    // Broken, the prop no longer blocks. A trigger left on its layer would still be found
    // by the ground probes of the hero and the enemies (he could jump off the air where it
    // stood), so the box is switched off rather than made a trigger.
    if (myCollider) myCollider->SetEnabled(false);
}

// --- extra drops --------------------------------------------------------------------------

void BillboardDrop::Inspect(Inspector& in) {
    in.Field("knockBackHeatlhPointSpeedX", knockBackHeatlhPointSpeedX);
    in.Field("knockBackHeatlhPointSpeedY", knockBackHeatlhPointSpeedY);
    in.Field("knockBackQuiverSpeedX", knockBackQuiverSpeedX);
    in.Field("knockBackQuiverSpeedY", knockBackQuiverSpeedY);
    in.Field("healthPoint", healthPoint, RefKind::Template);
    in.Field("Quiver", Quiver, RefKind::Template);
    in.Field("ChangeDropHealthPoint", ChangeDropHealthPoint, 0.f, 1.f);
    in.Field("ChangeDropQuiver", ChangeDropQuiver, 0.f, 1.f);
}

void BillboardDrop::Roll(float chance, const std::string& templ, float speedX, float speedY) {
    if (chance == 0) return;
    float u = Rt().random().Range(0.f, 1.f);
    if (!(u < chance) || templ.empty()) return;
    GameObject& drop = gameObject().scene().Instantiate(templ, gameObject().position());
    ThrowDrop(drop, speedX, speedY);
}

void BillboardDrop::randomHealthPointInstantiate() {
    Roll(ChangeDropHealthPoint, healthPoint, knockBackHeatlhPointSpeedX, knockBackHeatlhPointSpeedY);
}

void BillboardDrop::randomQuiverInstantiate() {
    Roll(ChangeDropQuiver, Quiver, knockBackQuiverSpeedX, knockBackQuiverSpeedY);
}

// --- signpost -----------------------------------------------------------------------------

Billboard* Billboard::MyInstance() { return ActiveScene().Instance<Billboard>(); }

void Billboard::Inspect(Inspector& in) {
    in.Field("chestDrop", chestDrop, RefKind::Template);
    in.Object("chestPos", chestPos);
    in.Field("maxHealth", maxHealth);
    in.Object("hitSound", hitSound);
}

void Billboard::Start() { currentHealth = maxHealth; }

void Billboard::Damage(const AttackDetails& details) {
    if (gone) return;
    // The game's one generator, not a fresh one per hit: the same seed plays the same.
    int roll = Rt().random().Range(details.damageAmountMin, details.damageAmountMax);
    currentHealth -= static_cast<float>(roll);
    if (auto* s = SourceOf(hitSound)) s->Play();
    if (currentHealth > 0) return;
    RewardedAds* ads = Rt().services().ads;
    if (ads && ads->IsAvailable("ChestReward")) {
        ++offers;
        // The reward reaches this signpost only, and only while it stands: a second
        // reward, or one that comes after it is gone, finds nothing to do. The game's
        // ads handler logs the placement's events before it.
        ShowRewardedVideo(ads, "ChestReward", [self = Ref<Billboard>(this)] {
            if (Billboard* b = self.get(); b && !b->gone) b->Die();
        });
        return;
    }
    Die();
}

void Billboard::Die() {
    if (gone) return;
    gone = true;
    GameObject& o = gameObject();
    Vec3 at = chestPos ? chestPos->position() : o.position();
    if (!chestDrop.empty()) o.scene().Instantiate(chestDrop, at);
    o.scene().Destroy(&o);
}

void RegisterBreakableComponents(ComponentRegistry& r) {
    r.Add<Chest>();
    r.Add<ChestBossAct1>();
    r.Add<ChestBossAct2>();
    r.Add<ChestBossAct3>();
    r.Add<BillboardChest>();
    r.Add<DestroyObject>();
    r.Add<BillboardDrop>();
    r.Add<Billboard>();
}

}  // namespace vb
