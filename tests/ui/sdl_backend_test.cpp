// The window backend without a window: event translation fed with synthetic SDL
// events, and the renderer drawing into a memory surface.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/sdl/sdl_platform.hpp"
#include "platform/sdl/sdl_renderer.hpp"
#include "platform/ui.hpp"

namespace vb {
namespace {

using Log = std::vector<std::string>;

// Tests push hand-built SDL events onto SDL's queue, pump them through SdlPlatform in one call,
// and read the result from Input, from the UiTree and from a log that the buttons' callbacks fill.
// Nothing takes effect until Pump runs, and a press or release edge lasts until in.EndFrame, so
// the order of queueing, pumping and ending the frame is what each test is built on. The drawing
// tests further down run SdlRenderer on a software renderer, flush it and count the coloured
// pixels on the surface.
class SdlEvents : public ::testing::Test {
protected:
    void SetUp() override {
        if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) GTEST_SKIP() << SDL_GetError();
        // SDL's event queue belongs to the process, not to this fixture, so anything an earlier
        // test left behind would otherwise be pumped here.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        for (const char* name : {"ButtonJump", "ButtonDash", "ButtonAttack", "ButtonBow", "ButtonPause"}) {
            auto w = std::make_unique<Widget>();
            w->name = name;
            w->kind = WidgetKind::Button;
            // All five buttons get the same corner and size, so they lie exactly on top of each
            // other. ButtonPause is added last and is the one a pointer hits; tests that click at
            // 50,50 rely on that order.
            w->anchor = w->pivot = {0, 0};
            w->size = {100, 100};
            // Each callback holds its own copy of the name, since it runs long after the loop has
            // moved on.
            std::string n = name;
            w->onPress = [this, n] { log.push_back(n + ":press"); };
            w->onRelease = [this, n] { log.push_back(n + ":release"); };
            w->onClick = [this, n] { log.push_back(n + ":click"); };
            ui.root().Add(std::move(w));
        }
        // Gives the buttons their rectangles before a pointer event is tested against them: 0 to
        // 100 on both axes.
        ui.Layout(1280, 720);
    }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_EVENTS); }

    // Handles everything queued so far as one frame's input. The result turns false on a quit
    // event, and the callback counts how often the game was told to save.
    bool Pump() {
        return platform.PumpEvents(in, &ui, [this] { ++backgrounded; });
    }
    void Key(SDL_Keycode sym, bool down, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        // Both the keycode and the matching scancode are filled in, as in a real key event, so the
        // helper does not depend on which of the two the translation reads.
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
        SDL_PushEvent(&e);
    }
    // The default pad id is the one Stick uses too, so buttons and stick count as the same gamepad
    // unless a test says otherwise.
    void PadButton(SDL_GameControllerButton b, bool down, SDL_JoystickID pad = 7) {
        SDL_Event e{};
        e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        e.cbutton.which = pad;
        e.cbutton.button = static_cast<Uint8>(b);
        e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&e);
    }
    void Stick(float x, SDL_JoystickID pad = 7) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.which = pad;
        e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
        // x must stay within -1 to 1 or the value no longer fits 16 bits. 0.5 becomes 16383 and
        // 0.3 becomes 9830, one on each side of the dead zone's edge.
        e.caxis.value = static_cast<Sint16>(x * 32767);
        SDL_PushEvent(&e);
    }
    // Passing SDL_TOUCH_MOUSEID as which marks the event as the mouse copy SDL makes of a touch.
    void Mouse(bool down, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.which = which;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
    void Simple(Uint32 type) {
        SDL_Event e{};
        e.type = type;
        SDL_PushEvent(&e);
    }
    float Axis() const { return in.GetAxisRaw("Horizontal"); }

    SdlPlatform platform;
    Input in;
    UiTree ui;
    Log log;
    // Raised by the callback given to PumpEvents, both on entering the background and on quitting.
    int backgrounded = 0;
};

