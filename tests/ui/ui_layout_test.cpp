// Placement of widgets on screens of different sizes and shapes: the reference canvas
// scales uniformly by the tighter axis, and anchors keep widgets in their corners.
#include <gtest/gtest.h>

#include "platform/ui.hpp"
#include "fake_renderer.hpp"

namespace vb {
namespace {

// Loads one fixed set of widgets into a UiTree, lays it out for a table of screen sizes and
// compares the screen rectangles with those in the table. The fixture loads the JSON before each
// test, so a case supplies just the screen size and the expected results. One parameterised test
// calls Layout directly, the other reaches it through Draw. A separate plain test builds its own
// tree to check lookup by name and inherited activity.
struct Rect {
    float x0, y0, x1, y1;
};

struct LayoutCase {
    const char* label;
    int w, h;
    // The smaller of w / 1280 and h / 720: for 1024x768 that is min(0.8, 1.067) = 0.8.
    float scale;
    Rect topLeft, bottomRight, centred, child;
};

// Four widgets: a top-left and a bottom-right corner widget (20 px in from the edges,
// 100x50), a centred 400x200 panel, and a 50x50 child pinned to the panel's top-right
// corner 10 px inside it.
const LayoutCase kLayouts[] = {
    {"reference 1280x720", 1280, 720, 1.f,
     {20, 20, 120, 70}, {1160, 650, 1260, 700}, {440, 260, 840, 460}, {780, 270, 830, 320}},
    {"full HD 1920x1080", 1920, 1080, 1.5f,
     {30, 30, 180, 105}, {1740, 975, 1890, 1050}, {660, 390, 1260, 690}, {1170, 405, 1245, 480}},
    {"4:3 1024x768 (width limits)", 1024, 768, 0.8f,
     {16, 16, 96, 56}, {928, 712, 1008, 752}, {352, 304, 672, 464}, {624, 312, 664, 352}},
    {"phone 2400x1080 (height limits)", 2400, 1080, 1.5f,
     {30, 30, 180, 105}, {2220, 975, 2370, 1050}, {900, 390, 1500, 690}, {1410, 405, 1485, 480}},
};

// gtest finds this through the namespace of LayoutCase, so it has to stay beside it; without it a
// failure would print the case as raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.label; }

class UiLayout : public ::testing::TestWithParam<LayoutCase> {
protected:
    void SetUp() override {
        ui.LoadJson(R"({"widgets":[
            {"name":"TopLeft","kind":"panel","anchor":[0,0],"pivot":[0,0],"offset":[20,20],"size":[100,50]},
            {"name":"BottomRight","kind":"panel","anchor":[1,1],"pivot":[1,1],"offset":[-20,-20],"size":[100,50]},
            {"name":"Centre","kind":"panel","size":[400,200],"children":[
                {"name":"Corner","kind":"button","anchor":[1,0],"pivot":[1,0],"offset":[-10,10],"size":[50,50]}
            ]}
        ]})", "layout_test.json");
    }
    // A missing widget ends this helper before w is dereferenced, but the calling test carries on
    // with its next rectangle.
    void ExpectRect(const char* name, Rect r) {
        Widget* w = ui.Find(name);
        ASSERT_NE(w, nullptr) << name;
        EXPECT_NEAR(w->screenMin.x, r.x0, 1e-3) << name;
        EXPECT_NEAR(w->screenMin.y, r.y0, 1e-3) << name;
        EXPECT_NEAR(w->screenMax.x, r.x1, 1e-3) << name;
        EXPECT_NEAR(w->screenMax.y, r.y1, 1e-3) << name;
    }
    UiTree ui;
};

TEST_P(UiLayout, PlacesCornersCentreAndChildren) {
    const LayoutCase& c = GetParam();
    ui.Layout(c.w, c.h);
    EXPECT_FLOAT_EQ(ui.scale(), c.scale);
    // The root spans the real screen in pixels, whatever the scale.
    EXPECT_EQ(ui.root().screenMin, Vec2(0, 0));
    EXPECT_EQ(ui.root().screenMax, Vec2(static_cast<float>(c.w), static_cast<float>(c.h)));
    ExpectRect("TopLeft", c.topLeft);
    ExpectRect("BottomRight", c.bottomRight);
    ExpectRect("Centre", c.centred);
    ExpectRect("Corner", c.child);
}

TEST_P(UiLayout, DrawingLaysOutForTheRendererSize) {
    const LayoutCase& c = GetParam();
    // Leaves rectangles for another size behind, so the check below passes on the larger screens
    // only if Draw lays out again: at 1920x1080 the left edge must move from 1160 to 1740.
    ui.Layout(1280, 720);
    uitest::FakeRenderer r(c.w, c.h);
    ui.Draw(r);
    ExpectRect("BottomRight", c.bottomRight);
}

INSTANTIATE_TEST_SUITE_P(Screens, UiLayout, ::testing::ValuesIn(kLayouts), [](const auto& info) {
    std::string s = info.param.label;
    std::string out;
    // gtest allows no spaces or punctuation in test names, so "full HD 1920x1080" becomes
    // "fullHD1920x1080". Labels must still differ after this.
    for (char ch : s)
        if (std::isalnum(static_cast<unsigned char>(ch))) out += ch;
    return out;
});

TEST(UiTreeLookup, FindsNestedWidgetsAndInheritsInactivity) {
    UiTree ui;
    ui.LoadJson(R"({"widgets":[{"name":"Menu","kind":"panel","active":false,"children":[
        {"name":"Inner","kind":"panel","children":[{"name":"Start","kind":"button"}]}]}]})", "t.json");
    Widget* start = ui.Find("Start");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->parent, ui.Find("Inner"));
    EXPECT_TRUE(start->active);
    EXPECT_FALSE(start->activeInHierarchy());
    // No Layout follows, so the parent's flag must be looked up at the time of the call.
    ui.Find("Menu")->active = true;
    EXPECT_TRUE(start->activeInHierarchy());
    EXPECT_EQ(ui.Find("Nothing"), nullptr);
}

}  // namespace
}  // namespace vb
