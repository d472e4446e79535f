#include "platform/sdl/sdl_platform.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <stdexcept>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#if defined(__linux__) && !defined(__ANDROID__)
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#define VB_PROBE_OPENGL 1
#endif

#include "platform/frame_pacer.hpp"
#include "platform/log.hpp"
#include "platform/sdl/sdl_audio.hpp"
#include "platform/sdl/sdl_renderer.hpp"

namespace vb {

namespace {

constexpr float kStickDeadZone = 0.35f;
// How often, and how far apart, a display that does not answer is asked again.
constexpr int kDisplayAttempts = 10;
constexpr Uint32 kDisplayRetryMs = 100;
constexpr const char* kAxis = "Horizontal";

std::string KeyName(SDL_Keycode sym) {
    std::string n = SDL_GetKeyName(sym);
    for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return n;
}

float StickValue(Sint16 raw) { return std::max(-1.f, raw / 32767.f); }

// With no display SDL falls back to drivers that draw nowhere; a window there is
// invisible, so they count only when asked for by name.
bool HeadlessDriver() {
    const char* d = SDL_GetCurrentVideoDriver();
    if (!d) return true;
    std::string name = d;
    if (name != "offscreen" && name != "dummy") return false;
    const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
    return !(wanted && name == wanted);
}

void ShowTouchControls(Input& in, UiTree* ui) {
    in.lastDevice = InputDevice::Touch;
    if (ui) ui->showTouchControls = true;
}

#ifdef VB_PROBE_OPENGL
// The OpenGL this display offers, asked of a short-lived child process: an OpenGL
// loaded only to learn its name stays resident (some 60 MB for llvmpipe) after its
// context is gone. Empty when there is none, or no answer within a few seconds.
std::string ProbeOpenGl() {
    int fds[2];
    if (pipe(fds) != 0) return "";
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return "";
    }
    if (pid == 0) {
        close(fds[0]);
        std::string name;
        if (SDL_Init(SDL_INIT_VIDEO) == 0) {
            SDL_Window* w = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
            SDL_GLContext c = w ? SDL_GL_CreateContext(w) : nullptr;
            using GetString = const unsigned char* (*)(unsigned);
            auto getString = c ? reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString")) : nullptr;
            constexpr unsigned kGlRenderer = 0x1F01;
            if (getString)
                if (const unsigned char* s = getString(kGlRenderer)) name = reinterpret_cast<const char*>(s);
        }
        ssize_t wrote = write(fds[1], name.data(), name.size());
        (void)wrote;
        _exit(0);
    }
    close(fds[1]);
    std::string name;
    char buf[256];
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 5000) > 0) {
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        name.append(buf, static_cast<size_t>(n));
        if (name.size() > 4096) break;
    }
    close(fds[0]);
    // A child that hangs in a driver is not waited for.
    if (waitpid(pid, nullptr, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    return name;
}
#endif

}  // namespace

bool IsSoftwareOpenGl(const std::string& glRenderer) {
    std::string n = glRenderer;
    for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* soft : {"llvmpipe", "softpipe", "software rasterizer", "swrast"})
        if (n.find(soft) != std::string::npos) return true;
    return false;
}