// The full log of one tap, in order: the release is reported before the click. Tests compare the
// whole log with it, so an extra or missing callback fails as well.
Log Clicked(const std::string& b) { return {b + ":press", b + ":release", b + ":click"}; }

TEST_F(SdlEvents, KeysReachTheGameByLowerCaseName) {
    Key(SDLK_m, true);
    Key(SDLK_LEFT, true);
    Key(SDLK_SPACE, true);
    ASSERT_TRUE(Pump());
    EXPECT_TRUE(in.GetKeyDown("m"));
    EXPECT_TRUE(in.GetKeyDown("left"));
    EXPECT_TRUE(in.GetKeyDown("space"));
    // Ends the frame so that the first press of "m" is no longer fresh; otherwise the check that a
    // repeat is not a key-down would mean nothing.
    in.EndFrame();
    Key(SDLK_m, true, /*repeat=*/true);
    Key(SDLK_m, false);
    ASSERT_TRUE(Pump());
    EXPECT_FALSE(in.GetKeyDown("m"));
    EXPECT_TRUE(in.GetKeyUp("m"));
}

TEST_F(SdlEvents, KeyBindingsPressTheOnScreenButtons) {
    struct Case {
        SDL_Keycode key;
        const char* button;
    } cases[] = {{SDLK_LSHIFT, "ButtonDash"}, {SDLK_k, "ButtonDash"}, {SDLK_j, "ButtonAttack"}, {SDLK_l, "ButtonBow"}};
    for (const Case& c : cases) {
        log.clear();
        Key(c.key, true);
        // The repeat sits between press and release, so a binding that took it for a second press
        // would add an entry to the log and fail the comparison.
        Key(c.key, true, /*repeat=*/true);
        Key(c.key, false);
        Pump();
        EXPECT_EQ(log, Clicked(c.button)) << SDL_GetKeyName(c.key);
    }
    // Keys the game polls itself touch no button, and nor do the jump and pause keys,
    // which hold their controls.
    log.clear();
    // All of these go through one Pump, and a single callback from any of them leaves the log
    // non-empty.
    for (SDL_Keycode k : {SDLK_m, SDLK_o, SDLK_p, SDLK_i, SDLK_SPACE, SDLK_ESCAPE, SDLK_AC_BACK}) {
        Key(k, true);
        Key(k, false);
    }
    Pump();
    EXPECT_TRUE(log.empty());
}

TEST_F(SdlEvents, JumpAndPauseKeysHoldTheirControlsUntilReleased) {
    struct Case {
        SDL_Keycode key;
        const char* control;
    } cases[] = {{SDLK_SPACE, kJumpControl}, {SDLK_ESCAPE, kPauseControl}, {SDLK_AC_BACK, kPauseControl}};
    for (const Case& c : cases) {
        Key(c.key, true);
        Pump();
        EXPECT_TRUE(in.GetKeyDown(c.control)) << c.control;
        // Clears the press edge but not the hold, so the next pump can tell a repeat (no new edge,
        // still held) from a fresh press.
        in.EndFrame();
        Key(c.key, true, /*repeat=*/true);
        Pump();
        EXPECT_FALSE(in.GetKeyDown(c.control)) << "a repeat is not a new press";
        EXPECT_TRUE(in.GetKey(c.control));
        in.EndFrame();
        Key(c.key, false);
        Pump();
        EXPECT_TRUE(in.GetKeyUp(c.control)) << c.control;
        EXPECT_FALSE(in.GetKey(c.control));
        // Escape and the back key share the pause control, so the release edge of one case must be
        // gone before the next begins.
        in.EndFrame();
    }
    EXPECT_TRUE(log.empty()) << "no on-screen button is pressed";
}

