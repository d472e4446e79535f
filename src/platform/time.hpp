#pragma once
// The game's clocks. One global time scale drives the scaled clock; the unscaled clock
// keeps running through pauses and slow motion.
//
// Several parts of the game slow or stop it: the hit stop of a hit, a boss's slow
// motion at its death, the pause menu, an outside overlay (a video, a services screen).
// Each holds its own scale, and the game runs at the lowest one held, so none of them
// undoes another: closing the pause during a boss's slow motion leaves the slow motion
// running, and a pause during it stays a pause. Only the slow motion stretches the
// physics step with it (smooth slow motion rather than fewer steps); the others keep the
// standard step. Leaving a scene ends every hold: the next scene starts at scale 1 with
// the standard step.
//
// `timeScale` is the scale in force. The holds write it; whoever sets it directly (a
// test, a tool) is overwritten at the next change of a hold.
#include <algorithm>

namespace vb {

enum class TimeHold { HitStop, SlowMotion, Pause, Overlay };

struct Time {
    float timeScale = 1.f;
    double time = 0;              // scaled game clock, seconds
    float deltaTime = 0;          // scaled delta of the current frame or fixed step
    float unscaledDeltaTime = 0;  // real delta of the current frame
    double unscaledTime = 0;      // real seconds since the runtime started
    float fixedDeltaTime = 0.02f; // length of one physics step (scaled seconds)
    double fixedTime = 0;         // game clock at the current physics step
    long frameCount = 0;
    long fixedStepCount = 0;
    bool inFixedStep = false;

    static constexpr float kStandardFixedDelta = 0.02f;
    // A slow motion never shrinks the physics step below this share of the standard one.
    static constexpr float kMinStepShare = 0.05f;
    // A slow frame never runs more than this many physics steps, so it cannot spiral.
    static constexpr int kMaxStepsPerFrame = 5;

    // Holds the game at `scale` (clamped to 0..1) for `who`, replacing what `who` held.
    void Hold(TimeHold who, float scale) {
        held_[Index(who)] = std::clamp(scale, 0.f, 1.f);
        holding_[Index(who)] = true;
        Apply();
    }
    void Release(TimeHold who) {
        holding_[Index(who)] = false;
        Apply();
    }
    bool Holding(TimeHold who) const { return holding_[Index(who)]; }
    // What `who` holds, 1 when it holds nothing.
    float HeldScale(TimeHold who) const { return holding_[Index(who)] ? held_[Index(who)] : 1.f; }
    // Nothing slows the game any more: scale 1 and the standard step.
    void ReleaseAll() {
        for (bool& h : holding_) h = false;
        Apply();
    }

private:
    static constexpr int kHolds = 4;
    float held_[kHolds] = {1, 1, 1, 1};
    bool holding_[kHolds] = {};
    static int Index(TimeHold who) { return static_cast<int>(who); }
    void Apply() {
        float scale = 1.f;
        for (int i = 0; i < kHolds; ++i)
            if (holding_[i]) scale = std::min(scale, held_[i]);
        timeScale = scale;
        fixedDeltaTime = kStandardFixedDelta * std::max(kMinStepShare, HeldScale(TimeHold::SlowMotion));
    }
};

}  // namespace vb
