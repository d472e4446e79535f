// The interface's layers as pictures: the software renderer keeps a picture of each
// widget of the top level that comes back the same, and must show exactly what drawing
// it anew shows, follow every change the same frame, and draw what changes or is too
// large as it is. Also the recording the pictures are judged by.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fake_renderer.hpp"
#include "platform/draw_list.hpp"
#include "platform/sdl/sdl_renderer.hpp"
#include "platform/ui.hpp"

namespace vb {
namespace {

constexpr int kW = 640, kH = 360;

const char* kLayout = R"({"widgets": [
  {"name": "Jump", "kind": "button", "anchor": [1, 1], "pivot": [1, 1], "offset": [-40, -40], "size": [150, 150],
   "shape": "circle", "color": [1, 1, 1, 0.18], "sprite": "layer_test_icon", "touchControl": true},
  {"name": "Bar", "kind": "slider", "anchor": [0, 0], "pivot": [0, 0], "offset": [36, 30], "size": [380, 34],
   "shape": "round", "color": [0.86, 0.12, 0.14, 1], "value": 0.7,
   "children": [{"name": "BarText", "kind": "label", "size": [380, 34], "text": "70/100", "fontSize": 24}]},
  {"name": "Cool", "kind": "image", "anchor": [1, 0], "pivot": [1, 0], "offset": [-30, 30], "size": [110, 110],
   "shape": "circle", "color": [0, 0, 0, 0.55], "fillAmount": 0.4, "radialFill": true},
  {"name": "Hint", "kind": "panel", "anchor": [0.5, 0], "pivot": [0.5, 0], "offset": [0, 120], "size": [520, 70],
   "shape": "round", "color": [0.06, 0.05, 0.1, 0.85],
   "children": [{"name": "HintText", "kind": "label", "size": [500, 60], "text": "Press jump again", "fontSize": 26,
                 "color": [1, 0.9, 0.7, 1]}]}
]})";

Sprite Icon(float height) {
    Sprite s;
    Shape arrow;
    arrow.kind = Shape::Polygon;
    arrow.points = {{-0.5f, 0}, {0, height}, {0.5f, 0}};
    arrow.color = {1, 1, 1, 1};
    s.shapes.push_back(arrow);
    return s;
}

using Pixels = std::vector<Uint32>;
// Pixels a picture may differ by from the same drawing made anew (see below); a stale
// picture differs by hundreds.
constexpr int kEdgePixels = 4;

// Pixels where any channel differs by more than `tolerance`.
int Differing(const Pixels& a, const Pixels& b, int tolerance = 3) {
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>((a[i] >> shift) & 255) - static_cast<int>((b[i] >> shift) & 255)) > tolerance) {
                ++n;
                break;
            }
    return n;
}

// A screen of the software renderer; with `direct`, the renderer blends pictures into
// the surface's pixels itself, otherwise it hands SDL a texture of each.
struct Screen {
    explicit Screen(bool direct) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
        sdl = SDL_CreateSoftwareRenderer(surface);
        r = std::make_unique<SdlRenderer>(sdl, direct ? surface : nullptr);
    }
    ~Screen() {
        r.reset();
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
    }
    Pixels Frame(UiTree& ui) {
        // A backdrop of bands, so see-through pixels show what is under them.
        r->Clear({0.2f, 0.3f, 0.4f, 1});
        for (int i = 0; i < 8; ++i)
            r->FillRect({0, i * 45.f}, {static_cast<float>(kW), i * 45.f + 20}, {0.1f * i, 0.5f, 0.2f, 1});
        ui.Draw(*r);
        r->Flush();
        SDL_RenderFlush(sdl);
        Pixels px(kW * kH);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                px[y * kW + x] = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch)[x] & 0xffffffu;
        r->Present();
        return px;
    }
    SDL_Surface* surface;
    SDL_Renderer* sdl;
    std::unique_ptr<SdlRenderer> r;
};

class UiLayers : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ttf = TTF_Init() == 0;
        SpriteLibrary::Get().Register("layer_test_icon", Icon(0.8f));
        ui.LoadJson(kLayout, "layers.json");
    }
    void TearDown() override {
        if (ttf) TTF_Quit();
    }
    // The interface as drawn anew by a renderer that has kept nothing.
    Pixels Fresh() {
        Screen s(GetParam());
        return s.Frame(ui);
    }
    bool ttf = false;
    UiTree ui;
};

