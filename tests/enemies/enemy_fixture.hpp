#pragma once
// Shared set-up of the enemy tests: a headless map with enemies, recorded analytics,
// and handles on the enemies by position in the map (left to right, top to bottom).
#include <gtest/gtest.h>

#include <memory>

#include "enemies/melee_roster.hpp"
#include "enemies/support.hpp"
#include "platform/services.hpp"
#include "player/player_controller.hpp"
#include "player/player_stat.hpp"
#include "progression/keys.hpp"
#include "tests/support/scenario.hpp"

namespace vb::test {

inline MapDrawing EnemyMap(const char* grid, std::map<char, std::string> legend = {{'E', "Enemy1"}}) {
    MapDrawing m{grid, std::move(legend)};
    // The pop-up templates come with the camera rig, or on their own object in older data.
    if (TemplateLibrary::Get().Exists("PopupTemplates")) m.system += " PopupTemplates";
    return m;
}

class EnemyWorld {
public:
    explicit EnemyWorld(const MapDrawing& drawing, uint64_t seed = 1) : s(drawing, seed) {
        previous_ = s.rt().services().analytics;
        s.rt().services().analytics = &events;
    }
    ~EnemyWorld() { s.rt().services().analytics = previous_; }

    std::vector<MeleeEnemy*> enemies() { return s.rt().scene().FindObjectsOfType<MeleeEnemy>(true); }
    // The i-th enemy of a type (left to right, top to bottom in the drawing).
    template <class T>
    T& Get(size_t i = 0) {
        auto all = s.rt().scene().FindObjectsOfType<T>(true);
        if (i >= all.size()) throw std::runtime_error("no such enemy");
        return *all[i];
    }
    template <class T>
    int Live() {
        int n = 0;
        for (auto* t : s.rt().scene().FindObjectsOfType<T>(true))
            if (!t->gameObject().pendingDestroy()) ++n;
        return n;
    }
    void Hit(GameObject& target, int min, int max) {
        AttackDetails d;
        d.damageAmountMin = min;
        d.damageAmountMax = max;
        SendHit(target, HitMessage::Damage, d);
    }
    void Trap(GameObject& target, int amount) {
        AttackDetails d;
        d.touchDmg = amount;
        SendHit(target, HitMessage::DamageTrap, d);
    }
    // Puts the hero down at a point (his centre), at rest.
    void PlaceHero(Vec2 at) {
        auto& hero = s.hero();
        hero.rb->SetPosition(at);
        hero.rb->SetVelocity({0, 0});
    }
    // A hero who outlasts any test: no contact or shot ends him.
    void Sturdy() {
        if (auto* stat = PlayerStat::MyInstance(); stat && stat->health) stat->health->Initialize(1e6f, 1e6f);
    }
    MeleeEnemy& enemy(size_t i = 0) {
        auto all = enemies();
        if (i >= all.size()) throw std::runtime_error("no such enemy");
        return *all[i];
    }
    int Count(const std::string& templ) {
        int n = 0;
        for (auto& o : s.rt().scene().objects())
            if (o->templateName == templ && !o->pendingDestroy()) ++n;
        return n;
    }
    void Hit(MeleeEnemy& e, int min, int max) {
        AttackDetails d;
        d.damageAmountMin = min;
        d.damageAmountMax = max;
        SendHit(e.gameObject(), HitMessage::Damage, d);
    }
    void Trap(MeleeEnemy& e, int amount) {
        AttackDetails d;
        d.touchDmg = amount;
        SendHit(e.gameObject(), HitMessage::DamageTrap, d);
    }
    // The next hero hit rolls `base` and is critical or not.
    void ForceRoll(int base, bool critical) {
        keys::Set(s.store(), keys::CritChanceWeapons, 0.5f);
        s.rt().random().ForceInt(base);
        s.rt().random().ForceFloat(critical ? 0.1f : 0.9f);
    }
    int Events(const std::string& name) const { return events.Count(name); }

    Scenario s;
    RecordingAnalytics events;

private:
    Analytics* previous_ = nullptr;
};

}  // namespace vb::test