TEST_F(SdlEvents, ArrowsAndLettersDriveTheKeyboardAxis) {
    Key(SDLK_LEFT, true);
    Pump();
    EXPECT_EQ(Axis(), -1);
    // Left gives -1 and D gives +1, which sum to 0. Letting go of Left then leaves D alone, so the
    // axis swings to 1 without a new press.
    Key(SDLK_d, true);  // both ways at once cancel
    Pump();
    EXPECT_EQ(Axis(), 0);
    Key(SDLK_LEFT, false);
    Pump();
    EXPECT_EQ(Axis(), 1);
    // Both changes are handled in one pump, so only the end state is seen: A held, D up, hence -1.
    Key(SDLK_a, true);
    Key(SDLK_d, false);
    Pump();
    EXPECT_EQ(Axis(), -1);
    Key(SDLK_a, false);
    Pump();
    EXPECT_EQ(Axis(), 0);
}

TEST_F(SdlEvents, GamepadButtonsPressTheOnScreenButtons) {
    struct Case {
        SDL_GameControllerButton b;
        const char* button;
    } cases[] = {{SDL_CONTROLLER_BUTTON_X, "ButtonAttack"},
                 {SDL_CONTROLLER_BUTTON_Y, "ButtonBow"},
                 {SDL_CONTROLLER_BUTTON_B, "ButtonDash"},
                 {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, "ButtonDash"}};
    for (const Case& c : cases) {
        log.clear();
        PadButton(c.b, true);
        PadButton(c.b, false);
        Pump();
        EXPECT_EQ(log, Clicked(c.button)) << c.button;
    }
    // A and Start hold the jump and pause controls.
    log.clear();
    // The list's element type is deduced from the first entry, which is why that one names
    // std::pair and the second can be bare braces.
    for (auto [b, control] : {std::pair{SDL_CONTROLLER_BUTTON_A, kJumpControl}, {SDL_CONTROLLER_BUTTON_START, kPauseControl}}) {
        PadButton(b, true);
        Pump();
        EXPECT_TRUE(in.GetKeyDown(control)) << control;
        in.EndFrame();
        PadButton(b, false);
        Pump();
        EXPECT_TRUE(in.GetKeyUp(control)) << control;
        in.EndFrame();
    }
    EXPECT_TRUE(log.empty());
}

// Two devices hold one control, and it stays down until the last of them lets go. All three events
// fall in the same pump, so the press edge must also survive the key's release within that frame.
TEST_F(SdlEvents, SpaceAndPadShareTheJumpHold) {
    Key(SDLK_SPACE, true);
    PadButton(SDL_CONTROLLER_BUTTON_A, true);
    Key(SDLK_SPACE, false);
    Pump();
    EXPECT_TRUE(in.GetKeyDown(kJumpControl));
    EXPECT_TRUE(in.GetKey(kJumpControl)) << "the pad still holds it";
    in.EndFrame();
    PadButton(SDL_CONTROLLER_BUTTON_A, false);
    Pump();
    EXPECT_TRUE(in.GetKeyUp(kJumpControl));
}

TEST_F(SdlEvents, StickHasADeadZoneAndTheDpadWins) {
    Stick(0.3f);
    Pump();
    EXPECT_EQ(Axis(), 0);
    EXPECT_EQ(in.lastDevice, InputDevice::Touch);  // a resting stick's drift is not play
    // Past the dead zone the raw axis jumps to a full 1; it does not report the 0.5 the stick was
    // pushed.
    Stick(0.5f);
    Pump();
    EXPECT_EQ(Axis(), 1);
    EXPECT_EQ(in.lastDevice, InputDevice::Gamepad);
    Stick(-0.9f);
    Pump();
    EXPECT_EQ(Axis(), -1);
    // The stick is still at -0.9 here, so a result of 1 shows the D-pad overriding it rather than
    // being added to it.
    PadButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    Pump();
    EXPECT_EQ(Axis(), 1);
    PadButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    Stick(0);
    Pump();
    EXPECT_EQ(Axis(), 0);
}