TEST_P(UiLayers, PicturesShowWhatDrawingAnewShows) {
    Screen s(GetParam());
    Pixels first = s.Frame(ui);
    EXPECT_EQ(s.r->layersFromPictures(), 0) << "a layer seen once is drawn as it is";
    s.Frame(ui);
    Pixels kept = s.Frame(ui);
    EXPECT_EQ(s.r->layersFromPictures(), 4);
    long made = s.r->picturesMade();
    EXPECT_EQ(made, 4);
    EXPECT_LE(Differing(kept, first), kEdgePixels);
    for (int i = 0; i < 5; ++i) kept = s.Frame(ui);
    EXPECT_EQ(s.r->picturesMade(), made) << "pictures that hold are not made again";
    EXPECT_LE(Differing(kept, first), kEdgePixels);
}

struct Change {
    const char* what;
    std::function<void(UiTree&)> apply;
};

TEST_P(UiLayers, EveryChangeShowsInTheFrameItIsMade) {
    const Change changes[] = {
        {"a label's text", [](UiTree& ui) { ui.Find("BarText")->text = "40/100"; }},
        {"a slider's value", [](UiTree& ui) { ui.Find("Bar")->value = 0.3f; }},
        {"a colour", [](UiTree& ui) { ui.Find("Jump")->color = {1, 0.2f, 0.2f, 0.5f}; }},
        {"a fill", [](UiTree& ui) { ui.Find("Cool")->fillAmount = 0.9f; }},
        {"a widget hidden", [](UiTree& ui) { ui.Find("Hint")->active = false; }},
        {"a child hidden", [](UiTree& ui) { ui.Find("HintText")->active = false; }},
        {"a fade", [](UiTree& ui) { ui.Find("Hint")->alpha = 0.5f; }},
        {"a tint", [](UiTree& ui) { ui.Find("Bar")->tint = {0.5f, 0.5f, 1, 1}; }},
        {"a button pressed", [](UiTree& ui) { ui.Find("Jump")->pressedBy = 1; }},
        {"a button made unusable", [](UiTree& ui) { ui.Find("Jump")->usable = false; }},
        {"the on-screen controls put aside", [](UiTree& ui) { ui.showTouchControls = false; }},
        {"a widget moved", [](UiTree& ui) { ui.Find("Hint")->offset = {30, 160}; }},
        {"its icon redrawn", [](UiTree&) { SpriteLibrary::Get().Register("layer_test_icon", Icon(0.3f)); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        SpriteLibrary::Get().Register("layer_test_icon", Icon(0.8f));
        UiTree fresh;
        fresh.LoadJson(kLayout, "layers.json");
        std::swap(ui, fresh);
        Screen s(GetParam());
        for (int i = 0; i < 3; ++i) s.Frame(ui);
        ASSERT_EQ(s.r->layersFromPictures(), 4);
        Pixels before = s.Frame(ui);
        c.apply(ui);
        Pixels want = Fresh();
        ASSERT_GT(Differing(want, before), 0) << "the change shows";
        EXPECT_EQ(Differing(s.Frame(ui), want), 0) << "the frame of the change";
        s.Frame(ui);
        // A picture draws its see-through shapes as triangles where the screen fills them
        // row by row; they may part on a pixel where two triangles meet.
        EXPECT_LE(Differing(s.Frame(ui), want), kEdgePixels) << "once pictured again";
    }
}

TEST_P(UiLayers, ALayerThatKeepsChangingOrCoversTheScreenIsDrawnAsItIs) {
    ui.LoadJson(R"({"widgets": [{"name": "Veil", "kind": "panel", "anchor": [0, 0], "pivot": [0, 0],
                   "size": [1280, 720], "color": [0, 0, 0, 0.5]}]})", "veil.json");
    Screen s(GetParam());
    for (int i = 0; i < 4; ++i) {
        ui.Find("Cool")->fillAmount = 0.1f + 0.2f * i;
        Pixels got = s.Frame(ui);
        EXPECT_EQ(Differing(got, Fresh()), 0);
    }
    // The hint, the bar and the button are pictures; the fill and the veil never are.
    EXPECT_EQ(s.r->layersFromPictures(), 3);
    EXPECT_EQ(s.r->picturesMade(), 3);
}

