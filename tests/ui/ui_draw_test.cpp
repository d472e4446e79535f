// What the widget tree asks the renderer to draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "platform/ui.hpp"
#include "fake_renderer.hpp"

namespace vb {
namespace {

using uitest::DrawnShape;
using uitest::FakeRenderer;
using uitest::PolygonArea;

// Starts inside out, with each low corner at the largest float and each high corner at the lowest,
// so the first Add sets all four sides. lowest() is needed because min() of a float is a tiny
// positive number. A box that was given no points stays inside out.
struct Box {
    float x0 = std::numeric_limits<float>::max(), y0 = std::numeric_limits<float>::max();
    float x1 = std::numeric_limits<float>::lowest(), y1 = std::numeric_limits<float>::lowest();
    void Add(Vec2 p) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
};

// Circles are measured by their radius and every other kind by its points.
float ShapeArea(const DrawnShape& s) { return s.kind == "circle" ? kPi * s.radius * s.radius : PolygonArea(s.points); }

// A circle counts by the two opposite corners of its square: centre (200, 200) with radius 100
// gives 100..300 both ways.
Box ShapeBox(const DrawnShape& s) {
    Box b;
    if (s.kind == "circle") {
        b.Add(s.centre - Vec2(s.radius, s.radius));
        b.Add(s.centre + Vec2(s.radius, s.radius));
    }
    for (Vec2 p : s.points) b.Add(p);
    return b;
}

// Fully red and opaque, so dimming or darkening changes the colour and InColour no longer finds
// the shape.
constexpr Color kRed{1, 0, 0, 1};

// GoogleTest builds a new fixture for each test, so tree and renderer start out fresh. Within one
// test the recorded shapes pile up over draws, hence the Reset before each later Draw.
class UiDraw : public ::testing::Test {
protected:
    // One 200x200 widget at x, y 100..300 on the reference screen.
    Widget& Make(WidgetKind kind, const std::string& name = "W") {
        auto w = std::make_unique<Widget>();
        w->name = name;
        w->kind = kind;
        w->anchor = w->pivot = {0, 0};
        w->offset = {100, 100};
        w->size = {200, 200};
        w->color = kRed;
        // The tree owns the widget from here on. The reference lasts only while the widget stays
        // in the tree, so replacing ui ends it.
        return ui.root().Add(std::move(w));
    }
    // Copies the shapes of exactly this colour, in the order they were drawn.
    std::vector<DrawnShape> InColour(Color c) const {
        std::vector<DrawnShape> out;
        for (auto& s : r.shapes)
            if (s.color == c) out.push_back(s);
        return out;
    }
    UiTree ui;
    FakeRenderer r;
};

// One fill setting and what it should cover. The four corners are screen pixels and are not looked
// at when areaFraction is 0.
struct FillCase {
    const char* label;
    std::string shape;
    float fill;
    bool radial;
    float areaFraction;  // of the 200x200 box
    float x0, y0, x1, y1;
};

// GoogleTest finds this by its name and the argument's namespace, and prints the label when a case
// fails instead of the struct's raw bytes.
void PrintTo(const FillCase& c, std::ostream* os) { *os << c.label; }

class UiFill : public UiDraw, public ::testing::WithParamInterface<FillCase> {};

TEST_P(UiFill, CoversThePartThatIsFilled) {
    const FillCase& c = GetParam();
    Widget& w = Make(WidgetKind::Image);
    w.shape = c.shape;
    w.fillAmount = c.fill;
    w.radialFill = c.radial;
    ui.Draw(r);
    auto drawn = InColour(kRed);
    float area = 0;
    Box box;
    // A fill may arrive as several pieces, so their areas are added and their boxes merged.
    // Overlapping pieces would count twice and show up as too large an area.
    for (auto& s : drawn) {
        area += ShapeArea(s);
        Box b = ShapeBox(s);
        box.Add({b.x0, b.y0});
        box.Add({b.x1, b.y1});
    }
    EXPECT_NEAR(area / (200 * 200), c.areaFraction, 0.01);
    // With nothing drawn the box is still inside out, and its huge values would fail any
    // comparison with the corners.
    if (c.areaFraction == 0) return;
    EXPECT_NEAR(box.x0, c.x0, 0.5);
    EXPECT_NEAR(box.y0, c.y0, 0.5);
    EXPECT_NEAR(box.x1, c.x1, 0.5);
    EXPECT_NEAR(box.y1, c.y1, 0.5);
}

const float kCircleFraction = kPi / 4;  // a circle in its square

// A plain fill rises from the bottom: a quarter of 200 px is 50 px, so y runs 250..300. A radial
// fill runs clockwise from twelve o'clock, so its first quarter is x 200..300, y 100..200. At
// three quarters the box is already the whole square, and only the area tells it from a full one.
const FillCase kFills[] = {
    {"Full", "rect", 1, false, 1, 100, 100, 300, 300},
    {"QuarterFromTheBottom", "rect", 0.25f, false, 0.25f, 100, 250, 300, 300},
    {"Empty", "rect", 0, false, 0, 0, 0, 0, 0},
    {"ClockQuarterIsTopRight", "rect", 0.25f, true, 0.25f, 200, 100, 300, 200},
    {"ClockHalfIsRightHalf", "rect", 0.5f, true, 0.5f, 200, 100, 300, 300},
    {"ClockThreeQuarters", "rect", 0.75f, true, 0.75f, 100, 100, 300, 300},
    {"CircleBottomHalf", "circle", 0.5f, false, kCircleFraction / 2, 100, 200, 300, 300},
    {"CircleClockQuarter", "circle", 0.25f, true, kCircleFraction / 4, 200, 100, 300, 200},
    // Corners of radius 50 cut (4 - pi) * 50^2 from the square.
    {"RoundFull", "round", 1, false, 1 - (4 - kPi) * 0.0625f, 100, 100, 300, 300},
};

// The labels become part of the test names, so each must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Images, UiFill, ::testing::ValuesIn(kFills),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(UiDraw, UnusableButtonsDrawDimmedAndPressedOnesDarker) {
    Widget& b = Make(WidgetKind::Button);
    ui.Draw(r);
    ASSERT_EQ(InColour(kRed).size(), 1u);