TEST_F(SdlEvents, TouchControlsStandAsideForKeysAndPadsAndComeBackOnTouch) {
    // Finger coordinates are fractions of the window, so 0.9 lands far from the buttons stacked in
    // the top left corner. The clicks at 900,600 keep clear of them too.
    auto finger = [](Uint32 type) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 3;
        e.tfinger.fingerId = 1;
        e.tfinger.x = 0.9f;
        e.tfinger.y = 0.9f;
        SDL_PushEvent(&e);
    };
    // The steps build on each other with no reset between. D stays held from the second step to
    // the last, so the click and the finger must bring the controls back even while a key is down.
    // The last step shows that letting go of a key or centring the stick does not count as a
    // touch.
    struct Step {
        const char* what;
        std::function<void()> act;
        bool shown;
    } steps[] = {
        {"at the start", [] {}, true},
        {"a key", [&] { Key(SDLK_d, true); }, false},
        {"a click", [&] { Mouse(true, 900, 600); Mouse(false, 900, 600); }, true},
        {"a pad button", [&] { PadButton(SDL_CONTROLLER_BUTTON_X, true); }, false},
        {"a finger", [&] { finger(SDL_FINGERDOWN); finger(SDL_FINGERUP); }, true},
        {"a push of the stick", [&] { Stick(0.8f); }, false},
        {"the key let go, the stick back", [&] { Key(SDLK_d, false); Stick(0); }, false},
    };
    for (auto& st : steps) {
        st.act();
        Pump();
        EXPECT_EQ(ui.showTouchControls, st.shown) << st.what;
        // The input state and the UI's flag are separate values, and a pump has to leave them in
        // agreement.
        EXPECT_EQ(in.touchControlsWanted(), st.shown) << st.what;
    }
}

TEST_F(SdlEvents, AClickOnHiddenControlsBringsThemBackAndPressesTheOneUnderIt) {
    // Marks the buttons as touch controls so that the key press below really hides them, putting
    // the click on something not shown at that moment.
    for (auto& c : ui.root().children) c->touchControl = true;
    Key(SDLK_d, true);
    Key(SDLK_d, false);
    Pump();
    ASSERT_FALSE(ui.showTouchControls);
    log.clear();
    Mouse(true, 50, 50);
    Mouse(false, 50, 50);
    Pump();
    // The click that brings the controls back is not used up by doing so: the button under it gets
    // its full press, release and click.
    EXPECT_EQ(log, Clicked("ButtonPause"));
}

TEST_F(SdlEvents, MouseIsAPointerButItsTouchEchoIsIgnored) {
    Mouse(true, 50, 50, SDL_TOUCH_MOUSEID);
    Mouse(false, 50, 50, SDL_TOUCH_MOUSEID);
    Pump();
    EXPECT_TRUE(log.empty());
    Mouse(true, 50, 50);
    Mouse(false, 50, 50);
    Pump();
    EXPECT_EQ(log, Clicked("ButtonPause"));  // the topmost of the stacked buttons
}

TEST_F(SdlEvents, QuitAndBackgroundGiveTheGameAChanceToSave) {
    Simple(SDL_APP_DIDENTERBACKGROUND);
    EXPECT_TRUE(Pump());
    EXPECT_EQ(backgrounded, 1);
    // Quitting runs the same callback as going to the background, so the count goes from 1 to 2 as
    // Pump returns false.
    Simple(SDL_QUIT);
    EXPECT_FALSE(Pump());
    EXPECT_EQ(backgrounded, 2);
}

TEST_F(SdlEvents, LosingFocusLetsGoOfHeldKeys) {
    Key(SDLK_a, true);
    Key(SDLK_SPACE, true);
    Pump();
    // With the press edges cleared, what the next pump reports can only come from the loss of
    // focus.
    in.EndFrame();
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
    Pump();
    // No key-up event was queued, so this edge is made by the focus handling itself. Without it a
    // key let go while another window has the focus would stay held.
    EXPECT_TRUE(in.GetKeyUp("a"));
    EXPECT_FALSE(in.GetKey("space"));
    EXPECT_EQ(Axis(), 0);
    EXPECT_TRUE(in.GetKeyUp(kJumpControl));
    EXPECT_FALSE(in.GetKey(kJumpControl));
    in.EndFrame();
    // The real key-up that may still arrive later changes nothing.
    Key(SDLK_SPACE, false);
    // The control was already released by the focus loss, so the late key-up must not produce a
    // second release edge.
    Pump();
    EXPECT_FALSE(in.GetKeyUp(kJumpControl));
}

