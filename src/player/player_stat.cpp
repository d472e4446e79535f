/*
 * Keeps the hero's health, shows its changes and handles his death. Start builds the maximum from
 * saved armor, runes and boost, and damage is refused until it has run. The damage and heal
 * methods change the Stat's currentValue at once and set flags; Update then moves HP slowly after
 * it, and FixedUpdate runs the red flash and the fall check. The bar draws its slider from HP and
 * its text from currentValue. At zero health the death is counted, and RespawnDecision chooses
 * between the checkpoint and loading the scene again.
 */
#include "player/player_stat.hpp"

#include <algorithm>
#include <cmath>

#include "platform/audio.hpp"
#include "platform/loader.hpp"
#include "platform/log.hpp"
#include "platform/runtime.hpp"
#include "player/feedback.hpp"
#include "progression/keys.hpp"

namespace vb {

Stat* Stat::MyInstance() { return ActiveScene().Instance<Stat>(); }

PlayerStat* PlayerStat::MyInstance() { return ActiveScene().Instance<PlayerStat>(); }

void PlayerStat::Inspect(Inspector& in) {
    in.Field("deathChunkParticle", deathChunkParticle, RefKind::Template);
    in.Field("deathBllodParticle", deathBllodParticle, RefKind::Template);
    in.Object("increaseHealthAnim", increaseHealthAnim);
    in.Field("initHealth", initHealth, 1.f);
    in.Field("takeDmg", takeDmg, RefKind::Sound);
    in.Field("critChange", critChange, 0.f, 1.f);
    in.Field("flashLenght", flashLenght, 0.f);
    in.Field("fallDepth", fallDepth, 0.f);
}

void PlayerStat::Awake() {
    health = gameObject().GetComponent<Stat>();
    // A hero placed without a Stat still needs somewhere to keep his health.
    if (!health) health = &gameObject().AddComponent<Stat>();
}

void PlayerStat::Start() {
    auto& store = Rt().store();
    // 1-2. Armor, runes and the life boost; the boost serves one map start.
    armorHealth = keys::Get(store, keys::healthArmor);
    boostLife = static_cast<float>(keys::Get(store, keys::BoostHealth));
    // Armor 50 with a rune factor of 0.25 adds 12.5, cut to 12; with a boost of 20 the sum is 82,
    // so an initHealth of 100 becomes 182.
    healthAdd = boostLife + armorHealth + static_cast<float>(Trunc(armorHealth * keys::Get(store, keys::healthRunes)));
    keys::Set(store, keys::BoostHealth, 0);
    // 3. The death panel of a previous life goes away with the new one.
    if (!RespawnInfo) RespawnInfo = gameObject().scene().FindObjectOfType<DeathPanelHost>(true);
    if (RespawnInfo) RespawnInfo->ShowPanel(false);
    // 4.
    initHealth = initHealth + healthAdd;
    health->Initialize(initHealth, initHealth);
    // Starting level with the real health keeps the bar from sliding at the start of a map.
    HP = initHealth;
    flashCounter = flashLenght;
    // 5.
    playerSprite = gameObject().GetComponent<SpriteRenderer>();
    anim = increaseHealthAnim ? increaseHealthAnim->GetComponent<Animator>() : nullptr;
    // 6. Weapon damage grown by the runes, single precision, truncated.
    int m = keys::Get(store, keys::minDmgWepons);
    int M = keys::Get(store, keys::maxDmgWepons);
    float runes = keys::Get(store, keys::meleeDmgRunes);
    // Only the bonus is truncated, separately for each end: 10 to 15 with runes at 0.25 becomes 12
    // to 18.
    attackDmgMin = m + Trunc(runes * static_cast<float>(m));
    attackDmgMax = M + Trunc(runes * static_cast<float>(M));
    // The map's lowest ground, from its solid tile layers; a scene without any has no
    // floor to fall past.
    auto floor = LowestGround(gameObject().scene());
    hasFallLimit = floor.has_value();
    if (floor) fallLimit = *floor - fallDepth;
}

void PlayerStat::PlayTakeDmg() {
    vb::PlaySound(takeDmg);
}

// Range leaves out its upper end, so 10 and 15 deal 10 to 14. The rolled damage is also kept as
// the speed at which Update lowers the bar.
void PlayerStat::DecreaseHealth(int mn, int mx) {
    // A hero already dead (at 0, being removed), or not yet built, takes nothing.
    if (dead || !started() || health->currentValue <= 0) return;
    PlayTakeDmg();
    amountMin = mn;
    amountMax = mx;
    damage = Rt().random().Range(mn, mx);
    health->currentValue = Clamp(health->currentValue - static_cast<float>(damage), 0.f, health->MyMaxValue());
    dmg = true;
    damagebreak = true;
    if (health->currentValue > 0) {
        if (!deathBllodParticle.empty()) gameObject().scene().Instantiate(deathBllodParticle, gameObject().position());
        return;
    }
    // RespawnDecision still uses this object's scene afterwards, so Die relies on Destroy not
    // freeing the hero in the middle of the call.
    Die();
    auto& store = Rt().store();
    playerDieAchiveMonster = keys::Get(store, keys::diePlayerMonster) + 1;
    keys::Set(store, keys::diePlayerMonster, playerDieAchiveMonster);
    RespawnDecision();
}

// Deals a fixed amount and counts the death as a trap's. FixedUpdate uses it for falls as well, so
// those land in the same count.
void PlayerStat::DecreaseHealthTouchDmg(int amount) {
    if (dead || !started() || health->currentValue <= 0) return;
    PlayTakeDmg();
    damage = amount;
    health->currentValue = Clamp(health->currentValue - static_cast<float>(amount), 0.f, health->MyMaxValue());
    dmg = true;
    damagebreak = true;
    if (health->currentValue > 0) return;
    auto& store = Rt().store();
    playerDieAchiveTrap = keys::Get(store, keys::diePlayerTrap) + 1;
    keys::Set(store, keys::diePlayerTrap, playerDieAchiveTrap);
    // The dead flag is still false during this call, but the health of 0 already turns further
    // damage away.
    RespawnDecision();
    Die();
}

// A scene whose index has no file listed is loaded again by its own file name.
void ReloadActiveScene() {
    auto& rt = Rt();
    int index = rt.activeSceneIndex();
    if (!rt.SceneFile(index).empty()) rt.LoadScene(index);
    else rt.LoadSceneByName(rt.scene().file);
}

// A checkpoint respawn needs a manager, a life left and a checkpoint reached; if one is missing,
// the whole scene is loaded again and the panel is not shown.
void PlayerStat::RespawnDecision() {
    Scene& scene = gameObject().scene();
    auto* manager = scene.Instance<RespawnHost>();
    if (!RespawnInfo) RespawnInfo = scene.FindObjectOfType<DeathPanelHost>(true);
    if (manager && manager->life() > 0 && manager->currentCheckpoint()) {
        if (RespawnInfo) RespawnInfo->ShowPanel(true);
        manager->RespawnPlayer();
        return;
    }
    if (auto* loader = scene.Instance<SceneLoaderHost>()) loader->LoadScreenGame(Rt().activeSceneIndex());
    else ReloadActiveScene();
}

void PlayerStat::Die() {
    // A hero not started yet has no health built: he is the one just placed at the
    // checkpoint, and the call was meant for the one before him.
    if (dead || !started() || health->currentValue > 0) return;
    // Blocks a second call, which would spawn the death particles twice.
    dead = true;
    GameObject& o = gameObject();
    Scene& scene = o.scene();
    Vec3 at = o.position();
    if (!deathChunkParticle.empty()) scene.Instantiate(deathChunkParticle, at);
    if (!deathBllodParticle.empty()) scene.Instantiate(deathBllodParticle, at);
    scene.Destroy(&o);
}

void PlayerStat::IncreaseHealth(int healthPercent) {
    if (dead) return;
    float max = health->MyMaxValue();
    // Multiplied in this order in single precision: 25 % of 182 is 45.
    float amount = static_cast<float>(healthPercent) * 0.01f;
    amount = amount * max;
    increaseHealth = Trunc(amount);
    if (health->currentValue < max)
        health->currentValue = Clamp(health->currentValue + static_cast<float>(increaseHealth), 0.f, max);
    // Set even at full health, where nothing is added; Update clears it and the animator flag once
    // HP has reached the real value.
    increaseHp = true;
    if (anim) anim->SetBool("increaseHealth", true);
}

void PlayerStat::Tint(Color c, bool flat) {
    if (!playerSprite) return;
    playerSprite->color = c;
    playerSprite->flatColor = flat;
}

// The flags are read only between rounds of 0.6 s, but FixedUpdate paints the hero white as soon
// as they drop, even in the red half.
Sequence PlayerStat::Flash() {
    // Red as a flat silhouette, so it reads on the dark figure; white is his own look.
    while (colorchange && damagebreak) {
        flashRunning = true;
        Tint(Color::Red(), true);
        co_await WaitForSeconds(0.3f);
        Tint(Color::White(), false);
        co_await WaitForSeconds(0.3f);
    }
    flashRunning = false;
}

void PlayerStat::FixedUpdate() {
    // Rounding up and adding 1 always exceeds what is left: 45.3 gives 47, and the clamp makes it
    // 0.
    if (hasFallLimit && !dead && gameObject().position().y < fallLimit)
        DecreaseHealthTouchDmg(static_cast<int>(std::ceil(health->currentValue)) + 1);
    if (!colorchange || !damagebreak) Tint(Color::White(), false);
    else if (!flashRunning) {
        flashRunning = true;
        StartSequence(Flash());
    }
    // The countdown starts with the first hit, and hits during the flash do not extend it. With
    // flashLenght at 0 the flags are cleared before a flash can start.
    if (flashCounter <= 0) {
        damagebreak = false;
        colorchange = false;
        flashCounter = flashLenght;
    } else if (damagebreak) {
        flashCounter -= Clock().fixedDeltaTime;
        colorchange = true;
    }
}

void PlayerStat::Update() {
    float dt = Clock().deltaTime;
    float current = health->currentValue;
    if (dmg) {
        // The speed follows the size of the hit, so the time does not: 20 damage drains 14 per
        // second, and any single hit takes about 1.4 s.
        HP -= dt * 0.7f * static_cast<float>(damage);
        if (HP <= current) {
            HP = current;
            dmg = false;
        }
    }
    if (increaseHp) {
        HP += dt * 0.7f * static_cast<float>(increaseHealth);
        if (HP >= current) {
            increaseHp = false;
            if (anim) anim->SetBool("increaseHealth", false);
        }
    }
}

void HealGlow::Inspect(Inspector& in) {
    in.Field("onState", onState);
    in.Field("fadeSpeed", fadeSpeed, 0.f);
}

// A fadeSpeed of 2 gives a full fade in half a second. Only the renderer is switched off at 0, so
// this keeps running and can fade in again.
void HealGlow::Update() {
    auto* a = gameObject().GetComponent<Animator>();
    bool on = a && a->IsInState(onState);
    float dt = Clock().deltaTime;
    alpha = Clamp01(alpha + (on ? fadeSpeed : -fadeSpeed) * dt);
    if (auto* sr = gameObject().GetComponent<SpriteRenderer>()) {
        sr->color.a = alpha;
        sr->enabled = alpha > 0;
    }
}

// --- the bar ---------------------------------------------------------------------------

HeroHealthBar* HeroHealthBar::MyInstance() { return ActiveScene().Instance<HeroHealthBar>(); }

void HeroHealthBar::Inspect(Inspector& in) {
    // Plain names: the bar's widgets come with the combat layout, which a map may leave out.
    in.Field("healthBar", healthBar);
    in.Field("hpText", hpText);
    in.Field("barRawImage", barRawImage);
}

void HeroHealthBar::Start() {
    stat = PlayerStat::MyInstance();
    player = ActiveScene().FindWithTag("Player");
    // Remembered so that the text can still show a maximum when there is no hero.
    if (stat && stat->health) healtStat = stat->health->MyMaxValue();
}

void HeroHealthBar::Update() {
    UiTree& ui = ActiveScene().ui();
    Widget* slider = ui.Find(healthBar);
    Widget* text = ui.Find(hpText);
    if (!player) player = ActiveScene().FindWithTag("Player");
    if (player && stat && stat->health) {
        float max = stat->health->MyMaxValue();
        if (max > 0) healtStat = max;
        if (slider) {
            slider->maxValue = max;
            slider->value = stat->HP;
        }
        if (text) {
            int health = Trunc(stat->health->currentValue);
            // The text is rebuilt only on a change. Comparing with the widget's own text also
            // catches the "0/..." written below, which would otherwise stay after a respawn.
            if (!shown_ || health != shownHealth_ || !(max == shownMax_) || text->text != shownText_) {
                shownText_ = std::to_string(health) + "/" + DefaultNumberText(max);
                shownHealth_ = health;
                shownMax_ = max;
                shown_ = true;
                text->text = shownText_;
            }
        }
        if (Widget* img = ui.Find(barRawImage)) img->textureOffset.x -= 0.2f * Clock().deltaTime;
    }
    // Without a hero the bar reads empty, and the search is repeated each frame until a new one is
    // found.
    if (!stat) {
        if (slider) slider->value = 0;
        if (text) text->text = "0/" + DefaultNumberText(healtStat);
        stat = PlayerStat::MyInstance();
    }
}

}  // namespace vb
