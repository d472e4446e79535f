/*
 * Turns the live scene into JSON, reading the manager, checkpoint, pause and end-screen objects
 * afresh on each call. Any of those objects may be missing: the checkpoint then becomes null,
 * while the tally, respawns and completed keys are left out.
 */
#include "flow/flow_report.hpp"

#include <cmath>

#include "flow/level_end.hpp"
#include "flow/map_play.hpp"
#include "platform/runtime.hpp"
#include "progression/keys.hpp"

namespace vb {

nlohmann::json TallyTrace() {
    auto* t = Manager::MyInstance();
    if (!t) return nullptr;
    return {{"gold", t->scoreGold}, {"chests", t->yourChestCount}, {"secrets", t->yourSecreatPleaceCount}};
}

void AddMapFlowReport(nlohmann::json& report, nlohmann::json& hero) {
    (void)hero;
    auto& scene = ActiveScene();
    // Four decimals hide float noise: 0.3f widens to 0.3000000119, which becomes 3000 / 10000 =
    // 0.3.
    report["timeScale"] = std::round(Clock().timeScale * 10000.0) / 10000.0;
    bool paused = false;
    for (auto* p : scene.FindObjectsOfType<Pause>()) paused = paused || p->paused;
    report["paused"] = paused;
    if (auto* t = Manager::MyInstance()) {
        report["tally"] = {{"gold", t->scoreGold},
                           {"arrows", t->scoreQuiver},
                           {"chests", {{"found", t->yourChestCount}, {"placed", t->chestCount}}},
                           {"secrets", {{"found", t->yourSecreatPleaceCount}, {"placed", t->secretPleaceCount}}}};
    }
    // Stays null without a manager and also before a checkpoint is set, so the key is present
    // either way.
    nlohmann::json checkpoint = nullptr;
    if (auto* gm = GameManager::MyInstance()) {
        if (auto* c = gm->currentCheckpoint()) {
            Vec3 p = c->position();
            checkpoint = {{"x", std::round(p.x * 10000.0) / 10000.0}, {"y", std::round(p.y * 10000.0) / 10000.0}};
        }
        report["respawns"] = gm->respawns;
    }
    report["checkpoint"] = checkpoint;
    auto* exit = PopupMap::MyInstance();
    auto* end = EndMap::MyInstance();
    // PopupMap sets victory and calls Show in the same trigger, so the bonus is already worked out
    // here.
    if (exit && exit->victory && end) {
        auto v = end->variant();
        auto text = [](const WidgetRef& w) { return w ? w->text : std::string(); };
        auto& store = Rt().store();
        // False while the count-up holds the buttons off and again once the player leaves; during
        // the count-up the gold text is a partial figure.
        bool ready = end->nextMap && end->mainMenu && end->resetMap && end->nextMap->usable && end->mainMenu->usable &&
                     end->resetMap->usable;
        report["completed"] = {{"map", keys::MapId(v.map)},
                               {"screen", v.className},
                               {"bonus", end->bonusGold},
                               {"gold", text(end->gold)},
                               {"secrets", text(end->secretPleace)},
                               {"chests", text(end->chests)},
                               {"buttonsReady", ready},
                               {"wallet", keys::Get(store, keys::MyGold)},
                               {"lvlAt", keys::Get(store, keys::lvlAt)}};
    }
}

}  // namespace vb