INSTANTIATE_TEST_SUITE_P(BlendedByTheGame, UiLayers, ::testing::Values(true));
INSTANTIATE_TEST_SUITE_P(BlendedBySdl, UiLayers, ::testing::Values(false));

// ---- The recording. -------------------------------------------------------------------

struct Recorder {
    uitest::FakeRenderer measure;
    DrawList list;
    void Record(const std::function<void(Renderer&)>& draw) {
        list.Begin(measure, 1280, 720);
        draw(list);
    }
};

TEST(DrawListRecording, TheSameDrawingIsEqualAndAnyDifferenceIsNot) {
    SpriteLibrary::Get().Register("list_test_icon", Icon(1));
    const Sprite& icon = *SpriteLibrary::Get().Find("list_test_icon");
    // The drawing, with one of its values changed by `change` (0: none).
    auto drawing = [&](int change) {
        return [&icon, change](Renderer& r) {
            Vec2 tri[3] = {{0, 0}, {10, 0}, {0, change == 1 ? 11.f : 10.f}};
            r.FillPolygon(tri, 3, {1, 0, 0, 1});
            r.FillCircle({50, 50}, change == 2 ? 11.f : 10.f, {0, 1, 0, 0.5f});
            r.Line({0, 0}, {5, 5}, change == 3 ? 3.f : 2.f, {0, 0, 1, 1});
            r.FillRect({1, 1}, {4, 4}, {1, 1, 1, change == 4 ? 0.9f : 1.f});
            r.Text(change == 5 ? "13" : "12", {100, 100}, 20, {1, 1, 1, 1}, change == 6 ? TextAlign::Right : TextAlign::Left);
            r.DrawSprite(icon, Affine2{10, 0, 0, -10, {change == 7 ? 201.f : 200.f, 200}}, {1, 1, 1, 1}, change == 8);
        };
    };
    Recorder a, b;
    a.Record(drawing(0));
    b.Record(drawing(0));
    EXPECT_TRUE(a.list == b.list);
    for (int change = 1; change <= 8; ++change) {
        Recorder c;
        c.Record(drawing(change));
        EXPECT_FALSE(c.list == a.list) << "change " << change;
    }
    // A sprite drawn again under its name is another sprite.
    SpriteLibrary::Get().Register("list_test_icon", Icon(1));
    Recorder e;
    e.Record(drawing(0));
    EXPECT_FALSE(e.list == a.list);
}

TEST(DrawListRecording, PlaysBackMovedAndKnowsItsBounds) {
    Recorder a;
    a.Record([](Renderer& r) {
        Vec2 tri[3] = {{10, 10}, {30, 10}, {10, 40}};
        r.FillPolygon(tri, 3, {1, 0, 0, 1});
        r.FillCircle({100, 50}, 10, {0, 1, 0, 1});
        r.Text("ab", {200, 60}, 20, {1, 1, 1, 1}, TextAlign::Centre);
        r.FillRect({0, 0}, {5, 5}, {0, 0, 0, 0});  // nothing to draw
    });
    EXPECT_EQ(a.list.size(), 3u);
    int x0, y0, x1, y1;
    a.list.Bounds(0, x0, y0, x1, y1);
    // The fake measures "ab" at 20 px as 20 x 20, centred on (200, 60).
    EXPECT_EQ(x0, 10);
    EXPECT_EQ(y0, 10);
    EXPECT_EQ(x1, 210);
    EXPECT_EQ(y1, 70);
    uitest::FakeRenderer out;
    a.list.Replay(out, {-10, -10});
    ASSERT_EQ(out.shapes.size(), 2u);
    EXPECT_EQ(out.shapes[0].points[0], (Vec2{0, 0}));
    EXPECT_EQ(out.shapes[1].centre, (Vec2{90, 40}));
    ASSERT_EQ(out.texts.size(), 1u);
    EXPECT_EQ(out.texts[0].text, "ab");
    EXPECT_EQ(out.texts[0].pos, (Vec2{190, 50}));
}

}  // namespace
}  // namespace vb
