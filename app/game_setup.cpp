/*
 * Sets a runtime up for the game and turns its state into JSON. SetupGame comes before the first
 * scene load, since it registers the component types a scene is built from. HeroReport gives the
 * hero's part, which AddTraceFight extends for each trace line and RunReport for the final report.
 * The reports find the hero through PlayerController::MyInstance, so they describe whatever scene
 * is current when they are called.
 */
#include "app/game_setup.hpp"

#include <cmath>

#include "art/art.hpp"
#include "bosses/register.hpp"
#include "player/player_controller.hpp"
#include "player/player_stat.hpp"
#include "enemies/register.hpp"
#include "flow/flow_report.hpp"
#include "flow/register.hpp"
#include "level/platforms.hpp"
#include "level/register.hpp"
#include "player/register.hpp"
#include "progression/register.hpp"
#include "player/control_bindings.hpp"
#include "progression/keys.hpp"
#include "services/register.hpp"

namespace vb {

void RegisterGameComponents(ComponentRegistry& r) {
    RegisterPlayerComponents(r);
    RegisterLevelComponents(r);
    RegisterFlowComponents(r);
    RegisterEnemyComponents(r);
    RegisterBossComponents(r);
    RegisterProgressionComponents(r);
    RegisterServiceComponents(r);
}

// The sound callback keeps a reference to the runtime and reads the store at each call, so a
// changed switch counts from the next query on.
void SetupGame(Runtime& rt) {
    RegisterGameComponents(rt.components());
    RegisterArt();
    rt.input().bindings = LoadKeyBindings(rt.store());
    // Absent switches read on: a fresh game has music and sound.
    rt.soundOn = [&rt](SoundGroup g) {
        return keys::Get(rt.store(), g == SoundGroup::Music ? keys::musicBit : keys::sfxBit) == 1;
    };
    rt.sceneLabel = [](int index) {
        if (index >= 1 && index <= keys::kMapCount) return "Map " + keys::MapId(index);
        if (index == 0) return std::string("The menu");
        return "Scene " + std::to_string(index);
    };
}

namespace {
// Rounds to four decimals, halves away from zero: 1.23456 becomes 12345.6, then 12346, then
// 1.2346.
double R4(double v) { return std::round(v * 10000.0) / 10000.0; }
}  // namespace

// Null when there is no hero or he is about to be destroyed, so `alive` is true whenever the
// object exists; callers must test for null before reading fields.
nlohmann::json HeroReport() {
    auto* p = PlayerController::MyInstance();
    if (!p || p->gameObject().pendingDestroy()) return nullptr;
    Vec3 pos = p->gameObject().position();
    Vec2 v = p->rb ? p->rb->velocity() : Vec2{};
    return {{"x", R4(pos.x)},
            {"y", R4(pos.y)},
            {"vx", R4(v.x)},
            {"vy", R4(v.y)},
            {"facing", p->facingDirection},
            {"grounded", p->isGrounded},
            {"wallSliding", p->isWallSlading},
            {"dashing", p->isDashing},
            {"jumpsLeft", p->amountOfJumpsLeft},
            {"alive", true}};
}

void AddTraceFight(nlohmann::json& line, nlohmann::json& hero) {
    // Distances start from the rounded position, or from the origin when there is no hero.
    Vec2 at = hero.is_object() ? Vec2{hero["x"].get<float>(), hero["y"].get<float>()} : Vec2{};
    if (auto* p = PlayerController::MyInstance(); p && hero.is_object())
        if (auto* stat = p->gameObject().GetComponent<PlayerStat>(); stat && stat->health)
            hero["health"] = R4(stat->health->currentValue);
    nlohmann::json enemies = EnemyTrace(at);
    // Without a hero those distances would be measured from the origin and mean nothing, so both
    // are nulled; the counts stay.
    if (!hero.is_object()) enemies["nearest"] = enemies["level"] = nullptr;
    line["enemies"] = std::move(enemies);
    line["tally"] = TallyTrace();
    // Where the rides are: a route waits for one to come to the bank.
    nlohmann::json rides = nlohmann::json::array();
    for (auto* m : ActiveScene().FindObjectsOfType<MovingPlatforms>()) {
        Vec3 p = m->gameObject().position();
        rides.push_back({{"x", R4(p.x)}, {"y", R4(p.y)}});
    }
    if (!rides.empty()) line["platforms"] = std::move(rides);
}

nlohmann::json RunReport(Runtime& rt, double clock) {
    nlohmann::json j;
    j["scene"] = rt.activeSceneIndex();
    j["sceneFile"] = rt.scene().file;
    j["time"] = R4(clock);
    j["gameTime"] = R4(rt.time().time);
    j["draft"] = rt.draft();
    j["notice"] = rt.notice().empty() ? nlohmann::json(nullptr) : nlohmann::json(rt.notice());
    nlohmann::json hero = HeroReport();
    AddPlayerReport(j, hero);
    AddLevelReport(j, hero);
    AddFlowReport(j, hero);
    AddEnemyReport(j, hero);
    AddBossReport(j);
    AddProgressionReport(j);
    // Stored after the Add calls, so that fields they put into the hero reach the report.
    j["hero"] = hero;
    return j;
}

}  // namespace vb
