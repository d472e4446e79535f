#pragma once
// A small map with the map's systems (tally, game manager, pause, end screen, item
// flights) and the flow interface, played headless.
#include <memory>
#include <string>

#include "flow/level_end.hpp"
#include "flow/map_play.hpp"
#include "level/collectibles.hpp"
#include "platform/runtime.hpp"
#include "progression/keys.hpp"
#include "tests/support/scenario.hpp"

namespace vb::test {

inline MapDrawing FlowMap(std::string grid, std::map<char, std::string> legend = {}) {
    legend.emplace('K', "CheckPoint");
    MapDrawing drawing{std::move(grid), std::move(legend)};
    drawing.system = "CameraRig AfterImagePool Controls MapSystems";
    drawing.properties = {{"ui", "hud,combat_hud,flow_hud,options"}};
    return drawing;
}

// A store of a player who has seen the first-run scene, with sounds on.
inline void SeasonedPlayer(MemoryStore& store) {
    store.SetInt("FirstTime", 1);
    store.SetInt("sfxBit", 1);
    store.SetInt("musicBit", 1);
}

struct FlowGame {
    explicit FlowGame(const MapDrawing& drawing, std::function<void(MemoryStore&)> prepare = SeasonedPlayer) {
        if (prepare) prepare(store);
        game = std::make_unique<Scenario>(drawing, 1, &store);
    }
    MemoryStore store;
    std::unique_ptr<Scenario> game;
    Scenario& s() { return *game; }
    Manager& tally() { return *Manager::MyInstance(); }
    GameManager& manager() { return *GameManager::MyInstance(); }
    Widget& widget(const char* name) {
        Widget* w = game->rt().scene().ui().Find(name);
        if (!w) throw std::runtime_error(std::string("no widget ") + name);
        return *w;
    }
    bool Click(const char* name) { return game->rt().scene().ui().ClickButton(name); }
};

}  // namespace vb::test
