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

// Which of SDL's renderers draws the window. Automatic takes the graphics card's, but
// SDL's own software renderer where the only OpenGL is a software one (llvmpipe,
// softpipe): that OpenGL draws the same frame with several times the processor time,
// on threads of its own, and holds tens of megabytes more.
enum class RendererChoice { Automatic, Software, Accelerated };

struct WindowOptions {
    int width = 1280, height = 720;
    std::string title = "Veilbrand";
    int targetFps = 60;
    std::string soundDir;
    RendererChoice renderer = RendererChoice::Automatic;
};

// Whether an OpenGL renderer string names a software rasteriser.
bool IsSoftwareOpenGl(const std::string& glRenderer);

class SdlPlatform {
public:
    SdlPlatform();
    ~SdlPlatform();
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    // Opens the window, the renderer (see RendererChoice; an accelerated one that cannot
    // be made falls back to software) and the sound device (silent when there is
    // none). False with a reason when no window can be made.
    bool Init(const WindowOptions& options, std::string& error);
    // Only after a successful Init.
    Renderer& renderer();
    AudioBackend& audio();

    // Drains pending events into `in` and `ui` (which may be null). Returns false once
    // the window is asked to close. `onBackground` runs when the app goes to the
    // background and on quit, the moments to save.
    bool PumpEvents(Input& in, UiTree* ui, const std::function<void()>& onBackground);

    void SetTargetFps(int fps);
    // Sleeps until the next frame is due (see FramePacer: it never spins on the clock,
    // and leaves the pacing to the display's vertical sync where that holds); returns
    // the real seconds since the previous frame, at most 0.25 so a stall never turns
    // into one huge step.
    double WaitFrame();
    // What draws the window: SDL's name of the renderer ("software", "opengl", ...),
    // whether it is SDL's software renderer, and whether its presents wait for the
    // display's refresh.
    std::string rendererName() const;
    bool softwareRenderer() const;
    bool vsync() const;
    // Reads back what was drawn this frame: call after drawing and before Present.
    bool SaveScreenshot(const std::string& pngPath);

    // Whether a video device can be opened here at all.
    // `why`, when given, receives what the windowing library said when there is none.
    static bool HasDisplay(std::string* why = nullptr);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vb
