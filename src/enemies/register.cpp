/*
 * Makes the enemy component types known to the registry and counts enemies for headless output.
 * Both counting functions walk the active scene's EnemyLife objects, inactive ones included, skip
 * those about to be destroyed, and take the fallen bats from BatsFallen. One writes totals, shots
 * in flight and stored kill counters into a report; the other also measures where the nearest
 * living enemies are from the hero.
 */
#include "enemies/register.hpp"

#include <cmath>

#include "enemies/bats.hpp"
#include "enemies/enemy_art.hpp"
#include "enemies/melee_roster.hpp"
#include "enemies/projectile.hpp"
#include "enemies/ranged_roster.hpp"
#include "enemies/support.hpp"
#include "platform/runtime.hpp"
#include "progression/keys.hpp"

namespace vb {

void RegisterEnemyComponents(ComponentRegistry& r) {
    RegisterMeleeKinds(r);
    RegisterRangedKinds(r);
    RegisterBats(r);
    r.Add<Projectile>();
    r.Add<AnimationToStateMachine>();
    r.Add<HealthBarEnemy>();
    r.Add<CoinsDrop>();
    r.Add<HealthDrop>();
    r.Add<touchDmg>();
    r.Add<TouchDmgBat>();
    r.Add<ActivateEnemy>();
    r.Add<DeathSlimeRed>();
    r.Add<EndAnimationDeathSlimeRed>();
    RegisterEnemyArt();
}

nlohmann::json EnemyTrace(Vec2 hero) {
    Scene& scene = ActiveScene();
    int alive = 0, dead = BatsFallen();
    struct Best {
        float distance = 0;
        nlohmann::json where = nullptr;
        void Offer(Vec2 d, const GameObject& root) {
            // The first offer is taken at any distance because `where` is still null; later ones
            // must be strictly nearer, so a tie keeps the earlier enemy.
            if (!where.is_null() && d.Length() >= distance) return;
            distance = d.Length();
            where = {{"dx", std::round(double(d.x) * 100) / 100},
                     {"dy", std::round(double(d.y) * 100) / 100},
                     {"kind", root.templateName.empty() ? root.name : root.templateName}};
        }
    } nearest, level;
    for (EnemyLife* e : scene.FindObjectsOfType<EnemyLife>(true)) {
        if (e->gameObject().pendingDestroy()) continue;
        if (e->dying()) {
            // BatsFallen already covers dead bats, so adding a dying one here would count it
            // twice.
            if (!dynamic_cast<BatBase*>(e)) ++dead;
            continue;
        }
        ++alive;
        // An inactive enemy counts as alive but is not offered as the nearest.
        if (!e->gameObject().activeInHierarchy()) continue;
        Vec2 at = e->gameObject().position().xy();
        if (auto* en = dynamic_cast<Entity*>(e)) at = en->alivePosition();
        else if (auto* bat = dynamic_cast<BatBase*>(e)) at = bat->bodyPosition();
        Vec2 d = at - hero;
        GameObject& root = *e->gameObject().root();
        // With offsets (2, 4) and (5, 1) the lengths are about 4.47 and 5.10: `nearest` takes the
        // first, `level` the second, because 4 is not below 3.
        nearest.Offer(d, root);
        // On the hero's level: a step up or down, not a ledge far above or below.
        if (std::fabs(d.y) < 3.f) level.Offer(d, root);
    }
    return {{"alive", alive}, {"dead", dead}, {"nearest", nearest.where}, {"level", level.where}};
}

void AddEnemyReport(nlohmann::json& report, nlohmann::json& hero) {
    (void)hero;
    Scene& scene = ActiveScene();
    // A dead bat soon leaves the scene: the bats' dead come from their own tally.
    int alive = 0, dead = BatsFallen();
    // Keep these counting rules the same as in EnemyTrace, whose totals are meant to match.
    for (EnemyLife* e : scene.FindObjectsOfType<EnemyLife>(true)) {
        if (e->gameObject().pendingDestroy()) continue;
        if (!e->dying()) ++alive;
        else if (!dynamic_cast<BatBase*>(e)) ++dead;
    }
    int shots = 0;
    for (Projectile* p : scene.FindObjectsOfType<Projectile>(true))
        if (p->live() && !p->gameObject().pendingDestroy()) ++shots;
    report["enemies"] = {{"alive", alive}, {"dead", dead}};
    report["projectiles"] = shots;
    auto& store = Rt().store();
    report["killSlimes"] = keys::Get(store, keys::killSlimes);
    report["killFrogs"] = keys::Get(store, keys::killFrogs);
    report["killBats"] = keys::Get(store, keys::killBats);
}

}  // namespace vb