// ---------------------------------------------------------------------------------

class SdlDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        surface = SDL_CreateRGBSurfaceWithFormat(0, 200, 100, 32, SDL_PIXELFORMAT_ARGB8888);
        // A failed assertion ends SetUp here, but TearDown still runs, which is why it tests its
        // pointers before freeing them.
        ASSERT_NE(surface, nullptr);
        sdl = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(sdl, nullptr) << SDL_GetError();
        // A failure is remembered rather than fatal: the shape test still runs and the text tests
        // skip themselves.
        ttf = TTF_Init() == 0;
        r = std::make_unique<SdlRenderer>(sdl);
        r->Clear({0, 0, 0, 1});
    }
    void TearDown() override {
        // The order matters: the SdlRenderer works through sdl and SDL_ttf, and sdl draws into the
        // surface, so each goes before what it depends on.
        r.reset();
        if (sdl) SDL_DestroyRenderer(sdl);
        if (surface) SDL_FreeSurface(surface);
        if (ttf) TTF_Quit();
    }
    // Everything queued so far, on the surface.
    void Flush() {
        // Two queues have to be emptied: the SdlRenderer's own, then SDL's batch of render
        // commands. Reading pixels after only the first could show an older picture.
        r->Flush();
        SDL_RenderFlush(sdl);
    }
    SDL_Color Pixel(int x, int y) {
        // The pitch is in bytes and may include padding, so the row is found with a byte pointer
        // before it is read as 32-bit pixels. Nothing is clipped: x must be below 200 and y below
        // 100, and neither may be negative.
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
        Uint8 rr, g, b, a;
        SDL_GetRGBA(row[x], surface->format, &rr, &g, &b, &a);
        return {rr, g, b, a};
    }
    // How many pixels in a region are mostly of one channel.
    int Count(int x0, int y0, int x1, int y1, int channel) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                SDL_Color p = Pixel(x, y);
                Uint8 v[3] = {p.r, p.g, p.b};
                // Channels 0, 1 and 2 are red, green and blue, and the modulo picks the other two:
                // for blue they are red and green. White text and the fainter pixels of smoothed
                // edges do not count.
                if (v[channel] > 128 && v[(channel + 1) % 3] < 64 && v[(channel + 2) % 3] < 64) ++n;
            }
        return n;
    }
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    bool ttf = false;
    std::unique_ptr<SdlRenderer> r;
};

TEST_F(SdlDrawing, ShapesLandWhereTheyAreAsked) {
    EXPECT_EQ(r->width(), 200);
    EXPECT_EQ(r->height(), 100);
    Vec2 tri[3] = {{10, 10}, {60, 10}, {10, 60}};
    r->FillPolygon(tri, 3, {1, 0, 0, 1});
    r->FillCircle({150, 50}, 20, {0, 1, 0, 1});
    r->Line({80, 90}, {120, 90}, 6, {0, 0, 1, 1});
    Flush();
    // The long side of the triangle runs along x + y = 70, so 20,20 is inside and 55,55 outside.
    // For the circle of radius 20, the points lie 15 and 25 from its centre; the line of width 6
    // covers y from 87 to 93.
    EXPECT_GT(Pixel(20, 20).r, 200);
    EXPECT_LT(Pixel(55, 55).r, 50);  // beyond the hypotenuse
    EXPECT_GT(Pixel(150, 50).g, 200);
    EXPECT_GT(Pixel(150, 35).g, 200);
    EXPECT_LT(Pixel(150, 25).g, 50);
    EXPECT_GT(Pixel(100, 88).b, 200);
    EXPECT_LT(Pixel(100, 80).b, 50);
}