struct SdlPlatform::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* sdlRenderer = nullptr;
    std::unique_ptr<SdlRenderer> renderer;
    std::unique_ptr<SdlAudio> audio;
    bool sdlInit = false, ttfInit = false, imgInit = false;

    struct Pad {
        SDL_GameController* controller = nullptr;
        float stickX = 0;
        bool dpadLeft = false, dpadRight = false, jump = false, start = false;
        // Stick pushes that count as menu presses ("pad left" ...), with hysteresis so
        // a stick resting near the edge does not chatter.
        bool stickKey[4] = {false, false, false, false};
    };
    std::map<SDL_JoystickID, Pad> pads;

    // Keyboard movement, from the held keys rather than the last event, so releasing
    // one of two held directions leaves the other in effect. Which keys move and which
    // press the buttons comes from the game's key bindings (Input::bindings).
    std::set<std::string> heldKeys;
    // Keys bound to jump (or pause) that are down; the control is held while any is.
    std::set<std::string> jumpKeys, pauseKeys;
    bool keyboardJump = false, keyboardPause = false;
    // The jump and pause controls are one each whatever holds them: pressed by the
    // first holder (a key or any pad's button), released by the last.
    int jumpHolders = 0, pauseHolders = 0;

    FramePacer pacer = SystemFramePacer();
    std::string rendererName;
    bool software = false;
    // The renderer's presents wait for the display's refresh, and the refresh rate.
    bool rendererVsync = false;
    int refreshRate = 0;
    void Pace(int fps) {
        pacer.SetTargetFps(fps);
        // Vertical sync paces the loop only at the display's own rate.
        pacer.SetVsync(rendererVsync && fps > 0 && std::abs(refreshRate - fps) <= 1);
    }

    void OpenController(int deviceIndex) {
        if (!SDL_IsGameController(deviceIndex)) return;
        SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
        if (pads.count(id) && pads[id].controller) return;
        SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
        if (!c) {
            LogLine(std::string("input: cannot open game controller: ") + SDL_GetError());
            return;
        }
        pads[id].controller = c;
    }

    static void Hold(Input& in, int& holders, const char* control, bool hold) {
        if (hold) {
            if (++holders == 1) in.KeyDown(control);
        } else if (holders > 0) {
            if (--holders == 0) in.KeyUp(control);
        }
    }

    void CloseController(SDL_JoystickID id, Input& in) {
        auto it = pads.find(id);
        if (it == pads.end()) return;
        if (it->second.jump) Hold(in, jumpHolders, kJumpControl, false);
        if (it->second.start) Hold(in, pauseHolders, kPauseControl, false);
        if (it->second.controller) SDL_GameControllerClose(it->second.controller);
        pads.erase(it);
    }

    // Losing the window's focus loses the key-up events too; let go of everything
    // so no key or jump stays stuck down.
    void ReleaseKeyboard(Input& in) {
        for (const auto& k : heldKeys) in.KeyUp(k);
        heldKeys.clear();
        jumpKeys.clear();
        pauseKeys.clear();
        if (keyboardJump) {
            keyboardJump = false;
            Hold(in, jumpHolders, kJumpControl, false);
        }
        if (keyboardPause) {
            keyboardPause = false;
            Hold(in, pauseHolders, kPauseControl, false);
        }
    }

    // A control held while any of the keys bound to it is down.
    void HoldByKeys(Input& in, std::set<std::string>& keys, bool& held, int& holders, const char* control,
                    const std::string& name, bool down) {
        if (down) keys.insert(name);
        else keys.erase(name);
        bool hold = !keys.empty();
        if (hold == held) return;
        held = hold;
        Hold(in, holders, control, hold);
    }

    void Key(const SDL_KeyboardEvent& e, bool down, Input& in, UiTree* ui) {
        if (e.repeat) return;
        in.lastDevice = InputDevice::Keyboard;
        SDL_Keycode sym = e.keysym.sym;
        std::string name = KeyName(sym);
        if (!name.empty()) {
            if (down) {
                in.KeyDown(name);
                heldKeys.insert(name);
            } else {
                in.KeyUp(name);
                heldKeys.erase(name);
            }
        }
        std::string action = name.empty() ? std::string() : in.bindings.ActionOf(name);
        // A phone's back key pauses too, whatever the bindings.
        if (sym == SDLK_AC_BACK) action = "pause";
        if (action == "jump") {
            HoldByKeys(in, jumpKeys, keyboardJump, jumpHolders, kJumpControl, name, down);
            return;
        }
        if (action == "pause") {
            HoldByKeys(in, pauseKeys, keyboardPause, pauseHolders, kPauseControl, name, down);
            return;
        }
        if (!down || !ui || action.empty()) return;
        if (const char* button = KeyBindings::ButtonOf(action)) ui->ClickButton(button);
    }

    // The pad's buttons reach menus as keys ("pad a", "pad up", ...), besides the game
    // controls they press.
    static const char* PadKeyName(Uint8 button) {
        switch (button) {
        case SDL_CONTROLLER_BUTTON_A: return "pad a";
        case SDL_CONTROLLER_BUTTON_B: return "pad b";
        case SDL_CONTROLLER_BUTTON_X: return "pad x";
        case SDL_CONTROLLER_BUTTON_Y: return "pad y";
        case SDL_CONTROLLER_BUTTON_START: return "pad start";
        case SDL_CONTROLLER_BUTTON_BACK: return "pad back";
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return "pad up";
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return "pad down";
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return "pad left";
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return "pad right";
        default: return nullptr;
        }
    }

    void StickMenuKeys(Pad& p, Uint8 axis, float v, Input& in) {
        // 0 left, 1 right (x axis); 2 up, 3 down (y axis, SDL's y grows downwards).
        int lo = axis == SDL_CONTROLLER_AXIS_LEFTX ? 0 : 2;
        const char* names[4] = {"pad left", "pad right", "pad up", "pad down"};
        for (int k = lo; k < lo + 2; ++k) {
            float push = k % 2 == 0 ? -v : v;
            bool on = p.stickKey[k] ? push > 0.3f : push > 0.6f;
            if (on == p.stickKey[k]) continue;
            p.stickKey[k] = on;
            if (on) in.KeyDown(names[k]);
            else in.KeyUp(names[k]);
        }
    }

    void PadButton(const SDL_ControllerButtonEvent& e, bool down, Input& in, UiTree* ui) {
        in.lastDevice = InputDevice::Gamepad;
        Pad& p = pads[e.which];
        if (const char* key = PadKeyName(e.button)) {
            if (down) in.KeyDown(key);
            else in.KeyUp(key);
        }
        switch (e.button) {
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: p.dpadLeft = down; return;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: p.dpadRight = down; return;
        case SDL_CONTROLLER_BUTTON_A:
            if (p.jump != down) {
                p.jump = down;
                Hold(in, jumpHolders, kJumpControl, down);
            }
            return;
        case SDL_CONTROLLER_BUTTON_START:
            if (p.start != down) {
                p.start = down;
                Hold(in, pauseHolders, kPauseControl, down);
            }
            return;
        default: break;
        }
        if (!down || !ui) return;
        switch (e.button) {
        case SDL_CONTROLLER_BUTTON_X: ui->ClickButton("ButtonAttack"); break;
        case SDL_CONTROLLER_BUTTON_Y: ui->ClickButton("ButtonBow"); break;
        case SDL_CONTROLLER_BUTTON_B:
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: ui->ClickButton("ButtonDash"); break;
        default: break;
        }
    }

    bool Held(const std::vector<std::string>& keys) const {
        for (const auto& k : keys)
            if (heldKeys.count(k)) return true;
        return false;
    }

    float KeyboardAxis(const Input& in) const {
        return static_cast<float>(Held(in.bindings.KeysOf("right")) ? 1 : 0) -
               static_cast<float>(Held(in.bindings.KeysOf("left")) ? 1 : 0);
    }

    float GamepadAxis() const {
        float best = 0;
        for (const auto& [id, p] : pads) {
            float v = 0;
            if (p.dpadLeft != p.dpadRight) v = p.dpadRight ? 1.f : -1.f;
            else if (std::fabs(p.stickX) > kStickDeadZone) v = p.stickX > 0 ? 1.f : -1.f;
            if (std::fabs(v) > std::fabs(best)) best = v;
        }
        return best;
    }

    // Mouse coordinates are in window points; the UI lays out in renderer pixels.
    Vec2 MousePos(int x, int y) const {
        if (!window || !renderer) return {static_cast<float>(x), static_cast<float>(y)};
        int ww = 1, wh = 1;
        SDL_GetWindowSize(window, &ww, &wh);
        float sx = renderer->width() / static_cast<float>(std::max(1, ww));
        float sy = renderer->height() / static_cast<float>(std::max(1, wh));
        return {x * sx, y * sy};
    }

    Vec2 FingerPos(float x, float y) const {
        return {x * static_cast<float>(renderer->width()), y * static_cast<float>(renderer->height())};
    }

    void Shutdown() {
        for (auto& [id, p] : pads)
            if (p.controller) SDL_GameControllerClose(p.controller);
        pads.clear();
        audio.reset();
        renderer.reset();
        if (sdlRenderer) SDL_DestroyRenderer(sdlRenderer);
        sdlRenderer = nullptr;
        if (window) SDL_DestroyWindow(window);
        window = nullptr;
        if (imgInit) IMG_Quit();
        if (ttfInit) TTF_Quit();
        if (sdlInit) SDL_Quit();
        imgInit = ttfInit = sdlInit = false;
    }
};

