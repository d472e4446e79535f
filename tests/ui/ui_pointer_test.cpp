// Pointers and named presses on buttons and on the movement pad.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui.hpp"

namespace vb {
namespace {

// At 1280x720: the button covers x 100..200, y 100..200; the pad covers x 0..400,
// y 500..700 (left half below x = 200); a panel "Cover" over x 600..800 hides the
// button "Behind"; "Icon" is an image inside the button "WithIcon".
constexpr const char* kLayout = R"({"widgets":[
    {"name":"Button","kind":"button","anchor":[0,0],"pivot":[0,0],"offset":[100,100],"size":[100,100]},
    {"name":"Pad","kind":"pad","anchor":[0,0],"pivot":[0,0],"offset":[0,500],"size":[400,200],"touchControl":true},
    {"name":"Behind","kind":"button","anchor":[0,0],"pivot":[0,0],"offset":[650,100],"size":[100,100]},
    {"name":"Cover","kind":"panel","anchor":[0,0],"pivot":[0,0],"offset":[600,50],"size":[200,200],"color":[0,0,0,0.5]},
    {"name":"WithIcon","kind":"button","anchor":[0,0],"pivot":[0,0],"offset":[900,100],"size":[100,100],"children":[
        {"name":"Icon","kind":"image","size":[60,60],"color":[1,1,1,1]},
        {"name":"Caption","kind":"label","size":[100,100],"text":"Go"}]}
]})";

// Records what the handlers report: button events go to log as "name:event" in the order they
// fire, pad values to axis. Comparing the whole vectors therefore checks the order and the absence
// of extra calls as well as the calls themselves.
class UiPointers : public ::testing::Test {
protected:
    void SetUp() override {
        ui.LoadJson(kLayout, "pointer_test.json");
        // Fixes the scale at 1, so the offsets and sizes in the JSON are also screen pixels in the
        // tests.
        ui.Layout(1280, 720);
        for (const char* name : {"Button", "Behind", "WithIcon"}) {
            Widget* w = ui.Find(name);
            // Copied into each handler, because the handlers run long after this loop variable is
            // gone.
            std::string n = name;
            w->onPress = [this, n] { log.push_back(n + ":press"); };
            w->onRelease = [this, n] { log.push_back(n + ":release"); };
            w->onClick = [this, n] { log.push_back(n + ":click"); };
        }
        ui.Find("Pad")->onAxis = [this](float v) { axis.push_back(v); };
    }
    UiTree ui;
    std::vector<std::string> log;
    std::vector<float> axis;
};

using Log = std::vector<std::string>;

// One action of a table case. The steps 'x' and 'h' change the button directly and ignore id and
// pos, which is why the table passes 0 and {} for them.
struct PointerStep {
    char op;  // d(own), m(ove), u(p), x: the button turns unusable, h: it is deactivated
    long id;
    Vec2 pos;
};

struct PointerCase {
    const char* label;
    std::vector<PointerStep> steps;
    // The complete log after the last step; empty means that no handler may fire.
    Log expected;
};

void PrintTo(const PointerCase& c, std::ostream* os) { *os << c.label; }

// The first two lie inside "Button", the third on no widget at all.
const Vec2 kIn{150, 150}, kIn2{190, 110}, kOut{400, 300};

// Joins the plain fixture with gtest's parameter interface, so the table cases get the same SetUp
// as the TEST_F tests.
class UiPointerTable : public UiPointers, public ::testing::WithParamInterface<PointerCase> {};

TEST_P(UiPointerTable, FiresTheExpectedHandlers) {
    Widget& b = *ui.Find("Button");
    for (const PointerStep& s : GetParam().steps) {
        switch (s.op) {
        case 'd': ui.PointerDown(s.id, s.pos); break;
        case 'm': ui.PointerMove(s.id, s.pos); break;
        case 'u': ui.PointerUp(s.id, s.pos); break;
        case 'x': b.usable = false; break;
        case 'h': b.active = false; break;
        }
    }
    EXPECT_EQ(log, GetParam().expected);
    // Each case must end with no hold left on the button, including the one that sends an up
    // without a down.
    EXPECT_EQ(b.pressedBy, 0);
}