TEST_F(SdlDrawing, CachedTextKeepsEachDrawsColour) {
    if (!ttf) GTEST_SKIP() << "no SDL_ttf";
    Vec2 size = r->MeasureText("88", 30);
    if (size.x <= 0) GTEST_SKIP() << "no font installed";
    r->Text("88", {50, 50}, 30, {1, 0, 0, 1}, TextAlign::Centre);
    r->Text("88", {150, 50}, 30, {0, 1, 0, 1}, TextAlign::Centre);
    Flush();
    // Two colours share one cached entry, so the colour must be applied at each draw and not be
    // part of what is kept. The counts below check that neither draw tints the other.
    EXPECT_EQ(r->cachedTexts(), 1u);
    EXPECT_GT(Count(0, 0, 100, 100, 0), 20);
    EXPECT_EQ(Count(0, 0, 100, 100, 1), 0);
    EXPECT_GT(Count(100, 0, 200, 100, 1), 20);
    EXPECT_EQ(Count(100, 0, 200, 100, 0), 0);
}

TEST_F(SdlDrawing, TextThatChangesIsDrawnChanged) {
    if (!ttf) GTEST_SKIP() << "no SDL_ttf";
    if (r->MeasureText("10", 30).x <= 0) GTEST_SKIP() << "no font installed";
    // A counter going 10, 17, 10: each frame shows its own string, not a kept one.
    auto frame = [&](const char* text) {
        r->Clear({0, 0, 0, 1});
        r->Text(text, {100, 50}, 30, {1, 0, 0, 1}, TextAlign::Left);
        Flush();
        std::vector<int> columns;
        // The red pixels in each one-pixel column make a profile of the text. "10" and "17" share
        // their first digit, so the profiles differ only through the second. They are taken before
        // Present, after which a frame's contents are no longer guaranteed.
        for (int x = 100; x < 200; ++x) columns.push_back(Count(x, 0, x + 1, 100, 0));
        r->Present();
        return columns;
    };
    auto ten = frame("10");
    auto seventeen = frame("17");
    EXPECT_NE(ten, seventeen);
    EXPECT_EQ(frame("10"), ten);
}

TEST_F(SdlDrawing, TextAlignsOnItsAnchorAndCentresVertically) {
    if (!ttf) GTEST_SKIP() << "no SDL_ttf";
    Vec2 size = r->MeasureText("Wi", 20);
    if (size.x <= 0) GTEST_SKIP() << "no font installed";
    r->Text("Wi", {100, 50}, 20, {1, 0, 0, 1}, TextAlign::Right);
    Flush();
    // The measured width has to stay under 100, or the region would start left of the surface.
    EXPECT_GT(Count(100 - static_cast<int>(size.x), 0, 100, 100, 0), 10);
    // Starting at 101, and one pixel outside the text's height below, leaves room for rounding at
    // the edges.
    EXPECT_EQ(Count(101, 0, 200, 100, 0), 0);
    EXPECT_EQ(Count(0, 0, 200, 50 - static_cast<int>(size.y / 2) - 1, 0), 0);
    EXPECT_EQ(Count(0, 50 + static_cast<int>(size.y / 2) + 1, 200, 100, 0), 0);
}

TEST_F(SdlDrawing, GrowingTextReusesAFewRasterSizes) {
    if (!ttf) GTEST_SKIP() << "no SDL_ttf";
    if (r->MeasureText("0", 20).x <= 0) GTEST_SKIP() << "no font installed";
    // A damage number that swells from 20 to 40 px over two hundred frames.
    float previousWidth = 0;
    for (int i = 0; i <= 200; ++i) {
        float px = 20 + i * 0.1f;
        r->Text("37", {100, 50}, px, {1, 1, 1, 1}, TextAlign::Centre);
        float w = r->MeasureText("37", px).x;
        // Between raster sizes the width still changes smoothly: no visible jumps.
        if (i > 0) {
            // One step changes the size by at most 0.5% (0.1 on 20 px), well inside the 4%
            // allowed, while a width that snapped from one raster size to the next would stand
            // out.
            EXPECT_NEAR(w, previousWidth, 0.04f * w) << px;
        }
        previousWidth = w;
        r->Present();
    }
    // 201 different sizes were asked for, so the bound holds only if neighbouring sizes share a
    // raster that is scaled to fit.
    EXPECT_LE(r->cachedTexts(), 12u);
    EXPECT_NEAR(r->MeasureText("37", 40).x / r->MeasureText("37", 20).x, 2, 0.15);
}

