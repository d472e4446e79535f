#pragma once
// The desktop host: one window with its renderer, the sound device, and the
// translation of keyboard, mouse, touch and gamepad events into Input and the on-screen
// controls. This header stays free of SDL so the app can include it without it.
#include <functional>
#include <memory>
#include <string>

#include "platform/audio.hpp"
#include "platform/input.hpp"
#include "platform/render.hpp"
#include "platform/ui.hpp"

namespace vb {

struct WindowOptions {
    int width = 1280, height = 720;
    std::string title = "Veilbrand";
    int targetFps = 60;
    std::string soundDir;
};

class SdlPlatform {
public:
    SdlPlatform();
    ~SdlPlatform();
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    // Opens the window, the renderer (accelerated, else software) and the sound device
    // (silent when there is none). False with a reason when no window can be made.
    bool Init(const WindowOptions& options, std::string& error);
    // Only after a successful Init.
    Renderer& renderer();
    AudioBackend& audio();

    // Drains pending events into `in` and `ui` (which may be null). Returns false once
    // the window is asked to close. `onBackground` runs when the app goes to the
    // background and on quit, the moments to save.
    bool PumpEvents(Input& in, UiTree* ui, const std::function<void()>& onBackground);

    void SetTargetFps(int fps);
    // Sleeps until the next frame is due; returns the real seconds since the previous
    // frame, at most 0.25 so a stall never turns into one huge step.
    double WaitFrame();
    // Reads back what was drawn this frame: call after drawing and before Present.
    bool SaveScreenshot(const std::string& pngPath);

    // Whether a video device can be opened here at all.
    static bool HasDisplay();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vb
