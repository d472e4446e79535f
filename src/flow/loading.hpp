#pragma once
// The loading screen every visible change of scene goes through, and the frame-rate
// set-up.
//
// Leaving a scene: the hero is deactivated at once (nothing reaches him while the
// screen fades), the screen fades to black, the target loads in the background with
// its activation held back, and a bar runs on its own clock rather than on the real
// load: it holds still for a moment at 0.47 and jumps to 1 the moment the new scene is
// let in, once it has passed 0.9. All of it runs on real time, so a pause (time scale
// 0) or a slow motion cannot hold it up, and every wait has a time-out.
#include <memory>
#include <string>

#include "platform/loader.hpp"
#include "platform/runtime.hpp"
#include "platform/sequence.hpp"
#include "platform/ui.hpp"
#include "player/respawn_hooks.hpp"

namespace vb {

class Animator;

class LoadingController : public SceneLoaderHost {
public:
    VB_COMPONENT(LoadingController)
    static LoadingController* MyInstance();

    enum class Phase { Idle, Fading, Loading, Holding, Releasing };

    void Inspect(Inspector&) override;
    void Start() override;
    void Update() override;

    // Leaves the current scene for the scene with index `lvl`. A request while one is
    // running is ignored.
    void LoadScreenGame(int lvl) override;

    // Tuning values.
    WidgetRef loadingScreen, slider, black;
    float fadeSpeed = 4.f;       // opacity per real second
    float revealSpeed = 3.f;     // the fade back from black when the scene starts
    float fadeTimeout = 1.5f;    // real seconds the fade may take before loading starts anyway
    float activationTimeout = 3.f;  // real seconds after release before the load is given up
    float holdAt = 0.47f, holdSeconds = 2.f, releaseAt = 0.9f;

    // State.
    Ref<GameObject> player;
    Animator* anim = nullptr;
    float progress = 0;
    Phase phase() const { return phase_; }
    bool busy() const { return phase_ != Phase::Idle; }
    bool Busy() const override { return busy(); }
    int target() const { return target_; }
    // The value the bar shows (what a test reads off the slider).
    float shown() const;

private:
    Phase phase_ = Phase::Idle;
    int target_ = -1;
    bool revealing_ = false;
    std::shared_ptr<SceneLoadOperation> op_;
    Sequence Run(int lvl);
    void ShowBar(float v);
    float BlackAlpha() const;
    void SetBlackAlpha(float a);
};

// Fixes the frame rate when the scene wakes. On phones the vertical sync would
// override the target, so a mobile host switches it off; the desktop window paces
// frames itself.
class FrameRateSetup : public Behaviour {
public:
    VB_COMPONENT(FrameRateSetup)
    void Inspect(Inspector&) override;
    void Awake() override;
    int targetFrameRate = 60;
};

void RegisterLoadingComponents(ComponentRegistry& r);

}  // namespace vb
