// Keyboard bindings: their text form, their place in the store, and the window
// backend pressing the on-screen controls through them.
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/input.hpp"
#include "platform/sdl/sdl_platform.hpp"
#include "platform/store.hpp"
#include "player/control_bindings.hpp"
#include "progression/keys.hpp"
#include "tests/support/scenario.hpp"

namespace vb {
namespace {

using Keys = std::vector<std::string>;

TEST(KeyBindingsText, DefaultsReadBackAsThemselves) {
    KeyBindings d = KeyBindings::Defaults();
    // The exact text is checked because this form goes into the store: semicolons part the
    // actions, commas part the keys of one action.
    EXPECT_EQ(d.Serialise(), "left=left,a;right=right,d;jump=space;dash=left shift,k;attack=j;bow=l;pause=escape");
    auto back = KeyBindings::Parse(d.Serialise());
    // Stops the test before an empty result is dereferenced below.
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, d);
    EXPECT_EQ(*KeyBindings::Parse(""), d) << "nothing given: every action keeps its keys";
}

// An action named in the text has its whole key list replaced, while the others start from their
// defaults and lose the keys it took. So "jump=k" turns dash from "left shift, k" into "left
// shift", and "attack=space" leaves jump with no key.
TEST(KeyBindingsText, ParsesRemapsAndKeepsDefaultsThatAreNotTaken) {
    struct Case {
        const char* text;
        const char* action;
        Keys keys;
    } cases[] = {
        {"jump=w", "jump", {"w"}},
        {"jump=w", "dash", {"left shift", "k"}},
        {" Jump = W , Up ; ", "jump", {"w", "up"}},     // spaces and case do not matter
        {"jump=k", "dash", {"left shift"}},             // k went to jump
        {"attack=space", "jump", {}},                   // space went to the sword
        {"bow=", "bow", {}},                            // unbound on purpose
        {"left=q;right=e", "left", {"q"}},
        {"left=q;right=e", "right", {"e"}},
    };
    for (auto& c : cases) {
        std::string error;
        auto b = KeyBindings::Parse(c.text, &error);
        ASSERT_TRUE(b) << c.text << ": " << error;
        EXPECT_EQ(b->KeysOf(c.action), c.keys) << c.text << " / " << c.action;
    }
}

// Taking a key from an action's default is allowed, but the text may not give one key out twice.
// "jump=w;dash=w" is refused for that, and so is "jump=w,w", where both uses belong to the same
// action.
TEST(KeyBindingsText, RefusesWhatCannotWork) {
    struct Case {
        const char* text;
        const char* reason;
    } cases[] = {
        {"jump", "\"jump\" has no '='"},
        {"fly=f", "no action \"fly\""},
        {"jump=w;dash=w", "key \"w\" serves both jump and dash"},
        {"jump=w,w", "key \"w\" serves both jump and jump"},
        {"attack=o", "key \"o\" is kept by the game"},
        {"jump=m", "key \"m\" is kept by the game"},
        {"jump=w,,x", "action \"jump\" has an empty key name"},
        {"jump=w;jump=x", "action \"jump\" is given twice"},
    };
    for (auto& c : cases) {
        std::string error;
        EXPECT_FALSE(KeyBindings::Parse(c.text, &error)) << c.text;
        EXPECT_EQ(error, c.reason) << c.text;
    }
}

TEST(KeyBindingsText, BindingAKeyTakesItFromItsOldAction) {
    KeyBindings b = KeyBindings::Defaults();
    // Bind lowers the case of "K" and replaces the full list, so attack gives up j. No action
    // picks that key up, and ActionOf answers with an empty string.
    EXPECT_TRUE(b.Bind("attack", {"K", "f"}));
    EXPECT_EQ(b.KeysOf("attack"), (Keys{"k", "f"}));
    EXPECT_EQ(b.KeysOf("dash"), (Keys{"left shift"}));
    EXPECT_EQ(b.ActionOf("k"), "attack");
    EXPECT_EQ(b.ActionOf("j"), "");
    // One call below fails on its key and the other on its unknown action. The copy shows that a
    // refused Bind changes nothing.
    KeyBindings before = b;
    EXPECT_FALSE(b.Bind("attack", {"p"}));
    EXPECT_FALSE(b.Bind("swim", {"x"}));
    EXPECT_EQ(b, before);
}

TEST(KeyBindingsStore, AreRememberedUnderTheirKey) {
    MemoryStore store;
    // An empty store gives the defaults, so a first start needs no saved text.
    EXPECT_EQ(LoadKeyBindings(store), KeyBindings::Defaults());
    KeyBindings b = KeyBindings::Defaults();
    b.Bind("jump", {"w"});
    SaveKeyBindings(store, b);
    EXPECT_EQ(store.GetString("keyBindings"), b.Serialise());
    EXPECT_EQ(LoadKeyBindings(store), b);
    // A text mangled by hand falls back to the defaults and stays for mending.
    store.SetString("keyBindings", "jump=w;dash=w");
    EXPECT_EQ(LoadKeyBindings(store), KeyBindings::Defaults());
    EXPECT_EQ(store.GetString("keyBindings"), "jump=w;dash=w");
    // The store key must also be listed among the known keys, with the text type.
    ASSERT_TRUE(keys::Find("keyBindings"));
    EXPECT_EQ(keys::Find("keyBindings")->type, keys::KeyType::Text);
}

TEST(KeyBindingsStore, TheGameStartsWithTheStoredOnes) {
    MemoryStore store;
    store.SetString("keyBindings", "jump=w;attack=f");
    // The store is filled before the scenario is built and nothing sets the bindings afterwards,
    // so they must be read while the game starts.
    test::Scenario s({"#  P  #\n#######\n"}, 1, &store);
    EXPECT_EQ(s.rt().input().bindings.KeysOf("jump"), (Keys{"w"}));
    EXPECT_EQ(s.rt().input().bindings.ActionOf("f"), "attack");
}

// --- the window backend through the bindings ------------------------------------------

class BoundKeys : public ::testing::Test {
protected:
    void SetUp() override {
        if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) GTEST_SKIP() << SDL_GetError();
        // The SDL queue is shared by the whole process, so events left by an earlier test would
        // otherwise reach this one.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        for (const char* name : {"ButtonJump", "ButtonDash", "ButtonAttack", "ButtonBow", "ButtonPause"}) {
            auto w = std::make_unique<Widget>();
            w->name = name;
            w->kind = WidgetKind::Button;
            // The callbacks outlive this loop, so each one keeps its own copy of the name.
            std::string n = name;
            w->onPress = [this, n] { log.push_back(n + ":press"); };
            w->onRelease = [this, n] { log.push_back(n + ":release"); };
            ui.root().Add(std::move(w));
        }
        ui.Layout(1280, 720);
        // Bow and pause are not named and keep their defaults. Space moves from jump to attack,
        // and j from attack to dash.
        auto b = KeyBindings::Parse("left=q;right=e;jump=w;attack=space;dash=j");
        ASSERT_TRUE(b);
        in.bindings = *b;
    }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_EVENTS); }
    void Key(SDL_Keycode sym, bool down) {
        // Zeroing the event leaves its repeat count at 0, so a press counts as a fresh one and not
        // as auto-repeat.
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
        SDL_PushEvent(&e);
    }
    void Pump() { platform.PumpEvents(in, &ui, nullptr); }
    SdlPlatform platform;
    Input in;
    UiTree ui;
    std::vector<std::string> log;
};

