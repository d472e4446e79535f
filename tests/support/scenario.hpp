#pragma once
// A headless game over a small map drawn in text, for scenario tests.
//
//   '#' ground, 'P' the hero (standing on the bottom of his cell), other characters
//   from `legend` ("C=CoinGold"). `system` templates are placed once at the origin.
//   A legend entry may be written as the map drawings under data/scenes/src write it:
//   "Template[WxH]@Name:Component.field~value,field~value" (a zone of W by H tiles whose
//   bottom-left tile is the character's, a name of its own, properties), each part
//   optional.
#include <map>
#include <memory>
#include <string>

#include "app/game_setup.hpp"
#include "platform/audio.hpp"
#include "platform/runtime.hpp"
#include "platform/store.hpp"
#include "player/player_controller.hpp"

namespace vb::test {

// The empty braces let a drawing be written as just its grid, or its grid and legend.
struct MapDrawing {
    std::string grid{};
    std::map<char, std::string> legend{};
    std::string system = "CameraRig AfterImagePool Controls";
    std::map<std::string, std::string> properties{{"ui", "hud"}};
    // Overrides of the hero's template values, "Component.field" -> JSON value text.
    std::map<std::string, std::string> hero{};
};

// The interface layouts of the real menu scene (data/scenes/menu.tmj), in its order: a
// room standing in for the menu draws what is over what as the game does.
std::string MenuLayouts();

// Writes the map as a Tiled file and returns its path.
std::string WriteMap(const MapDrawing& drawing, const std::string& name);

class Scenario {
public:
    explicit Scenario(const MapDrawing& drawing, uint64_t seed = 1, MemoryStore* store = nullptr);
    ~Scenario();
    Runtime& rt() { return *rt_; }
    MemoryStore& store() { return *store_; }
    SilentAudio& audio() { return audio_; }
    PlayerController& hero();
    bool hasHero();
    // Runs frames of one physics step each.
    void Steps(int n);
    // Runs frames of `frameLength` seconds for `seconds` of the game's clock of frames:
    // with the game's own 1/60 s frames over its 1/50 s physics step, some frames run a
    // step and some none, as in play.
    void RunFor(float seconds);
    float frameLength = 0.02f;
    static constexpr float kGameFrame = 1.f / 60.f;
    // Steps until the condition holds; false if it did not within `max` steps.
    template <class F>
    bool StepUntil(F f, int max = 500) {
        for (int i = 0; i < max; ++i) {
            if (f()) return true;
            Steps(1);
        }
        return f();
    }
    void SetInput(float horizontal) { rt_->input().SetAxis("Horizontal", "test", horizontal); }

private:
    MemoryStore ownStore_;
    MemoryStore* store_;
    SilentAudio audio_;
    std::unique_ptr<Runtime> rt_;
};

}  // namespace vb::test
