// Layout files: what a correct file builds, and how a broken one is reported.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/errors.hpp"
#include "platform/ui.hpp"

namespace vb {
namespace {

// Feeds JSON text and files to a UiTree and checks the widgets that come out, or the DataError
// that is thrown instead. The good layouts are read back through Find and the root's children, key
// by key. The broken ones sit in a table that pairs each text with the widget and key the error
// must name, and one parameterised test runs them all against a tree that already holds a widget.
// That shows both that the error is precise and that a failed load leaves the tree as it was. The
// last test covers the path through the file system.
TEST(UiLoader, ReadsEveryKey) {
    UiTree ui;
    ui.LoadJson(R"({"widgets":[
        {"name":"Hud","kind":"panel","anchor":[0,1],"pivot":[0,1],"offset":[5,-5],"size":[300,80],
         "color":[0.1,0.2,0.3,0.4],"shape":"round","active":false,"children":[
            {"name":"Gold","kind":"label","text":"120","fontSize":36,"align":"right","color":[1,0.8,0]},
            {"name":"DashFill","kind":"image","fillAmount":0.25,"radialFill":true,"sprite":"icon_dash"},
            {"name":"Hp","kind":"slider","value":40,"min":10,"max":110},
            {"name":"Jump","kind":"button","shape":"circle","usable":false,"touchControl":true},
            {"name":"Move","kind":"pad"}]}
    ]})", "hud.json");
    Widget* hud = ui.Find("Hud");
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->parent, &ui.root());
    EXPECT_EQ(hud->kind, WidgetKind::Panel);
    EXPECT_EQ(hud->anchor, Vec2(0, 1));
    EXPECT_EQ(hud->pivot, Vec2(0, 1));
    EXPECT_EQ(hud->offset, Vec2(5, -5));
    EXPECT_EQ(hud->size, Vec2(300, 80));
    EXPECT_EQ(hud->color, (Color{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(hud->shape, "round");
    EXPECT_FALSE(hud->active);
    ASSERT_EQ(hud->children.size(), 5u);

    Widget& gold = *ui.Find("Gold");
    EXPECT_EQ(gold.kind, WidgetKind::Label);
    EXPECT_EQ(gold.parent, hud);
    EXPECT_EQ(gold.text, "120");
    EXPECT_EQ(gold.fontSize, 36);
    EXPECT_EQ(gold.align, TextAlign::Right);
    EXPECT_EQ(gold.color, (Color{1, 0.8f, 0, 1}));  // three components: opaque

    Widget& dash = *ui.Find("DashFill");
    EXPECT_EQ(dash.kind, WidgetKind::Image);
    EXPECT_FLOAT_EQ(dash.fillAmount, 0.25f);
    EXPECT_TRUE(dash.radialFill);
    EXPECT_EQ(dash.sprite, "icon_dash");

    Widget& hp = *ui.Find("Hp");
    EXPECT_EQ(hp.kind, WidgetKind::Slider);
    // The slider runs from 10 to 110 and stands at 40, so (40 - 10) / (110 - 10) = 0.3.
    EXPECT_FLOAT_EQ(hp.Normalized(), 0.3f);

    Widget& jump = *ui.Find("Jump");
    EXPECT_EQ(jump.kind, WidgetKind::Button);
    EXPECT_EQ(jump.shape, "circle");
    EXPECT_FALSE(jump.usable);
    EXPECT_TRUE(jump.touchControl);
    EXPECT_EQ(ui.Find("Move")->kind, WidgetKind::Pad);
}

TEST(UiLoader, SecondFileAppendsToTheRoot) {
    UiTree ui;
    ui.LoadJson(R"({"widgets":[{"name":"A","kind":"panel"}]})", "a.json");
    ui.LoadJson(R"({"widgets":[{"name":"B","kind":"panel"}]})", "b.json");
    // Fatal, because the next line indexes the second child.
    ASSERT_EQ(ui.root().children.size(), 2u);
    EXPECT_EQ(ui.root().children[1]->name, "B");
}

// One broken text and the place its error must point to. Both expected strings are compared
// exactly, so rewording a path such as "widgets[0]" in the loader means changing the table too.
struct BadLayout {
    const char* label;
    const char* json;
    // Expected DataError::object(): the widget's name, or its path with a zero-based index when it
    // has no usable name. Empty when the fault lies outside any widget.
    const char* widget;
    // Expected DataError::property(): the offending key, or empty when the text as a whole cannot
    // be used.
    const char* key;
};

void PrintTo(const BadLayout& c, std::ostream* os) { *os << c.label; }

// The first rows break the file itself, the later ones a single widget. Two rows show how nested
// faults are named: a child with a name is reported by that name alone ("B"), while an unnamed one
// gets its parent's name and its position, so the second child of A is "A.children[1]". An empty
// slider range, with min and max both 5, is blamed on "max".
const BadLayout kBadLayouts[] = {
    {"NotJson", R"({"widgets":[)", "", ""},
    {"NotAnObject", R"([1,2])", "", ""},
    {"NoWidgetList", R"({})", "", "widgets"},
    {"WidgetListNotAList", R"({"widgets":{}})", "", "widgets"},
    {"UnknownTopLevelKey", R"({"widgets":[],"screens":[]})", "", "screens"},
    {"MissingName", R"({"widgets":[{"kind":"panel"}]})", "widgets[0]", "name"},
    {"NameNotAString", R"({"widgets":[{"name":7,"kind":"panel"}]})", "widgets[0]", "name"},
    {"MissingKind", R"({"widgets":[{"name":"A"}]})", "A", "kind"},
    {"UnknownKind", R"({"widgets":[{"name":"A","kind":"knob"}]})", "A", "kind"},
    {"UnknownKey", R"({"widgets":[{"name":"A","kind":"panel","colour":[1,1,1,1]}]})", "A", "colour"},
    {"SizeNotAPair", R"({"widgets":[{"name":"A","kind":"panel","size":[10]}]})", "A", "size"},
    {"AnchorOfStrings", R"({"widgets":[{"name":"A","kind":"panel","anchor":["left","top"]}]})", "A", "anchor"},
    {"NegativeSize", R"({"widgets":[{"name":"A","kind":"panel","size":[-1,10]}]})", "A", "size"},
    {"ColourOutOfRange", R"({"widgets":[{"name":"A","kind":"panel","color":[255,0,0,255]}]})", "A", "color"},
    {"ColourTooShort", R"({"widgets":[{"name":"A","kind":"panel","color":[1,0]}]})", "A", "color"},
    {"TextNotAString", R"({"widgets":[{"name":"A","kind":"label","text":12}]})", "A", "text"},
    {"FontSizeZero", R"({"widgets":[{"name":"A","kind":"label","fontSize":0}]})", "A", "fontSize"},
    {"UnknownAlign", R"({"widgets":[{"name":"A","kind":"label","align":"middle"}]})", "A", "align"},
    {"UnknownShape", R"({"widgets":[{"name":"A","kind":"button","shape":"oval"}]})", "A", "shape"},
    {"FillAboveOne", R"({"widgets":[{"name":"A","kind":"image","fillAmount":1.5}]})", "A", "fillAmount"},
    {"FlagAsNumber", R"({"widgets":[{"name":"A","kind":"button","usable":1}]})", "A", "usable"},
    {"EmptyRange", R"({"widgets":[{"name":"A","kind":"slider","min":5,"max":5}]})", "A", "max"},
    {"ChildrenNotAList", R"({"widgets":[{"name":"A","kind":"panel","children":{}}]})", "A", "children"},
    {"ChildWithBadKey", R"({"widgets":[{"name":"A","kind":"panel","children":[
        {"name":"B","kind":"label","fontSize":"big"}]}]})", "B", "fontSize"},
    {"UnnamedChild", R"({"widgets":[{"name":"A","kind":"panel","children":[{"name":"B","kind":"panel"},
        {"kind":"panel"}]}]})", "A.children[1]", "name"},
};

