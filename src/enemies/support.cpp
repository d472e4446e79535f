/*
 * Runs the parts that work beside an enemy's states: a bar that follows the body, drops that are
 * rolled and thrown, contact damage, and small behaviours for waking an enemy and for a burst's
 * sound and removal. Awake must come first, as it finds the bar's fill and copies the coin budget
 * and the touch damage that later calls use. Both drop components spawn a template and hand it to
 * ThrowDrop. Contact damage goes to the hero's PlayerStat, then a message goes back to the enemy,
 * and a camera shake closes the touch.
 */
#include "enemies/support.hpp"

#include <set>

#include "enemies/enemy_analytics.hpp"
#include "enemies/entity.hpp"
#include "platform/audio.hpp"
#include "platform/log.hpp"
#include "platform/runtime.hpp"
#include "player/feedback.hpp"
#include "player/player_stat.hpp"
#include "player/respawn_hooks.hpp"

namespace vb {

// --- health bar ----------------------------------------------------------------------------

void HealthBarEnemy::Inspect(Inspector& in) {
    in.Object("slider", slider);
    in.Object("follow", follow);
    in.Field("low", low);
    in.Field("High", High);
    in.Field("offSet", offSet);
    in.Field("width", width, 0.05f);
}

// Until this has run there is no fill to resize, so SetHealth would only store its numbers and
// colour. The bar starts hidden and waits for Show.
void HealthBarEnemy::Awake() {
    if (GameObject* s = slider.get()) {
        fill_ = s->Find("Fill");
        if (fill_) fillSprite_ = fill_->GetComponent<SpriteRenderer>();
        s->SetActive(false);
    }
}

// A hidden bar is not moved, which is why Show has to place it as well.
void HealthBarEnemy::LateUpdate() {
    GameObject* s = slider.get();
    if (!s || !s->activeSelf()) return;
    GameObject* target = follow ? follow.get() : &gameObject();
    s->SetPosition(target->position() + offSet);
}

// A maximum of zero or less gives an empty bar instead of a division by zero. 30 of 120 gives
// 0.25, and health above the maximum is held at 1.
float HealthBarEnemy::Normalized() const { return maxValue > 0 ? Clamp01(value / maxValue) : 0.f; }

void HealthBarEnemy::SetHealth(float health, float maxHealth) {
    value = health;
    maxValue = maxHealth;
    float t = Normalized();
    fillColor = Color::Lerp(low, High, t);
    if (fill_) {
        // Only the scale follows the value; the position depends on the full width alone. With
        // width 2 and t 0.25 the scale is 0.5 and x stays at -1.
        fill_->transform.localScale = {t * width, 1};
        fill_->SetLocalPosition({-width * 0.5f, 0, 0});
    }
    if (fillSprite_) fillSprite_->color = fillColor;
}

// The slider is looked up after the wait, since it may be gone by then. Each run hides the bar
// when its own time ends, even if Show was called meanwhile, so a caller who wants a longer
// display must stop the earlier run.
Sequence HealthBarEnemy::healthBarActive(float time) {
    co_await WaitForSeconds(time);
    if (GameObject* s = slider.get()) s->SetActive(false);
}

void HealthBarEnemy::Show() {
    GameObject* s = slider.get();
    if (!s) return;
    s->SetActive(true);
    GameObject* target = follow ? follow.get() : &gameObject();
    // Placed at once, or the bar could appear where it was last hidden.
    s->SetPosition(target->position() + offSet);
}

void HealthBarEnemy::Hide() {
    if (GameObject* s = slider.get()) s->SetActive(false);
}

bool HealthBarEnemy::shown() const {
    GameObject* s = slider.get();
    return s && s->activeSelf();
}

// --- drops ---------------------------------------------------------------------------------

void ThrowDrop(GameObject& drop, float speedX, float speedY) {
    auto& rnd = Rt().random();
    // Both numbers are drawn before the body is looked for, so a drop without one uses up the same
    // share of the random sequence.
    float r1 = rnd.Range(0.1f, 1.f);
    float r2 = rnd.Range(1.f, 1.5f);
    auto* body = drop.GetComponent<Rigidbody2D>();
    if (!body) {
        // A drop that cannot fly hangs where it appeared: a fault of its template, said
        // once rather than left to be noticed in play.
        static std::set<std::string> told;
        // The insert succeeds only for a name not seen before, and the set lasts for the whole
        // run, so each template is reported once.
        if (told.insert(drop.templateName).second)
            LogLine("drops: \"" + drop.templateName + "\" has no body, so it cannot be thrown");
        return;
    }
    // With speeds 2 and 4, r1 0.5, r2 1.25 and a facing of -1, the impulse is (-1, 5).
    body->AddImpulse({speedX * r1 * static_cast<float>(Entity::HeroFacing()), speedY * r2});
}

namespace {
Vec3 DropAt(const Ref<GameObject>& at, const GameObject& self) {
    return at ? at->position() : self.position();
}
}  // namespace

void CoinsDrop::Inspect(Inspector& in) {
    in.Field("knockBackCoinSpeedX", knockBackCoinSpeedX);
    in.Field("knockBackCoinSpeedY", knockBackCoinSpeedY);
    in.Field("goldCoin", goldCoin, RefKind::Template);
    in.Field("silverCoin", silverCoin, RefKind::Template);
    in.Field("bronzeCoin", bronzeCoin, RefKind::Template);
    // The three chances are separate limits for one roll, so they need not add up to 1.
    in.Field("ChangeDropGold", ChangeDropGold, 0, 1);
    in.Field("ChangeDropSilver", ChangeDropSilver, 0, 1);
    in.Field("ChangeDropBronze", ChangeDropBronze, 0, 1);
    in.Field("maxChangeDropAllCoins", maxChangeDropAllCoins, 0);
    in.Object("at", at);
}

void CoinsDrop::Awake() { countChangeDropAllCoins = maxChangeDropAllCoins; }

Vec3 CoinsDrop::dropPosition() const { return DropAt(at, gameObject()); }

// Spends the coin budget in passes. One roll is held against all three chances, so a low roll pays
// several coins: with the defaults 0.03 gives gold, silver and bronze, 0.1 gives silver and
// bronze, and 0.8 gives nothing. The budget is not refilled here, so a second call drops nothing.
void CoinsDrop::randomCoinsDrop() {
    if (countChangeDropAllCoins <= 0) return;
    struct Coin {
        float chance;
        const std::string* templ;
    };
    const Coin coins[] = {{ChangeDropGold, &goldCoin}, {ChangeDropSilver, &silverCoin}, {ChangeDropBronze, &bronzeCoin}};
    Scene& scene = gameObject().scene();
    while (countChangeDropAllCoins > 0) {
        float v = Rt().random().Range(0.f, 1.f);
        bool any = false;
        for (const Coin& c : coins) {
            if (!(v < c.chance)) continue;
            any = true;
            // The budget can run out within a pass. Gold is tried first, so the cheaper coins are
            // the ones cut off.
            if (countChangeDropAllCoins <= 0) return;
            countChangeDropAllCoins -= 1;
            // A coin without a template has already cost its unit of the budget, though nothing
            // appears.
            if (c.templ->empty()) continue;
            GameObject& coin = scene.Instantiate(*c.templ, dropPosition());
            ThrowDrop(coin, knockBackCoinSpeedX, knockBackCoinSpeedY);
        }
        // A miss costs one unit too. Every pass therefore lowers the count, and the loop must end.
        if (!any) countChangeDropAllCoins -= 1;
    }
}

void HealthDrop::Inspect(Inspector& in) {
    in.Field("knockBackCoinSpeedX", knockBackCoinSpeedX);
    in.Field("knockBackCoinSpeedY", knockBackCoinSpeedY);
    in.Field("hearth", hearth, RefKind::Template);
    in.Field("hearthSmall", hearthSmall, RefKind::Template);
    in.Field("ChangeDropHearth", ChangeDropHearth, 0, 1);
    in.Field("ChangeDropHearthSmall", ChangeDropHearthSmall, 0, 1);
    in.Object("at", at);
}

void HealthDrop::Awake() { drop = false; }

// Both heart sizes share the drop flag, so an enemy gives at most one heart until Awake clears it.
void HealthDrop::Roll(float chance, const std::string& templ) {
    // A chance of exactly zero draws no random number, while a roll after a heart has dropped
    // still draws one.
    if (chance == 0) return;
    float v = Rt().random().Range(0.f, 1.f);
    if (!(v < chance) || drop) return;
    // Set before the template is tested: a winning roll with no template still uses up the one
    // drop.
    drop = true;
    if (templ.empty()) return;
    GameObject& heart = gameObject().scene().Instantiate(templ, DropAt(at, gameObject()));
    ThrowDrop(heart, knockBackCoinSpeedX, knockBackCoinSpeedY);
}

// The size rolled first takes precedence. With the defaults and this one first, the large heart
// has 0.1 and the small one 0.9 x 0.2 = 0.18.
void HealthDrop::randomHearthInstantiate() { Roll(ChangeDropHearth, hearth); }
void HealthDrop::randomHearthSmallInstantiate() { Roll(ChangeDropHearthSmall, hearthSmall); }

// --- touch damage --------------------------------------------------------------------------

void touchDmg::Inspect(Inspector& in) {
    in.Field("touchDamage", touchDamage, 0);
    in.Field("ChangeTimeStopTime", ChangeTimeStopTime, 0);
    in.Field("RestoreSpeedStopTime", RestoreSpeedStopTime, 0);
    in.Field("DelayStopTime", DelayStopTime, 0);
    in.Field("duration", duration, 0);
    in.Field("magnitude", magnitude, 0);
}

// Copied once, so a later change to touchDamage does not reach the hits.
void touchDmg::Awake() { attackDetails.touchDmg = touchDamage; }

void touchDmg::Start() { owner_ = gameObject().GetComponentInParent<EnemyLife>(); }

// The first step of a touch hurts like every later one: a hero who passes through an
// enemy within one step is still touched.
void touchDmg::OnTriggerEnter(Collider2D& other) { OnTriggerStay(other); }

void touchDmg::OnTriggerStay(Collider2D& other) {
    GameObject& hero = other.gameObject();
    if (EnemyLife* e = owner_.get(); e && e->dying()) return;
    // The remembered stat counts only for the same object; another one starts a new search.
    PlayerStat* stat = touchedHero_.get() == &hero ? touchedStat_.get() : nullptr;
    if (!stat) {
        stat = hero.GetComponent<PlayerStat>();
        touchedHero_ = &hero;
        touchedStat_ = stat;
    }
    // If the touched object has no stat of its own, the shared instance takes the damage. It is
    // not remembered, so the search runs again at the next step.
    if (!stat) stat = PlayerStat::MyInstance();
    // During the damage break the whole touch is dropped: no damage, no message to the enemy, no
    // shake.
    if (!stat || stat->damagebreak) return;
    stat->DecreaseHealthTouchDmg(attackDetails.touchDmg);
    enemy_analytics::ReduceBlood("touchDmgEnemy");
    // The enemy's root, wherever this trigger sits under it.
    if (flipsOwner_) {
        if (EnemyLife* e = owner_.get()) SendHit(e->gameObject(), HitMessage::FlipTouchOrAttack);
        else if (GameObject* p = gameObject().parent()) SendHit(*p, HitMessage::FlipTouchOrAttack);
    }
    Ref<GameObject> heroRef(&hero);
    // A killing touch records the failure and calls Die in place of the hit stop. The camera
    // shakes in both cases.
    if (stat->health && stat->health->currentValue <= 0) {
        enemy_analytics::Fail("touchDmgEnemy");
        stat->Die();
    } else if (heroRef) {
        if (auto* stop = heroRef->GetComponent<HitStopHost>()) stop->TimeStop(ChangeTimeStopTime, RestoreSpeedStopTime, DelayStopTime);
    }
    if (auto* shake = CameraShake::MyInstance()) shake->StartSequence(shake->Shake(duration, magnitude));
}

// --- waking a hidden enemy -----------------------------------------------------------------

void ActivateEnemy::Inspect(Inspector& in) {
    in.Object("anim", anim);
    in.Object("Mandrake", Mandrake);
    in.Field("lockPos", lockPos);
}

void ActivateEnemy::Awake() {
    if (Mandrake) Mandrake->SetActive(false);
    sprite = gameObject().GetComponent<SpriteRenderer>();
}

// Works once: woken is set on the hero's first entry and later entries return early.
void ActivateEnemy::OnTriggerEnter(Collider2D& other) {
    if (other.gameObject().tag != "Player" || woken) return;
    woken = true;
    if (sprite) sprite->enabled = false;
    if (Mandrake) Mandrake->SetActive(true);
    if (anim)
        if (auto* a = anim->GetComponent<Animator>()) a->SetBool("start", true);
}

// --- the red slime's remains ---------------------------------------------------------------

void DeathSlimeRed::Inspect(Inspector& in) {
    in.Object("alive", alive);
    in.Field("activateTrap", activateTrap, RefKind::Sound);
}

// When the body's reference is empty, the remains stay where they last were.
void DeathSlimeRed::Update() {
    if (alive) gameObject().SetPosition(alive->position());
}

bool DeathSlimeRed::OnAnimationEvent(std::string_view fn) {
    if (fn == "StartSound") StartSound();
    else if (fn == "EndSound") EndSound();
    else return false;
    return true;
}

void DeathSlimeRed::StartSound() {
    voice = vb::PlaySound(activateTrap);
}

void DeathSlimeRed::EndSound() {
    if (voice >= 0) Rt().audio().Stop(voice);
    // -1 means that no sound is held, so a second EndSound stops nothing.
    voice = -1;
}

void EndAnimationDeathSlimeRed::Inspect(Inspector& in) { in.Field("state", state); }

void EndAnimationDeathSlimeRed::OnStateEnter(Animator& animator, const AnimState& s) {
    if (s.name != state) return;
    // The object removed is the animator's own, and the delay is counted from the entry into the
    // state.
    animator.gameObject().scene().Destroy(&animator.gameObject(), animator.currentStateLength());
}

}  // namespace vb