    b.usable = false;
    r.Reset();
    ui.Draw(r);
    EXPECT_TRUE(InColour(kRed).empty());
    ASSERT_FALSE(r.shapes.empty());
    EXPECT_LT(r.shapes[0].color.a, 1.f);
    EXPECT_LT(r.shapes[0].color.r, 1.f);

    // Layout puts the button at 100..300 on both axes, so the press at (150, 150) lands on it.
    b.usable = true;
    ui.Layout(1280, 720);
    ui.PointerDown(1, {150, 150});
    r.Reset();
    ui.Draw(r);
    ASSERT_FALSE(r.shapes.empty());
    // Full alpha is what tells a pressed button from an unusable one, as both lose red.
    EXPECT_EQ(r.shapes[0].color.a, 1.f);
    EXPECT_LT(r.shapes[0].color.r, 1.f);
}

TEST_F(UiDraw, HiddenAndInactiveWidgetsDrawNothingBelowThem) {
    Widget& pad = Make(WidgetKind::Pad, "Pad");
    pad.touchControl = true;
    auto label = std::make_unique<Widget>();
    label->kind = WidgetKind::Label;
    label->name = "Hint";
    label->text = "move";
    pad.Add(std::move(label));

    for (bool* away : {&ui.showTouchControls, &ui.touchControlsAside}) {
        // The two flags hide the pad at opposite values: showTouchControls when false,
        // touchControlsAside when true. upValue is the one that shows it, and it is put back after
        // the draw so that each flag is tried alone.
        const bool upValue = away == &ui.showTouchControls;
        *away = !upValue;
        r.Reset();
        ui.Draw(r);
        EXPECT_TRUE(r.shapes.empty());
        EXPECT_TRUE(r.texts.empty());
        *away = upValue;
    }

    // With both flags back the pad and its label must appear, or the empty results above would
    // prove nothing.
    r.Reset();
    ui.Draw(r);
    EXPECT_FALSE(r.shapes.empty());
    EXPECT_EQ(r.texts.size(), 1u);

    pad.active = false;
    r.Reset();
    ui.Draw(r);
    EXPECT_TRUE(r.shapes.empty());
    EXPECT_TRUE(r.texts.empty());
}

TEST_F(UiDraw, BarePadMarksItsHalvesAndLightsTheHeldOne) {
    Widget& pad = Make(WidgetKind::Pad, "Pad");
    ui.Layout(1280, 720);
    ui.PointerDown(1, {120, 200});  // the left half
    ui.Draw(r);
    std::vector<DrawnShape> arrows;
    for (auto& d : r.shapes)
        if (d.kind == "polygon" && d.points.size() == 3) arrows.push_back(d);
    ASSERT_EQ(arrows.size(), 2u);
    Box left = ShapeBox(arrows[0]), right = ShapeBox(arrows[1]);
    // The pad spans x 100..300, so 200 divides its halves. The left arrow is expected first in
    // drawing order.
    EXPECT_LT(left.x1, 200);
    EXPECT_GT(right.x0, 200);
    EXPECT_GT(arrows[0].color.a, arrows[1].color.a);

    // A layout that labels the halves itself gets no second pair of arrows.
    auto mark = std::make_unique<Widget>();
    mark->name = "Mark";
    mark->kind = WidgetKind::Label;
    mark->text = "<";
    pad.Add(std::move(mark));
    r.Reset();
    ui.Draw(r);
    // The one shape is the pad itself and the one text is the mark; arrows would make it three
    // shapes.
    EXPECT_EQ(r.shapes.size(), 1u);
    EXPECT_EQ(r.texts.size(), 1u);
}

TEST_F(UiDraw, ChildrenDrawOverTheirParent) {
    Widget& panel = Make(WidgetKind::Panel, "Panel");
    auto child = std::make_unique<Widget>();
    child->name = "Child";
    child->kind = WidgetKind::Button;
    child->color = {0, 0, 1, 1};
    panel.Add(std::move(child));
    ui.Draw(r);
    ASSERT_EQ(r.shapes.size(), 2u);
    EXPECT_EQ(r.shapes[0].color, kRed);
    EXPECT_EQ(r.shapes[1].color, (Color{0, 0, 1, 1}));
}

TEST_F(UiDraw, SliderFillsItsTrackByValue) {
    Widget& s = Make(WidgetKind::Slider);
    s.size = {400, 20};
    s.minValue = 0;
    s.maxValue = 4;
    s.value = 3;
    ui.Draw(r);
    auto fill = InColour(kRed);
    ASSERT_EQ(fill.size(), 1u);
    Box b = ShapeBox(fill[0]);
    EXPECT_NEAR(b.x0, 100, 0.01);
    EXPECT_NEAR(b.x1, 400, 0.01);  // three quarters of 400 px
    // The track is drawn first and in another colour, over the full width from 100 to 500, with
    // the fill on top.
    ASSERT_EQ(r.shapes.size(), 2u);
    Box track = ShapeBox(r.shapes[0]);
    EXPECT_NEAR(track.x1, 500, 0.01);

    // Taken as it stands, -2 of 4 would be a bar of -200 px reaching left of the track.
    s.value = -2;  // below the range: an empty bar, not a reversed one
    r.Reset();
    ui.Draw(r);
    EXPECT_TRUE(InColour(kRed).empty());
}

struct LabelCase {
    TextAlign align;
    float x;
};

TEST_F(UiDraw, LabelsScaleAndAlignInTheirBox) {
    Widget& l = Make(WidgetKind::Label);
    l.fontSize = 20;
    l.text = "Gold";
    // At 1920x1080 the 200 px box spans x 150..450 and y 150..450.
    for (LabelCase c : {LabelCase{TextAlign::Left, 150}, LabelCase{TextAlign::Centre, 300},
                        LabelCase{TextAlign::Right, 450}}) {
        l.align = c.align;
        // A new renderer for each case keeps the text count at one. Its size alone sets the scale:
        // 1920 / 1280 = 1.5 turns font size 20 into 30.
        FakeRenderer big(1920, 1080);
        ui.Draw(big);
        ASSERT_EQ(big.texts.size(), 1u);
        EXPECT_EQ(big.texts[0].text, "Gold");
        EXPECT_EQ(big.texts[0].align, c.align);
        EXPECT_FLOAT_EQ(big.texts[0].pos.x, c.x);
        EXPECT_FLOAT_EQ(big.texts[0].pos.y, 300);
        EXPECT_FLOAT_EQ(big.texts[0].size, 30);
        EXPECT_EQ(big.texts[0].color, kRed);
        EXPECT_TRUE(big.shapes.empty());
    }
}

TEST_F(UiDraw, TextStaysInsideItsBox) {
    // The fake measures half the size per character: 10 px a character at size 20, so the
    // 200 px box holds 20 characters on a line.
    struct Case {
        const char* what;
        std::string text;
        bool wrap;
        std::vector<std::string> lines;
        float size;
    } cases[] = {
        {"a short line as it is", "Gold", false, {"Gold"}, 20},
        {"a long line shrinks", "forty characters of text in one long row", false,
         {"forty characters of text in one long row"}, 10},
        {"a wrapped line breaks at spaces", "Jump, then jump again in the air to reach it.", true,
         {"Jump, then jump", "again in the air to", "reach it."}, 20},
        {"a word too long stands alone", "an extraordinarilylongwordthatneverends here", true,
         {"an", "extraordinarilylongwordthatneverends", "here"}, 20},
    };
    // Forty characters need 400 px, so the unwrapped line halves its size to 10. "Jump, then jump
    // again" would be 21 characters, so the wrapped line breaks before "again". The 36-character
    // word needs 360 px yet keeps size 20, since wrapped text is not shrunk.
    for (auto& c : cases) {
        // An empty tree for each case, or the labels of earlier cases would be drawn as well.
        ui = UiTree();
        Widget& l = Make(WidgetKind::Label);
        l.fontSize = 20;
        l.text = c.text;
        l.wrap = c.wrap;
        r.Reset();
        ui.Draw(r);
        std::vector<std::string> drawn;
        for (auto& t : r.texts) {
            drawn.push_back(t.text);
            EXPECT_FLOAT_EQ(t.size, c.size) << c.what;
        }
        EXPECT_EQ(drawn, c.lines) << c.what;
        // Wrapped lines stack evenly about the box's middle.
        if (r.texts.size() == 3) {
            EXPECT_FLOAT_EQ(r.texts[1].pos.y, 200);
            EXPECT_FLOAT_EQ(r.texts[2].pos.y - r.texts[1].pos.y, r.texts[1].pos.y - r.texts[0].pos.y);
        }
    }
}

TEST_F(UiDraw, APanelThatFitsItsTextGrowsWithTheLines) {
    Widget& panel = Make(WidgetKind::Panel);
    panel.fitText = true;
    panel.padding = 10;
    auto label = std::make_unique<Widget>();
    label->name = "T";
    label->kind = WidgetKind::Label;
    label->size = {200, 20};
    label->fontSize = 20;
    label->wrap = true;
    Widget& t = panel.Add(std::move(label));
    for (auto [text, lines] : {std::pair<std::string, int>{"one line", 1}, {"a sentence long enough for three lines here", 3}}) {
        t.text = text;
        r.Reset();
        ui.Draw(r);
        EXPECT_EQ(static_cast<int>(r.texts.size()), lines) << text;
        // Line height is 1.2 times the font size, plus the padding of 10 above and below: 24 + 20
        // = 44 for one line, 72 + 20 = 92 for three. The panel starts at 200, so it must shrink as
        // well as grow.
        EXPECT_FLOAT_EQ(panel.size.y, lines * 20 * 1.2f + 20) << text;
        // Every line lies within the panel as drawn.
        for (auto& d : r.texts) {
            // The text position is the middle of the line, so half the font size, 10 px, reaches
            // to either side.
            EXPECT_GE(d.pos.y - 10, panel.screenMin.y) << text;
            EXPECT_LE(d.pos.y + 10, panel.screenMax.y) << text;
        }
    }
}

TEST_F(UiDraw, IconsAreCentredFittedAndUpright) {
    // A triangle twice as wide as high, apex up in sprite space (y up).
    Sprite tri;
    Shape s;
    s.kind = Shape::Polygon;
    s.points = {{0, 0}, {2, 0}, {1, 1}};
    s.color = {0, 1, 0, 1};
    tri.shapes.push_back(s);
    tri.boundsMin = {0, 0};
    tri.boundsMax = {2, 1};
    // The library is shared by the whole process and keeps the sprite after this test, so the name
    // should not clash with another test's.
    SpriteLibrary::Get().Register("ui_test_triangle", tri);

    Widget& b = Make(WidgetKind::Button);
    // A see-through button leaves the icon's three points as the only polygon points to be found.
    b.color = {0, 0, 0, 0};
    b.sprite = "ui_test_triangle";
    ui.Draw(r);
    std::vector<Vec2> pts;
    for (auto& d : r.shapes)
        if (d.kind == "polygon") pts.insert(pts.end(), d.points.begin(), d.points.end());
    ASSERT_EQ(pts.size(), 3u);
    Box box;
    for (Vec2 p : pts) box.Add(p);
    EXPECT_NEAR((box.x0 + box.x1) / 2, 200, 0.01);
    EXPECT_NEAR((box.y0 + box.y1) / 2, 200, 0.01);
    EXPECT_NEAR((box.x1 - box.x0) / (box.y1 - box.y0), 2, 0.01);  // proportions kept
    EXPECT_GE(box.x0, 100);
    EXPECT_LE(box.x1, 300);
    EXPECT_GT(box.x1 - box.x0, 150);  // fitted to the box, not left at sprite scale
    // The apex is the point with the smallest screen y.
    auto apex = *std::min_element(pts.begin(), pts.end(), [](Vec2 a, Vec2 c) { return a.y < c.y; });
    // Were the icon upside down, the smallest y would belong to a base corner, at the far left or
    // right of the box instead of its middle.
    EXPECT_NEAR(apex.x, 200, 0.01);
}

}  // namespace
}  // namespace vb
