#pragma once
// The menu scene played headless: its screens, the keyboard and gamepad, and what it
// sends to the outside services.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/services.hpp"
#include "progression/keys.hpp"
#include "progression/menu.hpp"
#include "tests/support/scenario.hpp"

namespace vb::test {

inline MapDrawing MenuScene() {
    MapDrawing m;
    m.grid = "\n.\n";
    m.system = "MenuSystems LoadingScreen";
    m.properties = {{"ui", MenuLayouts()}};
    return m;
}

// Videos that are shown when asked and pay only when the test says they were watched.
class ScriptedAds : public RewardedAds {
public:
    bool available = true;
    std::vector<std::pair<std::string, std::function<void()>>> shown;
    bool IsAvailable(const std::string&) override { return available; }
    void Show(const std::string& placement, std::function<void()> onRewarded) override {
        shown.emplace_back(placement, std::move(onRewarded));
    }
};

struct MenuPlay {
    // A returning player (the first-run scene behind him) with this much gold.
    explicit MenuPlay(int gold = 0, std::function<void(MemoryStore&)> prepare = {}) {
        StartManager::lvlMapCountOpen = 0;
        keys::Set(store, keys::FirstTime, 1);
        keys::Set(store, keys::MyGold, gold);
        if (prepare) prepare(store);
        game = std::make_unique<Scenario>(MenuScene(), 1, &store);
        game->rt().services().analytics = &events;
        game->rt().services().ads = &ads;
        Frames(2);
    }
    ~MenuPlay() { StartManager::lvlMapCountOpen = 0; }

    MemoryStore store;
    RecordingAnalytics events;
    ScriptedAds ads;
    std::unique_ptr<Scenario> game;

    Runtime& rt() { return game->rt(); }
    UiTree& ui() { return game->rt().scene().ui(); }
    Widget& W(const std::string& name) {
        Widget* w = ui().Find(name);
        if (!w) throw std::runtime_error("no widget " + name);
        return *w;
    }
    bool Click(const std::string& name) {
        bool ok = ui().ClickButton(name);
        Frames(1);
        return ok;
    }
    // A key (or a pad button, "pad a") pressed for one frame, as a script's "key".
    void Key(const std::string& name) {
        rt().input().TapKey(name);
        Frames(1);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) game->rt().Frame(1.f / 60.f);
    }
    std::string Screen() { return StartManager::MyInstance()->ScreenName(); }
    // Whether a pointer pressing the middle of the button takes it (nothing covers it);
    // let go elsewhere, so nothing is clicked.
    bool Pressable(const std::string& name) {
        Widget& w = W(name);
        ui().Layout(1280, 720);
        ui().PointerDown(-1, (w.screenMin + w.screenMax) * 0.5f);
        bool pressed = w.pressedBy > 0;
        ui().PointerUp(-1, {-100, -100});
        return pressed;
    }
    // Waits out the main menu's fade, after which its buttons work.
    bool MainMenuReady() {
        for (int i = 0; i < 400 && !W("StartGame").usable; ++i) Frames(1);
        return W("StartGame").usable;
    }
    std::string Focused() {
        Widget* f = ui().focused();
        return f && ui().focusVisible() ? f->name : "";
    }
};

}  // namespace vb::test
