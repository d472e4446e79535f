/*
 * Takes the player from one scene to another behind a black fade and a progress bar.
 * LoadScreenGame starts the Run sequence, and Update does the fading that Run waits on. The two
 * meet in phase_: any value but Idle makes Update darken the screen and makes LoadScreenGame
 * ignore further requests. A small second component sets the target frame rate.
 */
#include "flow/loading.hpp"

#include <algorithm>

#include "platform/animator.hpp"
#include "platform/log.hpp"

namespace vb {

LoadingController* LoadingController::MyInstance() { return ActiveScene().Instance<LoadingController>(); }

void LoadingController::Inspect(Inspector& in) {
    auto widget = [&](const char* n, WidgetRef& w) {
        std::string v = w.name();
        in.Field(n, v, RefKind::Widget);
        w.SetName(v);
    };
    widget("loadingScreen", loadingScreen);
    widget("slider", slider);
    widget("black", black);
    // The lower bounds keep both fades moving; a revealSpeed of zero would leave the scene black
    // after Start.
    in.Field("fadeSpeed", fadeSpeed, 0.01f);
    in.Field("revealSpeed", revealSpeed, 0.01f);
    in.Field("fadeTimeout", fadeTimeout, 0.f);
    in.Field("activationTimeout", activationTimeout, 0.1f);
    in.Field("holdAt", holdAt, 0.f, 1.f);
    in.Field("holdSeconds", holdSeconds, 0.f);
    in.Field("releaseAt", releaseAt, 0.f, 1.f);
}

void LoadingController::Start() {
    progress = 0;
    anim = gameObject().GetComponent<Animator>();
    player = ActiveScene().FindByName("Player");
    if (player) player->SetActive(true);
    if (Widget* w = loadingScreen.get()) w->active = false;
    // The scene comes in from black, the way the last one left.
    if (Widget* b = black.get()) {
        b->active = true;
        SetBlackAlpha(1.f);
        revealing_ = true;
    }
}

// With no black widget this reads as fully dark, so Run goes straight on to loading instead of
// waiting out fadeTimeout.
float LoadingController::BlackAlpha() const {
    Widget* b = black.get();
    return b ? b->color.a : 1.f;
}

void LoadingController::SetBlackAlpha(float a) {
    if (Widget* b = black.get()) {
        b->color.a = std::clamp(a, 0.f, 1.f);
        b->active = b->color.a > 0;
    }
}

float LoadingController::shown() const {
    Widget* s = slider.get();
    return s ? s->value : progress;
}

void LoadingController::ShowBar(float v) {
    if (Widget* s = slider.get()) s->value = v;
}

void LoadingController::Update() {
    // Unscaled time keeps the fade running while the game is paused or slowed.
    float dt = Clock().unscaledDeltaTime;
    if (phase_ != Phase::Idle) {
        SetBlackAlpha(BlackAlpha() + fadeSpeed * dt);
    } else if (revealing_) {
        SetBlackAlpha(BlackAlpha() - revealSpeed * dt);
        if (BlackAlpha() <= 0) revealing_ = false;
    }
}

void LoadingController::LoadScreenGame(int lvl) {
    if (phase_ != Phase::Idle) return;
    // A respawned hero is a new object: look again if the one found at start is gone.
    if (!player) player = ActiveScene().FindByName("Player");
    if (player) player->SetActive(false);
    target_ = lvl;
    phase_ = Phase::Fading;
    revealing_ = false;
    StartSequence(Run(lvl));
}

Sequence LoadingController::Run(int lvl) {
    progress = 0;
    if (anim) anim->SetBool("Fade", true);
    if (Widget* b = black.get()) b->active = true;
    // From a clear screen at a fadeSpeed of 2, 0.95 is reached after about 0.48 seconds. The
    // timeout lets the load start even if the fade never gets there.
    double since = Clock().unscaledTime;
    while (BlackAlpha() < 0.95f && Clock().unscaledTime - since < fadeTimeout) co_await NextFrame();

    op_ = Rt().LoadSceneAsync(lvl);
    if (Widget* w = loadingScreen.get()) w->active = true;
    phase_ = Phase::Loading;
    ShowBar(0);
    bool held = false;
    double releasedAt = -1;
    while (!op_->isDone) {
        co_await NextFrame();
        // The bar follows elapsed real seconds, not the loader's own progress. With holdAt 0.5,
        // holdSeconds 1 and releaseAt 0.9 it takes about 0.5 + 1 + 0.4 = 1.9 seconds, because the
        // wait itself adds nothing to progress.
        progress += Clock().unscaledDeltaTime;
        if (!held && progress >= holdAt) {
            held = true;
            ShowBar(progress);
            phase_ = Phase::Holding;
            co_await WaitForSecondsRealtime(holdSeconds);
            phase_ = Phase::Loading;
        }
        if (progress >= releaseAt) {
            // Never a value between the release point and full: the bar jumps.
            ShowBar(1.f);
            // A negative releasedAt means the new scene has not been let in yet; later passes only
            // measure how long the switch is taking.
            if (releasedAt < 0) {
                op_->allowSceneActivation = true;
                phase_ = Phase::Releasing;
                releasedAt = Clock().unscaledTime;
            } else if (Clock().unscaledTime - releasedAt > activationTimeout) {
                // The switch happens at the start of the next frame unless the scene is
                // broken; then the old scene stays and can be left again.
                LogLine("loading: scene " + std::to_string(lvl) + " did not take over; staying");
                if (Widget* w = loadingScreen.get()) w->active = false;
                if (player) player->SetActive(true);
                // Idle lets LoadScreenGame accept a request again, and revealing_ makes Update
                // fade the black away from the old scene.
                phase_ = Phase::Idle;
                revealing_ = true;
                co_return;
            }
        } else {
            ShowBar(progress);
        }
    }
}

void FrameRateSetup::Inspect(Inspector& in) { in.Field("targetFrameRate", targetFrameRate, 1, 1000); }

void FrameRateSetup::Awake() { Rt().targetFrameRate = targetFrameRate; }

void RegisterLoadingComponents(ComponentRegistry& r) {
    r.Add<LoadingController>();
    r.Add<FrameRateSetup>();
}

}  // namespace vb