// Two rows need tracing. With two fingers the first down presses and the second only joins the
// hold; the first up inside clicks without a release, and the last up releases and then clicks.
// When the same id goes down twice, the second down first finishes the old gesture with release
// and click, then presses anew.
const PointerCase kPointerCases[] = {
    {"TapInside", {{'d', -1, kIn}, {'u', -1, kIn}}, {"Button:press", "Button:release", "Button:click"}},
    {"SlideWithinAndRelease", {{'d', 1, kIn}, {'m', 1, kIn2}, {'u', 1, kIn2}},
     {"Button:press", "Button:release", "Button:click"}},
    {"ReleaseOutsideReleasesWithoutClick", {{'d', -1, kIn}, {'m', -1, kOut}, {'u', -1, kOut}},
     {"Button:press", "Button:release"}},
    {"ComeBackBeforeReleasing", {{'d', -1, kIn}, {'m', -1, kOut}, {'m', -1, kIn}, {'u', -1, kIn}},
     {"Button:press", "Button:release", "Button:click"}},
    {"PressOutsideThenSlideIn", {{'d', -1, kOut}, {'m', -1, kIn}, {'u', -1, kIn}}, {}},
    {"UpWithoutDown", {{'u', 3, kIn}}, {}},
    {"UnusableWhileHeldStillReleasesButNoClick", {{'d', -1, kIn}, {'x', 0, {}}, {'u', -1, kIn}},
     {"Button:press", "Button:release"}},
    {"UnusableIgnoresPress", {{'x', 0, {}}, {'d', -1, kIn}, {'u', -1, kIn}}, {}},
    {"InactiveIgnoresPress", {{'h', 0, {}}, {'d', -1, kIn}, {'u', -1, kIn}}, {}},
    {"TwoFingersHoldOnePress",
     {{'d', 1, kIn}, {'d', 2, kIn2}, {'u', 1, kIn}, {'u', 2, kIn2}},
     {"Button:press", "Button:click", "Button:release", "Button:click"}},
    {"SecondFingerReleasedOutside",
     {{'d', 1, kIn}, {'d', 2, kIn2}, {'u', 2, kOut}, {'u', 1, kIn}},
     {"Button:press", "Button:release", "Button:click"}},
    {"SamePointerDownTwiceReleasesTheFirst", {{'d', 5, kIn}, {'d', 5, kIn}, {'u', 5, kIn}},
     {"Button:press", "Button:release", "Button:click", "Button:press", "Button:release", "Button:click"}},
};

INSTANTIATE_TEST_SUITE_P(Button, UiPointerTable, ::testing::ValuesIn(kPointerCases),
                         [](const auto& info) { return std::string(info.param.label); });

// The point lies in both "Behind" (x 650..750) and "Cover" (x 600..800). The panel wins because it
// comes later in the list.
TEST_F(UiPointers, PanelOnTopShieldsTheButtonBeneath) {
    ui.PointerDown(-1, {700, 150});
    ui.PointerUp(-1, {700, 150});
    EXPECT_TRUE(log.empty());
    // A see-through panel lets pointers pass.
    ui.Find("Cover")->color.a = 0;
    // There is no new Layout after the colour change, so the alpha has to be read when the pointer
    // goes down.
    ui.PointerDown(-1, {700, 150});
    ui.PointerUp(-1, {700, 150});
    EXPECT_EQ(log, (Log{"Behind:press", "Behind:release", "Behind:click"}));
}

// The icon, centred at 60x60, covers x 920..980 and y 120..180, and the caption fills the button.
// Both are above it at this point, yet neither may shield it as a panel would.
TEST_F(UiPointers, IconsAndCaptionsInsideAButtonBelongToIt) {
    ui.PointerDown(-1, {950, 150});  // on the icon and the caption
    ui.PointerUp(-1, {950, 150});
    EXPECT_EQ(log, (Log{"WithIcon:press", "WithIcon:release", "WithIcon:click"}));
}

