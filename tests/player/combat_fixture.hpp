#pragma once
// Shared pieces of the combat tests: a flat practice field with the combat HUD, and
// stand-ins for the map flow the hero's death path calls into.
#include <string>
#include <vector>

#include "platform/runtime.hpp"
#include "player/feedback.hpp"
#include "player/player_attack.hpp"
#include "player/player_stat.hpp"
#include "player/respawn_hooks.hpp"
#include "tests/support/scenario.hpp"

namespace vb::test {

// Open ground with walls at both ends; the hero stands at the left.
inline const char* kCombatField = R"(
#                              #
#                              #
#                              #
#                              #
#       P                      #
################################
)";

inline MapDrawing CombatMap(const char* grid = kCombatField) {
    MapDrawing m{grid};
    m.system = "CameraRig AfterImagePool Controls";
    m.properties = {{"ui", "hud,combat_hud"}};
    return m;
}

// A bare object with one behaviour, awake and started by the next frame.
template <class T>
T& Spawn(Scene& scene, const std::string& name, Vec3 at = {}) {
    GameObject& o = scene.CreateObject(name);
    o.SetPosition(at);
    T& b = o.AddComponent<T>();
    scene.Awaken(o);
    return b;
}

inline PlayerStat& HeroStat() {
    auto* s = PlayerStat::MyInstance();
    if (!s) throw std::runtime_error("no hero vitals in the scene");
    return *s;
}

inline int CountNamed(Scene& scene, const std::string& name) {
    int n = 0;
    for (auto& o : scene.objects())
        if (o->name == name && !o->pendingDestroy()) ++n;
    return n;
}

// The map's game manager as the death path sees it: a life count, a checkpoint, and a
// respawn that places a fresh hero there at once (or only counts, when told so).
class FakeRespawn : public RespawnHost {
public:
    VB_COMPONENT(FakeRespawn)
    int life() const override { return lives; }
    GameObject* currentCheckpoint() const override { return checkpoint.get(); }
    void RespawnPlayer() override {
        ++respawns;
        if (placeHero && checkpoint) gameObject().scene().Instantiate("Hero", checkpoint->position());
    }
    int lives = 99;
    Ref<GameObject> checkpoint;
    bool placeHero = true;
    int respawns = 0;
};

class FakeLoader : public SceneLoaderHost {
public:
    VB_COMPONENT(FakeLoader)
    void LoadScreenGame(int sceneIndex) override { loads.push_back(sceneIndex); }
    std::vector<int> loads;
};

class FakeDeathPanel : public DeathPanelHost {
public:
    VB_COMPONENT(FakeDeathPanel)
    void ShowPanel(bool shown) override { this->shown.push_back(shown); }
    std::vector<bool> shown;
};

// An enemy's strike as the contract asks for it: the sender tests the hero's grace
// flag and sends "Damage" to the hero's own object.
class StrikeEachStep : public Behaviour {
public:
    VB_COMPONENT(StrikeEachStep)
    void FixedUpdate() override {
        if (!armed) return;
        auto* stat = PlayerStat::MyInstance();
        if (!stat || stat->damagebreak) return;
        AttackDetails d;
        d.position = gameObject().position().xy();
        d.damageAmountMin = d.damageAmountMax = amount;
        SendHit(stat->gameObject(), HitMessage::Damage, d);
        ++sent;
    }
    bool armed = false;
    int amount = 10;
    int sent = 0;
};

}  // namespace vb::test
