#pragma once
// The game's clocks. One global time scale (last writer wins) drives the scaled clock;
// the unscaled clock keeps running through pauses and slow motion.

namespace vb {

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
    // A slow frame never runs more than this many physics steps, so it cannot spiral.
    static constexpr int kMaxStepsPerFrame = 5;
};

}  // namespace vb