// Put away for the device (a keyboard plays) or by the game (a screen stands over play).
TEST_F(UiPointers, HiddenTouchControlsAreNotHit) {
    // The two flags have opposite senses: controls show when showTouchControls is true but when
    // touchControlsAside is false. upValue is the setting that shows them, so one loop body serves
    // both.
    for (bool* away : {&ui.showTouchControls, &ui.touchControlsAside}) {
        const bool upValue = away == &ui.showTouchControls;
        axis.clear();
        *away = !upValue;
        ui.PointerDown(1, {100, 600});
        EXPECT_TRUE(axis.empty());
        ui.PointerUp(1, {100, 600});
        *away = upValue;
        ui.PointerDown(1, {100, 600});
        EXPECT_EQ(axis, (std::vector<float>{-1}));
        // Lifts the finger so that the next pass starts with nothing held; the 0 this reports is
        // dropped by the clear at the top of the loop.
        ui.PointerUp(1, {100, 600});
    }
}

// Five pointer events give three reports, since onAxis is called only when the value changes: -1
// at x = 100, 1 at x = 300, 0 on release.
TEST_F(UiPointers, PadFollowsTheHalfUnderThePointer) {
    ui.PointerDown(1, {100, 600});
    ui.PointerMove(1, {150, 650});  // still the left half: nothing new to report
    ui.PointerMove(1, {300, 650});
    ui.PointerMove(1, {900, 100});  // slid off the pad to the right: still held
    ui.PointerUp(1, {900, 100});
    EXPECT_EQ(axis, (std::vector<float>{-1, 1, 0}));
    EXPECT_EQ(ui.Find("Pad")->axisValue, 0);
}

// The newest finger decides, and lifting it hands the pad back to the older one: -1, then 1, then
// -1 again, and 0 when nobody is left.
TEST_F(UiPointers, PadWithTwoFingersFollowsTheLatest) {
    ui.PointerDown(1, {50, 600});
    ui.PointerDown(2, {350, 600});
    ui.PointerUp(2, {350, 600});  // the first finger still holds the left
    ui.PointerUp(1, {50, 600});
    EXPECT_EQ(axis, (std::vector<float>{-1, 1, -1, 0}));
}

TEST_F(UiPointers, ResizeMovesThePadUnderAStillFinger) {
    ui.PointerDown(1, {150, 600});  // left of the pad's centre at x = 200
    ui.Layout(640, 360);            // the pad now spans x 0..200: the finger is right of centre
    // Layout itself has to work out the value again, as no pointer event follows it. At scale 0.5
    // the pad's centre moves to x = 100, and the finger at 150 changes from -1 to 1.
    EXPECT_EQ(axis, (std::vector<float>{-1, 1}));
}

// Whether the click is due must be decided after onRelease has run, not before, or this button
// would still click.
TEST_F(UiPointers, ReleaseHandlerThatDisablesTheButtonPreventsTheClick) {
    ui.Find("Button")->onRelease = [this] {
        log.push_back("Button:release");
        ui.Find("Button")->usable = false;  // e.g. a cool-down starts
    };
    ui.PointerDown(-1, kIn);
    ui.PointerUp(-1, kIn);
    EXPECT_EQ(log, (Log{"Button:press", "Button:release"}));
}

// Each id keeps its own widget, so a tap on the button neither ends nor changes the hold on the
// pad.
TEST_F(UiPointers, MoveWithOneFingerJumpWithAnother) {
    ui.PointerDown(1, {350, 600});
    ui.PointerDown(2, kIn);
    ui.PointerUp(2, kIn);
    EXPECT_EQ(axis, (std::vector<float>{1}));
    EXPECT_EQ(log, (Log{"Button:press", "Button:release", "Button:click"}));
    ui.PointerUp(1, {350, 600});
    EXPECT_EQ(axis, (std::vector<float>{1, 0}));
}