TEST_F(SdlDrawing, SizesTakenInTurnMeasureAndDrawAsEachDoesAlone) {
    if (!ttf) GTEST_SKIP() << "no SDL_ttf";
    if (r->MeasureText("0", 20).x <= 0) GTEST_SKIP() << "no font installed";
    // One font serves every raster size: strings first met at one size after another
    // must each come out at their own.
    const char* strings[] = {"Gold 12", "Crit!", "Level 3", "x5", "Gold 13", "Crit!!"};
    // 20 and 40 come back after other sizes have been used, and the strings all differ, so none of
    // them can be answered from an earlier entry.
    const float sizes[] = {20, 40, 16, 32, 20, 40};
    std::vector<Vec2> inTurn;
    std::vector<int> drawn;
    for (int i = 0; i < 6; ++i) {
        inTurn.push_back(r->MeasureText(strings[i], sizes[i]));
        r->Clear({0, 0, 0, 1});
        r->Text(strings[i], {10, 50}, sizes[i], {1, 0, 0, 1}, TextAlign::Left);
        Flush();
        drawn.push_back(Count(0, 0, 200, 100, 0));
        r->Present();
    }
    for (int i = 0; i < 6; ++i) {
        // A fresh renderer has no earlier size to be misled by, so it serves as the reference. It
        // borrows sdl without owning it: six of them come and go while the fixture's renderer
        // still uses it.
        SdlRenderer alone(sdl);
        EXPECT_EQ(alone.MeasureText(strings[i], sizes[i]).x, inTurn[i].x) << strings[i];
        EXPECT_EQ(alone.MeasureText(strings[i], sizes[i]).y, inTurn[i].y) << strings[i];
        alone.Clear({0, 0, 0, 1});
        alone.Text(strings[i], {10, 50}, sizes[i], {1, 0, 0, 1}, TextAlign::Left);
        alone.Flush();
        // The fixture's Flush would empty r's queue, not this renderer's, so both steps are
        // written out.
        SDL_RenderFlush(sdl);
        EXPECT_EQ(Count(0, 0, 200, 100, 0), drawn[i]) << strings[i];
        alone.Present();
    }
}

TEST_F(SdlDrawing, TextCacheStaysBoundedAcrossManyStrings) {
    if (!ttf) GTEST_SKIP() << "no SDL_ttf";
    if (r->MeasureText("0", 20).x <= 0) GTEST_SKIP() << "no font installed";
    for (int i = 0; i < 3000; ++i) {
        r->Text(std::to_string(i), {100, 50}, 20, {1, 1, 1, 1}, TextAlign::Centre);
        r->Text("Gold", {100, 50}, 20, {1, 1, 1, 1}, TextAlign::Centre);  // drawn every frame
        // Each pass counts as a frame of its own, with one string never seen before and one that
        // is always in use.
        r->Present();
    }
    EXPECT_LT(r->cachedTexts(), 1500u);
    // The string drawn every frame survived the eviction: drawing it adds nothing.
    size_t before = r->cachedTexts();
    // Had "Gold" been dropped, this draw would have to add it again and the count would rise by
    // one.
    r->Text("Gold", {100, 50}, 20, {1, 1, 1, 1}, TextAlign::Centre);
    EXPECT_EQ(r->cachedTexts(), before);
}

}  // namespace
}  // namespace vb
