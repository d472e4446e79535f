// The options: defaults of a fresh install, what a restart keeps, the control scheme in
// a map, and the pause menu's options, credits and licences.
#include <gtest/gtest.h>

#include "progression/options.hpp"
#include "tests/flow/map_fixture.hpp"
#include "tests/progression/menu_fixture.hpp"

namespace vb::test {
namespace {

// Checks the option switches in the two places that offer them: the main menu, and a map's pause
// menu with the Options system added. A press has to reach both the stored bit and the widget that
// shows it. The control scheme is held in two bits, joystick and classic, which must stay opposite
// to each other. The restart test shares one store between two games, and the map tests use
// FlowGame, where steps are run by hand after a click.
TEST(Options, AFreshInstallWritesMusicAndSoundOnAndTheJoystick) {
    MenuPlay g;
    // Nothing has been pressed or opened yet, so these values were written by the menu's start
    // itself.
    EXPECT_EQ(keys::Get(g.store, keys::musicBit), 1);
    EXPECT_EQ(keys::Get(g.store, keys::sfxBit), 1);
    EXPECT_EQ(keys::Get(g.store, keys::joysticBit), 1);
    EXPECT_EQ(keys::Get(g.store, keys::classicBit), 0);
    StartManager::MyInstance()->Option();
    g.Frames(1);
    EXPECT_TRUE(g.W("AcceptMusic").activeInHierarchy());
    EXPECT_TRUE(g.W("AcceptSFX").activeInHierarchy());
    EXPECT_TRUE(g.W("AcceptJoysticMove").activeInHierarchy());
    // The two schemes exclude each other, so just one of their marks may show.
    EXPECT_FALSE(g.W("AcceptClassicMove").active);
    // The menu's own sounds play: the switches' default is on.
    EXPECT_TRUE(g.rt().scene().FindByName("Click")->activeInHierarchy());
}

TEST(Options, SwitchesPressedAreKeptAcrossARestart) {
    // The store is declared outside the two blocks: each game is destroyed at the end of its
    // block, and what the second one knows can only come from here.
    MemoryStore st;
    keys::Set(st, keys::FirstTime, 1);
    {
        // MenuPlay cannot be used here, as it has a store of its own and would begin from an empty
        // one.
        test::Scenario s(MenuScene(), 1, &st);
        s.Steps(2);
        StartManager::MyInstance()->Option();
        s.Steps(1);
        auto& ui = s.rt().scene().ui();
        ASSERT_TRUE(ui.ClickButton("ButtonMusic"));
        ASSERT_TRUE(ui.ClickButton("ButtonController"));
        // ClickButton is called on the tree directly and runs no frame, unlike the fixture's
        // Click, so the steps that apply the switches are run here.
        s.Steps(2);
        EXPECT_EQ(keys::Get(st, keys::musicBit), 0);
        // Records that the switch was pressed. Without such a mark the next start could not tell
        // music turned off from a store that still needs its defaults.
        EXPECT_EQ(keys::Get(st, keys::musicValidation), 1);
        EXPECT_FALSE(ui.Find("AcceptMusic")->active);
        EXPECT_TRUE(ui.Find("AcceptClassicMove")->active);
        EXPECT_FALSE(ui.Find("AcceptJoysticMove")->active);
    }
    {
        test::Scenario s(MenuScene(), 1, &st);  // the game started again
        s.Steps(2);
        EXPECT_EQ(keys::Get(st, keys::musicBit), 0) << "music stays off: its switch was pressed";
        // The sound switch was not touched, so its default has to survive while its neighbour
        // stays off.
        EXPECT_EQ(keys::Get(st, keys::sfxBit), 1);
        EXPECT_EQ(keys::Get(st, keys::classicBit), 1);
        EXPECT_EQ(keys::Get(st, keys::joysticBit), 0) << "the joystick stays hidden";
        auto& ui = s.rt().scene().ui();
        // Twice back to the joystick: the same state as a fresh install.
        StartManager::MyInstance()->Option();
        s.Steps(1);
        ASSERT_TRUE(ui.ClickButton("ButtonController"));
        s.Steps(1);
        EXPECT_EQ(keys::Get(st, keys::classicValidation), 0);
        EXPECT_EQ(keys::Get(st, keys::joysticValidation), 0);
        EXPECT_EQ(keys::Get(st, keys::joysticBit), 1);
        ASSERT_TRUE(ui.ClickButton("ButtonSFX"));
        s.Steps(2);
        EXPECT_EQ(keys::Get(st, keys::sfxBit), 0);
        // The bit alone would not silence anything: the first object under "Audio" has to be
        // switched off as well.
        EXPECT_FALSE(s.rt().scene().FindByName("Audio")->children()[0]->activeSelf()) << "the menu's sounds are off";
    }
}

// Builds a small walled map for the tests that need the real options in the pause menu.
MapDrawing OptionsMap() {
    MapDrawing m = FlowMap(R"(
#                #
#  P             #
##################
)");
    // System names are separated by spaces; without the leading one this name would run into the
    // last of the list.
    m.system += " Options";
    return m;
}

TEST(Options, AMapShowsTheControlsOfTheChosenSchemeAndThePauseMenuChangesThem) {
    FlowGame g(OptionsMap());
    g.s().Steps(2);
    EXPECT_TRUE(g.widget("Joystick").active) << "a fresh install plays with the joystick";
    EXPECT_FALSE(g.widget("PadMove").active);
    ASSERT_TRUE(g.Click("ButtonPause"));
    ASSERT_TRUE(g.Click("ButtonOptions"));
    g.s().Steps(1);
    EXPECT_TRUE(g.widget("OptionsPanel").active) << "the real options";
    ASSERT_TRUE(g.Click("ButtonController"));
    g.s().Steps(1);
    // The controls change while the pause menu is still open, with no restart of the map.
    EXPECT_TRUE(g.widget("PadMove").active);
    EXPECT_FALSE(g.widget("Joystick").active);
    EXPECT_EQ(keys::Get(g.store, keys::classicBit), 1);
    // The options' credits and licences lead back to the options.
    ASSERT_TRUE(g.Click("OptionsCredits"));
    EXPECT_TRUE(g.widget("CreditsPanel").active);
    // One panel shows at a time: credits and licences replace the options and do not lie over
    // them.
    EXPECT_FALSE(g.widget("OptionsPanel").active);
    ASSERT_TRUE(g.Click("ButtonBackCredits"));
    EXPECT_TRUE(g.widget("OptionsPanel").active);
    ASSERT_TRUE(g.Click("OptionsLicenses"));
    EXPECT_TRUE(g.widget("LicensesPanel").active);
    // The back key does what the back button does: licences, options, the pause menu.
    g.s().rt().input().TapKey("escape");
    // A tapped key is only taken up by the next step, so the panels are checked after it.
    g.s().Steps(1);
    EXPECT_TRUE(g.widget("OptionsPanel").active);
    // One press goes back one level. The pad's button continues where the escape key stopped, as
    // both take the same way.
    g.s().rt().input().TapKey("pad b");
    g.s().Steps(1);
    EXPECT_FALSE(g.widget("OptionsPanel").active);
    EXPECT_TRUE(g.widget("PauseWindow").active);
    // The pause menu's own credits lead back to it.
    ASSERT_TRUE(g.Click("ButtonCredits"));
    ASSERT_TRUE(g.Click("ButtonBack"));
    EXPECT_TRUE(g.widget("PauseWindow").active);
    // The same credits panel led back to the options earlier and leads to the pause menu now, so
    // the way back depends on where it was opened.
    EXPECT_FALSE(g.widget("CreditsPanel").active);
}

TEST(Options, TheJoystickWalksAsFarAsItIsPushed) {
    FlowGame g(OptionsMap());
    g.s().Steps(2);
    auto& ui = g.s().rt().scene().ui();
    // The layout has to be computed first, since the stick's screen corners are read from it
    // below.
    ui.Layout(1280, 720);
    Widget& stick = g.widget("Joystick");
    Vec2 c = (stick.screenMin + stick.screenMax) * 0.5f;
    float half = (stick.screenMax.x - stick.screenMin.x) * 0.5f;
    // Pushes 35 % of the way to the right edge. The axis is only held between 0.3 and 0.8, so the
    // exact curve is free, but a stick that knew just 0 and 1 would fail.
    ui.PointerDown(3, {c.x + half * 0.35f, c.y});
    float part = g.s().rt().input().GetAxisRaw("Horizontal");
    EXPECT_GT(part, 0.3f);
    EXPECT_LT(part, 0.8f);
    // Pushed to the very edge, the stick has to reach exactly -1, or the hero could never walk at
    // full speed.
    ui.PointerMove(3, {c.x - half, c.y});
    EXPECT_EQ(g.s().rt().input().GetAxisRaw("Horizontal"), -1.f);
    ui.PointerMove(3, {c.x + 2, c.y});
    EXPECT_EQ(g.s().rt().input().GetAxisRaw("Horizontal"), 0.f) << "the centre is a dead zone";
    ui.PointerUp(3, {c.x + 2, c.y});
}

}  // namespace
}  // namespace vb::test