TEST_F(UiPointers, PressByNameWorksWithTouchControlsHidden) {
    ui.showTouchControls = false;
    // Makes the button a hidden touch control as well, which pointers could not hit; presses by
    // name must reach it all the same.
    ui.Find("Button")->touchControl = true;
    EXPECT_TRUE(ui.PressButton("Button"));
    EXPECT_TRUE(ui.PressButton("Button"));  // held: a repeat is not a second press
    EXPECT_EQ(log, (Log{"Button:press"}));
    EXPECT_TRUE(ui.ReleaseButton("Button"));
    EXPECT_EQ(log, (Log{"Button:press", "Button:release", "Button:click"}));
    EXPECT_FALSE(ui.ReleaseButton("Button"));  // nothing held any more
    EXPECT_TRUE(ui.ClickButton("Button"));
    // Three entries from the press and release above, and three more from the single ClickButton.
    EXPECT_EQ(log.size(), 6u);
}

TEST_F(UiPointers, PressByNameRefusesWhatCannotBePressed) {
    Widget& b = *ui.Find("Button");
    struct Case {
        const char* label;
        const char* name;
        std::function<void()> setup;
    } cases[] = {
        {"missing", "NoSuchButton", [] {}},
        {"unusable", "Button", [&] { b.usable = false; }},
        {"inactive", "Button", [&] { b.active = false; }},
        {"an image", "Icon", [] {}},
        {"the pad", "Pad", [] {}},
    };
    for (auto& c : cases) {
        // Undoes what the previous case switched off, so each refusal has just one cause.
        b.usable = true;
        b.active = true;
        c.setup();
        EXPECT_FALSE(ui.PressButton(c.name)) << c.label;
        EXPECT_FALSE(ui.ClickButton(c.name)) << c.label;
        // The refused press must not have left a hold behind that could now be released.
        EXPECT_FALSE(ui.ReleaseButton(c.name)) << c.label;
    }
    EXPECT_TRUE(log.empty());
}

// ClickButton joins the finger's hold, so it adds neither a second press nor a release, only its
// click. The release waits until the finger, the last holder, goes up.
TEST_F(UiPointers, NamedPressAndFingerShareOneHold) {
    ui.PointerDown(1, kIn);
    EXPECT_TRUE(ui.ClickButton("Button"));  // the keyboard clicks while a finger holds
    EXPECT_EQ(log, (Log{"Button:press", "Button:click"}));
    ui.PointerUp(1, kIn);
    EXPECT_EQ(log, (Log{"Button:press", "Button:click", "Button:release", "Button:click"}));
}

// The tree loses the button while the button's own handler is running. PointerUp must then stop
// without a click, and the second tap at the same spot must find nothing to press.
TEST_F(UiPointers, HandlerThatRemovesTheButtonEndsTheGesture) {
    ui.Find("Button")->onRelease = [this] {
        log.push_back("Button:release");
        ui.root().children.clear();  // e.g. the scene's screen is torn down
    };
    ui.PointerDown(-1, kIn);
    ui.PointerUp(-1, kIn);
    EXPECT_EQ(log, (Log{"Button:press", "Button:release"}));
    ui.PointerDown(-1, kIn);
    ui.PointerUp(-1, kIn);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(UiPointers, HandlerThatHidesTheButtonWhilePressedByName) {
    ui.Find("Button")->onPress = [this] {
        log.push_back("Button:press");
        ui.Find("Button")->active = false;
    };
    EXPECT_TRUE(ui.PressButton("Button"));
    // False although the press was accepted: the button is hidden by now, so there is no click.
    // The log must still hold the release that matches the press.
    EXPECT_FALSE(ui.ReleaseButton("Button"));
    EXPECT_EQ(log, (Log{"Button:press", "Button:release"}));
}

// The new button is loaded after SetUp's Layout and no other call follows, so PointerDown has to
// place it first. Pinned to the top-right corner, it covers x 1180..1280 and y 0..100, which
// contains the point tapped.
TEST_F(UiPointers, WidgetsActivatedSinceTheLastLayoutAreHit) {
    ui.LoadJson(R"({"widgets":[{"name":"Late","kind":"button","anchor":[1,0],"pivot":[1,0],"size":[100,100]}]})",
                "late.json");
    bool clicked = false;
    ui.Find("Late")->onClick = [&] { clicked = true; };
    ui.PointerDown(-1, {1250, 20});
    ui.PointerUp(-1, {1250, 20});
    EXPECT_TRUE(clicked);
}

}  // namespace
}  // namespace vb