class UiLoaderErrors : public ::testing::TestWithParam<BadLayout> {};

TEST_P(UiLoaderErrors, NamesFileWidgetAndKey) {
    const BadLayout& c = GetParam();
    UiTree ui;
    // Gives the tree something to lose, so the check at the end can tell an untouched tree from
    // one that was cleared or added to.
    ui.LoadJson(R"({"widgets":[{"name":"Earlier","kind":"panel"}]})", "earlier.json");
    try {
        ui.LoadJson(c.json, "data/ui/broken.json");
        // Reached only when LoadJson returns normally. FAIL records a fatal failure and returns
        // from the test, so the checks below are skipped.
        FAIL() << "loaded a broken layout";
    } catch (const DataError& e) {
        EXPECT_EQ(e.file(), "data/ui/broken.json");
        EXPECT_EQ(e.object(), c.widget);
        EXPECT_EQ(e.property(), c.key);
        // The accessors alone are not enough: the message a person reads must carry the file name
        // as well.
        EXPECT_NE(std::string(e.what()).find("data/ui/broken.json"), std::string::npos) << e.what();
    }
    // A broken file adds nothing, not even the widgets before the fault.
    ASSERT_EQ(ui.root().children.size(), 1u);
    EXPECT_EQ(ui.root().children[0]->name, "Earlier");
}

// The labels serve directly as test names, so a new row needs a unique label made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Layouts, UiLoaderErrors, ::testing::ValuesIn(kBadLayouts),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(UiLoader, LoadsFromAFileAndReportsAMissingOne) {
    // The process id keeps test runs going on at the same time out of each other's directory.
    auto dir = std::filesystem::temp_directory_path() / ("vb_ui_loader_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto path = (dir / "menu.json").string();
    {
        // The stream is a temporary that is destroyed at the end of this statement, which flushes
        // and closes the file before LoadFile opens it.
        std::ofstream(path) << R"({"widgets":[{"name":"Start","kind":"button","text":"Play"}]})";
    }
    UiTree ui;
    ui.LoadFile(path);
    ASSERT_NE(ui.Find("Start"), nullptr);
    EXPECT_EQ(ui.Find("Start")->text, "Play");

    // The directory exists but this file does not, so the error comes from opening the file, and
    // it must carry the path just as it was passed in.
    std::string missing = (dir / "absent.json").string();
    try {
        ui.LoadFile(missing);
        FAIL() << "loaded a missing file";
    } catch (const DataError& e) {
        EXPECT_EQ(e.file(), missing);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vb