SdlPlatform::SdlPlatform() : impl_(std::make_unique<Impl>()) {}
SdlPlatform::~SdlPlatform() { impl_->Shutdown(); }

bool SdlPlatform::HasDisplay(std::string* why) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
#if defined(__linux__) && !defined(__ANDROID__)
    // With neither display variable set no display server can be reached, and probing
    // for one makes the windowing libraries print their own complaints before our line.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) return false;
#endif
    // An X server that has just lost its last client starts over and refuses
    // connections for a moment (a virtual display the game alone uses): a display that
    // answers nothing is asked again a few times.
    for (int attempt = 0; attempt < kDisplayAttempts; ++attempt) {
        if (attempt > 0) SDL_Delay(kDisplayRetryMs);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            if (why) *why = SDL_GetError();
            continue;
        }
        bool any = !HeadlessDriver() && SDL_GetNumVideoDisplays() > 0;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (any) return true;
    }
    return false;
}

bool SdlPlatform::Init(const WindowOptions& o, std::string& error) {
    Impl& m = *impl_;
    if (m.window) return true;
    // Linear filtering keeps scaled text smooth.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    bool software = o.renderer == RendererChoice::Software;
#ifdef VB_PROBE_OPENGL
    // Asked before SDL starts here, so the child starts from a clean slate.
    if (o.renderer == RendererChoice::Automatic) {
        std::string gl = ProbeOpenGl();
        software = gl.empty() || IsSoftwareOpenGl(gl);
        LogLine("render: OpenGL is " + (gl.empty() ? std::string("not available") : "\"" + gl + "\"") +
                (software ? "; drawing with the software renderer" : ""));
    }
#endif
    for (int attempt = 0;; ++attempt) {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            error = std::string("cannot start the video system: ") + SDL_GetError();
            return false;
        }
        m.sdlInit = true;
        if (!HeadlessDriver()) break;
        // See HasDisplay: a display starting over answers again in a moment.
        if (attempt + 1 < kDisplayAttempts) {
            m.Shutdown();
            SDL_Delay(kDisplayRetryMs);
            continue;
        }
        error = std::string("no display (video driver \"") + (SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "none") + "\")";
        m.Shutdown();
        return false;
    }
    if (TTF_Init() != 0) LogLine(std::string("render: text disabled: ") + TTF_GetError());
    else m.ttfInit = true;
    m.imgInit = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;

    m.window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(1, o.width),
                                std::max(1, o.height), SDL_WINDOW_RESIZABLE);
    if (!m.window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        m.Shutdown();
        return false;
    }
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(m.window)), &mode) == 0) m.refreshRate = mode.refresh_rate;
    if (!software) {
        // The presents wait for the refresh only where the refresh is the game's rate.
        bool sync = m.refreshRate > 0 && o.targetFps > 0 && std::abs(m.refreshRate - o.targetFps) <= 1;
        SDL_SetHint(SDL_HINT_RENDER_VSYNC, sync ? "1" : "0");
        m.sdlRenderer = SDL_CreateRenderer(m.window, -1, SDL_RENDERER_ACCELERATED | (sync ? SDL_RENDERER_PRESENTVSYNC : 0));
        if (!m.sdlRenderer) LogLine(std::string("render: no accelerated renderer (") + SDL_GetError() + "); drawing with the software renderer");
    }
    if (!m.sdlRenderer) {
        // The window's pixels go straight to the display: by default SDL would hand them
        // to an OpenGL texture, which on a software OpenGL costs more than the drawing.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
        m.sdlRenderer = SDL_CreateRenderer(m.window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!m.sdlRenderer) {
        error = std::string("cannot create a renderer: ") + SDL_GetError();
        m.Shutdown();
        return false;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(m.sdlRenderer, &info) == 0) {
        m.rendererName = info.name ? info.name : "";
        m.software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        m.rendererVsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    }
    m.renderer = std::make_unique<SdlRenderer>(m.sdlRenderer);
    m.audio = std::make_unique<SdlAudio>(o.soundDir);
    m.audio->Open();
    // A machine without controller support still plays with keyboard and mouse.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        LogLine(std::string("input: no game controllers: ") + SDL_GetError());
    else
        for (int i = 0; i < SDL_NumJoysticks(); ++i) m.OpenController(i);
    m.Pace(o.targetFps);
    m.pacer.Wait();
    return true;
}

