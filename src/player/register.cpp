/*
 * Registers the component types of the hero, his controls and his feedback, and copies his live
 * combat values into a JSON report. The two functions share no state: one hands types to the
 * registry, the other reads whichever hero is current when it is called. The report starts at the
 * controller, finds the health component on the same object and writes into the JSON part it was
 * given.
 */
#include "player/register.hpp"

#include <cmath>

#include "player/after_image.hpp"
#include "player/bow.hpp"
#include "player/ambient_switch.hpp"
#include "player/camera_and_backdrop.hpp"
#include "player/feedback.hpp"
#include "player/player_attack.hpp"
#include "player/player_controller.hpp"
#include "player/player_stat.hpp"
#include "player/touch_controls.hpp"
#include "player/training_dummy.hpp"

namespace vb {

void RegisterPlayerComponents(ComponentRegistry& r) {
    r.Add<PlayerController>();
    r.Add<PlayerAfterImagePool>();
    r.Add<PlayerAfterImageSprite>();
    r.Add<PlayerFallowCamera>();
    r.Add<Parallax>();
    r.Add<Scenery>();
    r.Add<ButtonJump>();
    r.Add<DashButton>();
    r.Add<MovePad>();
    r.Add<Bow>();
    r.Add<ArrowProjectile>();
    r.Add<Stat>();
    r.Add<PlayerStat>();
    r.Add<HeroHealthBar>();
    r.Add<HealGlow>();
    r.Add<PlayerAttack>();
    r.Add<EndJumpAnimIsAttacking>();
    r.Add<PopupTemplates>();
    r.Add<DamagePopup>();
    r.Add<CameraShake>();
    r.Add<EffectFade>();
    r.Add<ButtonAttack>();
    r.Add<BoostIcon>();
    r.Add<AmbientParticles>();
    r.Add<RenderOptymalization>();
    r.Add<TrainingDummy>();
}

void AddPlayerReport(nlohmann::json& report, nlohmann::json& hero) {
    (void)report;
    if (hero.is_null()) return;
    auto* p = PlayerController::MyInstance();
    auto* stat = p ? p->gameObject().GetComponent<PlayerStat>() : nullptr;
    // health starts as a null pointer, so a hero without it leaves the JSON untouched instead of
    // half filled.
    if (!stat || !stat->health) return;
    // Keeps four decimals: 33.333332 is reported as 33.3333.
    auto r4 = [](double v) { return std::round(v * 10000.0) / 10000.0; };
    hero["health"] = r4(stat->health->currentValue);
    hero["maxHealth"] = r4(stat->health->MyMaxValue());
    hero["invulnerable"] = stat->damagebreak;
    // What the equipment makes of him: the sword's and the bow's damage rolls (maximum
    // exclusive) and the armor's look.
    hero["swordDamage"] = {stat->attackDmgMin, stat->attackDmgMax};
    // Without a bow the key is absent, so readers must treat bowDamage as optional.
    if (auto* bow = p->gameObject().GetComponent<Bow>()) hero["bowDamage"] = {bow->attackDmgMin, bow->attackDmgMax};
    hero["armorId"] = p->armorID;
}

}  // namespace vb
