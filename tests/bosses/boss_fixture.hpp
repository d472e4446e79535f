/*
 * BossArena wraps a text grid and its legend in a MapDrawing, and BossWorld plays that drawing in
 * a Scenario over an in-memory store. Construction fills the store, builds the scenario, swaps the
 * analytics service for a recorder and runs one step, in that order, so a test's prepared keys are
 * in place before anything starts. Tests then strike through Hit, advance with Until or Seconds,
 * and look up the boss, widgets and objects afresh in the current scene on each call.
 */
#pragma once
// Shared set-up of the boss tests: a small arena drawn in text, played headless, with
// recorded analytics and handles on the boss, its animator and the interface.
#include <gtest/gtest.h>

#include <string>

#include "bosses/boss_act1.hpp"
#include "bosses/boss_act2.hpp"
#include "bosses/boss_act3.hpp"
#include "bosses/summons.hpp"
#include "flow/map_play.hpp"
#include "platform/services.hpp"
#include "player/player_controller.hpp"
#include "player/player_stat.hpp"
#include "progression/keys.hpp"
#include "tests/support/scenario.hpp"

namespace vb::test {

inline MapDrawing BossArena(std::string grid, std::map<char, std::string> legend) {
    MapDrawing m{std::move(grid), std::move(legend)};
    m.system = "CameraRig AfterImagePool Controls MapSystems BossMusic";
    m.properties = {{"ui", "hud,combat_hud,flow_hud,boss_hud"}};
    return m;
}

class BossWorld {
public:
    explicit BossWorld(const MapDrawing& drawing, uint64_t seed = 1, std::function<void(MemoryStore&)> prepare = {}) {
        store.SetInt("FirstTime", 1);
        if (prepare) prepare(store);
        game = std::make_unique<Scenario>(drawing, seed, &store);
        previous_ = game->rt().services().analytics;
        game->rt().services().analytics = &events;
        // The boss's Start and the first frame of everything.
        game->Steps(1);
    }
    // The recorder is a member declared after the game, so it is destroyed first; without this the
    // services would point at a dead recorder while the game is torn down.
    ~BossWorld() { game->rt().services().analytics = previous_; }

    Scenario& s() { return *game; }
    Runtime& rt() { return game->rt(); }
    Time& clock() { return game->rt().time(); }
    template <class T = Boss>
    T& boss() {
        auto* b = game->rt().scene().FindObjectOfType<T>(true);
        if (!b) throw std::runtime_error("no boss in the arena");
        return *b;
    }
    bool hasBoss() { return game->rt().scene().FindObjectOfType<Boss>(true) != nullptr; }
    std::string state() {
        auto* b = game->rt().scene().FindObjectOfType<Boss>(true);
        return b && b->anim ? b->anim->currentStateName() : std::string();
    }
    Widget& widget(const char* name) {
        Widget* w = game->rt().scene().ui().Find(name);
        if (!w) throw std::runtime_error(std::string("no widget ") + name);
        return *w;
    }
    GameObject* object(const char* name) { return game->rt().scene().FindByName(name); }
    GameObject* anyObject(const char* name) {
        for (auto& o : game->rt().scene().objects())
            if (o->name == name && !o->pendingDestroy()) return o.get();
        return nullptr;
    }
    // A hero hit of exactly `damage` on the boss, critical or not.
    void Hit(int damage, bool critical = false) {
        // The forced rolls make the hit repeatable: a blow of 10 asks for 10 to 11 and draws 10.
        // For a critical, the float 0 falls under the chance of 0.5 set below.
        auto& r = game->rt().random();
        r.ForceInt(damage);
        r.ForceFloat(critical ? 0.0f : 1.0f);
        if (critical) keys::Set(store, keys::CritChanceWeapons, 0.5f);
        AttackDetails d;
        d.damageAmountMin = damage;
        d.damageAmountMax = damage + 1;
        SendHit(boss().gameObject(), HitMessage::Damage, d);
        if (critical) keys::Set(store, keys::CritChanceWeapons, 0.f);
    }
    // Frames of one physics step each until the condition holds, at most `max`.
    template <class F>
    bool Until(F f, int max = 600) {
        return game->StepUntil(f, max);
    }
    // The half rounds to the nearest 0.02 s step, so 1.5 s gives 75 steps and float error cannot
    // drop one.
    void Seconds(float s) { game->Steps(static_cast<int>(s / 0.02f + 0.5f)); }
    int Count(const std::string& templ) {
        int n = 0;
        for (auto& o : game->rt().scene().objects())
            if (o->templateName == templ && !o->pendingDestroy()) ++n;
        return n;
    }

    // Declared before the game, which is given its address, so the store outlives it.
    MemoryStore store;
    std::unique_ptr<Scenario> game;
    RecordingAnalytics events;

private:
    Analytics* previous_ = nullptr;
};

}  // namespace vb::test