Renderer& SdlPlatform::renderer() {
    if (!impl_->renderer) throw std::logic_error("SdlPlatform::renderer() before a successful Init");
    return *impl_->renderer;
}

AudioBackend& SdlPlatform::audio() {
    if (!impl_->audio) throw std::logic_error("SdlPlatform::audio() before a successful Init");
    return *impl_->audio;
}

bool SdlPlatform::PumpEvents(Input& in, UiTree* ui, const std::function<void()>& onBackground) {
    Impl& m = *impl_;
    bool running = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            if (onBackground) onBackground();
            running = false;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            if (onBackground) onBackground();
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && ui && m.renderer)
                ui->Layout(m.renderer->width(), m.renderer->height());
            else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                m.ReleaseKeyboard(in);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            m.Key(e.key, e.type == SDL_KEYDOWN, in, ui);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches arrive as finger events too; their mouse echoes would press twice.
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            if (e.button.button != SDL_BUTTON_LEFT || !ui) break;
            // A click brings the on-screen controls back before it lands, so it can
            // press the one under it.
            if (e.type == SDL_MOUSEBUTTONDOWN) ShowTouchControls(in, ui);
            if (e.type == SDL_MOUSEBUTTONDOWN) ui->PointerDown(-1, m.MousePos(e.button.x, e.button.y));
            else ui->PointerUp(-1, m.MousePos(e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            if (ui && (e.motion.state & SDL_BUTTON_LMASK)) ui->PointerMove(-1, m.MousePos(e.motion.x, e.motion.y));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            if (e.type == SDL_FINGERDOWN) ShowTouchControls(in, ui);
            if (!ui || !m.renderer) break;
            long id = static_cast<long>(e.tfinger.fingerId);
            Vec2 p = m.FingerPos(e.tfinger.x, e.tfinger.y);
            if (e.type == SDL_FINGERDOWN) ui->PointerDown(id, p);
            else if (e.type == SDL_FINGERMOTION) ui->PointerMove(id, p);
            else ui->PointerUp(id, p);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            m.OpenController(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            m.CloseController(e.cdevice.which, in);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            m.PadButton(e.cbutton, e.type == SDL_CONTROLLERBUTTONDOWN, in, ui);
            break;
        case SDL_CONTROLLERAXISMOTION: {
            float v = StickValue(e.caxis.value);
            // Resting sticks drift a little; only a deliberate push counts as playing.
            if (std::fabs(v) > kStickDeadZone) in.lastDevice = InputDevice::Gamepad;
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) m.pads[e.caxis.which].stickX = v;
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                m.StickMenuKeys(m.pads[e.caxis.which], e.caxis.axis, v, in);
            break;
        }
        default: break;
        }
    }
    in.SetAxis(kAxis, "keyboard", m.KeyboardAxis(in));
    in.SetAxis(kAxis, "gamepad", m.GamepadAxis());
    if (ui) ui->showTouchControls = in.touchControlsWanted();
    return running;
}

void SdlPlatform::SetTargetFps(int fps) {
    if (fps != impl_->pacer.targetFps()) impl_->Pace(fps);
}

double SdlPlatform::WaitFrame() { return impl_->pacer.Wait(); }

std::string SdlPlatform::rendererName() const { return impl_->rendererName; }
bool SdlPlatform::softwareRenderer() const { return impl_->software; }
bool SdlPlatform::vsync() const { return impl_->pacer.vsync(); }

bool SdlPlatform::SaveScreenshot(const std::string& pngPath) {
    Impl& m = *impl_;
    if (!m.sdlRenderer) return false;
    if (m.renderer) m.renderer->Flush();
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(m.sdlRenderer, &w, &h);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return false;
    bool ok = SDL_RenderReadPixels(m.sdlRenderer, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0;
    if (ok) {
        // The back buffer's alpha is whatever blending left there; a screenshot is opaque.
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < w; ++x) row[x] |= 0xff000000u;
        }
        ok = IMG_SavePNG(s, pngPath.c_str()) == 0;
    }
    if (!ok) LogLine("render: screenshot \"" + pngPath + "\" failed: " + SDL_GetError());
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace vb
