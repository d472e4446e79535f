#include "enemies/register.hpp"

#include <cmath>

#include "enemies/enemy_art.hpp"
#include "enemies/melee_roster.hpp"
#include "enemies/support.hpp"
#include "platform/runtime.hpp"
#include "progression/keys.hpp"

namespace vb {

void RegisterEnemyComponents(ComponentRegistry& r) {
    RegisterMeleeKinds(r);
    r.Add<AnimationToStateMachine>();
    r.Add<HealthBarEnemy>();
    r.Add<CoinsDrop>();
    r.Add<HealthDrop>();
    r.Add<touchDmg>();
    r.Add<ActivateEnemy>();
    r.Add<DeathSlimeRed>();
    r.Add<EndAnimationDeathSlimeRed>();
    RegisterEnemyArt();
}

void AddEnemyReport(nlohmann::json& report, nlohmann::json& hero) {
    (void)hero;
    int alive = 0, dead = 0;
    for (Entity* e : ActiveScene().FindObjectsOfType<Entity>(true)) {
        if (e->gameObject().pendingDestroy()) continue;
        (e->dying() ? dead : alive) += 1;
    }
    report["enemies"] = {{"alive", alive}, {"dead", dead}};
    auto& store = Rt().store();
    report["killSlimes"] = keys::Get(store, keys::killSlimes);
    report["killFrogs"] = keys::Get(store, keys::killFrogs);
}

nlohmann::json NearestEnemyTrace(Vec2 from) {
    Entity* best = nullptr;
    float bestD = 0;
    for (Entity* e : ActiveScene().FindObjectsOfType<Entity>()) {
        if (e->dying() || e->gameObject().pendingDestroy()) continue;
        float d = (e->alivePosition() - from).Length();
        if (!best || d < bestD) {
            best = e;
            bestD = d;
        }
    }
    if (!best) return nullptr;
    Vec2 p = best->alivePosition();
    return {{"x", std::round(p.x * 10000.0) / 10000.0}, {"y", std::round(p.y * 10000.0) / 10000.0}};
}

}  // namespace vb