TEST_F(BoundKeys, TheBoundJumpKeyHoldsTheJumpControl) {
    Key(SDLK_w, true);
    Pump();
    // Jump arrives as a held key in the input state, not as a button click, which is why the log
    // checked at the end has no ButtonJump entry.
    EXPECT_TRUE(in.GetKeyDown(kJumpControl));
    in.EndFrame();
    // Press and release come in the same pump, and the button must still get both.
    Key(SDLK_SPACE, true);  // now the sword's key: a click, not a jump
    Key(SDLK_SPACE, false);
    Key(SDLK_w, false);
    Pump();
    EXPECT_TRUE(in.GetKeyUp(kJumpControl));
    EXPECT_EQ(log, (Keys{"ButtonAttack:press", "ButtonAttack:release"}));
}

TEST_F(BoundKeys, RemappedKeysMoveAndPressAndTheOldOnesDoNot) {
    Key(SDLK_q, true);
    Pump();
    EXPECT_EQ(in.GetAxisRaw("Horizontal"), -1);
    // The old direction is let go and the new one pressed within one pump. The result must be 1,
    // with nothing left over from q.
    Key(SDLK_q, false);
    Key(SDLK_e, true);
    Pump();
    EXPECT_EQ(in.GetAxisRaw("Horizontal"), 1);
    Key(SDLK_e, false);
    // The a key is still down when the axis is read: if its default binding to left had survived,
    // the value would be -1.
    Key(SDLK_a, true);  // no longer a direction
    Pump();
    EXPECT_EQ(in.GetAxisRaw("Horizontal"), 0);
    log.clear();
    Key(SDLK_j, true);
    Key(SDLK_j, false);
    Key(SDLK_k, true);  // dash lost k when j was given to it alone
    Key(SDLK_k, false);
    Key(SDLK_l, true);  // bow kept its default
    Key(SDLK_l, false);
    Pump();
    // The full list is compared, so a call caused by k would fail the test, as would a wrong
    // order.
    EXPECT_EQ(log, (Keys{"ButtonDash:press", "ButtonDash:release", "ButtonBow:press", "ButtonBow:release"}));
}

}  // namespace
}  // namespace vb
