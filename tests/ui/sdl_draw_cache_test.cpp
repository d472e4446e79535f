// What the software renderer keeps between frames: large sprites drawn from tiles made
// of them, and see-through shapes filled row by row. Whatever is kept must draw what
// drawing shape by shape draws, follow every change of the sprite, and be let go once
// nothing draws it.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fake_renderer.hpp"
#include "platform/render.hpp"
#include "platform/sdl/sdl_renderer.hpp"
#include "platform/sdl/sdl_shapes.hpp"

namespace vb {
namespace {

constexpr int kW = 320, kH = 200;
constexpr Color kBackground{0.1f, 0.1f, 0.15f, 1};
constexpr float kPpm = 20;  // pixels per sprite unit

using Pixels = std::vector<Uint32>;

Shape Poly(std::vector<Vec2> pts, Color c) {
    Shape s;
    s.kind = Shape::Polygon;
    s.points = std::move(pts);
    s.color = c;
    return s;
}

Shape Box(Vec2 mn, Vec2 mx, Color c) { return Poly({mn, {mx.x, mn.y}, mx, {mn.x, mx.y}}, c); }

Shape Disc(Vec2 centre, float radius, Color c) {
    Shape s;
    s.kind = Shape::Circle;
    s.centre = centre;
    s.radius = radius;
    s.color = c;
    return s;
}

Shape Stroke(Vec2 a, Vec2 b, float width, Color c) {
    Shape s;
    s.kind = Shape::Line;
    s.points = {a, b};
    s.width = width;
    s.color = c;
    return s;
}

// A sky: opaque bands with a glow over them and a sun in it.
Sprite Sky() {
    Sprite s;
    for (int i = 0; i < 8; ++i) s.shapes.push_back(Box({-6, -4.f + i}, {6, -3.f + i}, {0.1f + 0.05f * i, 0.2f, 0.4f, 1}));
    s.shapes.push_back(Disc({2, 1}, 2.5f, {1, 0.8f, 0.4f, 0.2f}));
    s.shapes.push_back(Disc({2, 1}, 1, {1, 0.9f, 0.5f, 1}));
    return s;
}

// A layer in front of it: ground with a peak, open above, a firefly glowing over
// nothing and a stroke.
Sprite Hills() {
    Sprite s;
    s.shapes.push_back(Box({-6, -4}, {6, -1}, {0.1f, 0.3f, 0.2f, 1}));
    s.shapes.push_back(Poly({{-3, -1}, {3, -1}, {0, 3}}, {0.1f, 0.3f, 0.2f, 1}));
    s.shapes.push_back(Disc({4, 2}, 0.8f, {0.9f, 1, 0.5f, 0.3f}));
    s.shapes.push_back(Disc({4, 2}, 0.25f, {0.95f, 1, 0.6f, 1}));
    s.shapes.push_back(Stroke({-5, 0}, {-4, 3}, 0.2f, {0.8f, 0.6f, 0.3f, 1}));
    // The layer's full frame, drawn by nothing.
    s.shapes.push_back(Box({-6, -4}, {6, 4}, {0, 0, 0, 0}));
    return s;
}

const Sprite& Registered(const std::string& name, Sprite s) {
    SpriteLibrary::Get().Register(name, std::move(s));
    return *SpriteLibrary::Get().Find(name);
}

// Sprite units to the screen: y up, `ppm` pixels a unit, the origin at `at`.
Affine2 Place(Vec2 at, float ppm = kPpm) { return Affine2{ppm, 0, 0, -ppm, at}; }

// The tiles are kept as pixels that the game copies and blends into the screen
// surface itself (the parameter), or as textures handed to SDL.
class DrawCache : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(surface, nullptr);
        sdl = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(sdl, nullptr) << SDL_GetError();
        r = std::make_unique<SdlRenderer>(sdl, GetParam() ? surface : nullptr);
    }
    void TearDown() override {
        r.reset();
        if (sdl) SDL_DestroyRenderer(sdl);
        if (surface) SDL_FreeSurface(surface);
    }

    // One frame: what `draw` left on the screen.
    Pixels Frame(const std::function<void()>& draw) {
        r->Clear(kBackground);
        draw();
        r->Flush();
        SDL_RenderFlush(sdl);
        Pixels px(kW * kH);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) px[y * kW + x] = At(x, y);
        r->Present();
        return px;
    }
    // The sprite drawn as the scene draws it, over enough frames for its tiles to be
    // made and used.
    Pixels Settled(const Sprite& s, const Affine2& m, Color tint = Color::White()) {
        Pixels px;
        for (int i = 0; i < 3; ++i) px = Frame([&] { r->DrawSprite(s, m, tint, false); });
        return px;
    }
    // The same drawn shape by shape.
    Pixels Shapes(const Sprite& s, const Affine2& m, Color tint = Color::White()) {
        return Frame([&] { r->Renderer::DrawSprite(s, m, tint, false); });
    }
    Uint32 At(int x, int y) const {
        return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch)[x] & 0xffffffu;
    }

    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<SdlRenderer> r;
};

int Channel(Uint32 px, int shift) { return static_cast<int>((px >> shift) & 255); }

// Pixels where any channel differs by more than `tolerance`.
int Differing(const Pixels& a, const Pixels& b, int tolerance = 3) {
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int shift : {0, 8, 16})
            if (std::abs(Channel(a[i], shift) - Channel(b[i], shift)) > tolerance) {
                ++n;
                break;
            }
    return n;
}

// ---- Large sprites from tiles. --------------------------------------------------------

TEST_P(DrawCache, TilesDrawWhatTheShapesDraw) {
    struct Case {
        const char* label;
        Sprite sprite;
        Vec2 at;
        // Tiles sit on whole pixels: where their picture puts the sprite's origin.
        Vec2 snapped;
        Vec2 glow;  // a point of the see-through glow, in sprite units
    };
    const Case cases[] = {
        {"opaque with a glow over it", Sky(), {160, 100}, {160, 100}, {3.8f, 1}},
        {"open above, a glow over nothing", Hills(), {160, 100}, {160, 100}, {4.5f, 2.3f}},
        {"opaque with a glow over it, between pixels", Sky(), {160.4f, 99.7f}, {160, 99}, {3.8f, 1}},
        {"open above, a glow over nothing, between pixels", Hills(), {160.4f, 99.7f}, {160, 99}, {4.5f, 2.3f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Sprite& s = Registered("cache_test_layer", c.sprite);
        Pixels want = Shapes(s, Place(c.snapped));
        Pixels got = Settled(s, Place(c.at));
        EXPECT_GT(r->cachedTiles(), 0u);
        // The rims of see-through shapes may take a pixel more or less.
        EXPECT_LE(Differing(want, got), 16);
        // Not only the edges: the glow keeps its colour and lets the background through.
        Vec2 g = Place(c.snapped).Apply(c.glow);
        size_t i = static_cast<size_t>(g.y) * kW + static_cast<size_t>(g.x);
        EXPECT_EQ(Differing({want[i]}, {got[i]}), 0) << std::hex << want[i] << " " << got[i];
        EXPECT_NE(want[i], Frame([] {})[i]);
    }
}

TEST_P(DrawCache, CopiesSideBySideLeaveNoGap) {
    // A layer of a width that is no whole number of pixels, laid edge to edge as the
    // backdrop is, between pixels; the copies at the sides show too little of
    // themselves for tiles and are drawn shape by shape.
    Sprite band;
    band.shapes.push_back(Box({-2.53f, -4}, {2.53f, 4}, {0.8f, 0.2f, 0.2f, 1}));
    const Sprite& s = Registered("cache_test_band", band);
    float width = 5.06f * kPpm;
    for (float x : {160.f, 160.25f, 160.5f, 160.75f, 161.1f}) {
        SCOPED_TRACE(x);
        Pixels px;
        for (int i = 0; i < 3; ++i)
            px = Frame([&] {
                for (int k = -2; k <= 2; ++k) r->DrawSprite(s, Place({x + k * width, 100}), Color::White(), false);
            });
        EXPECT_GT(r->cachedTiles(), 0u);
        Uint32 background = px[0];
        int gaps = 0;
        for (int col = 0; col < kW; ++col) gaps += px[100 * kW + col] == background;
        EXPECT_EQ(gaps, 0);
    }
}

TEST_P(DrawCache, AChangedSpriteIsDrawnChanged) {
    struct Case {
        const char* label;
        std::function<const Sprite&()> change;  // after the first sprite has its tiles
        Affine2 place;
        Color tint;
    };
    auto moved = [] {
        Sprite s = Hills();
        s.shapes[1] = Poly({{-5, -1}, {1, -1}, {-2, 3.5f}}, {0.1f, 0.3f, 0.2f, 1});
        return s;
    };
    auto recoloured = [] {
        Sprite s = Hills();
        s.shapes[0].color = {0.6f, 0.2f, 0.1f, 1};
        return s;
    };
    const Case cases[] = {
        {"a shape moved", [&]() -> const Sprite& { return Registered("cache_test_layer", moved()); }, Place({160, 100}), Color::White()},
        {"a colour changed", [&]() -> const Sprite& { return Registered("cache_test_layer", recoloured()); }, Place({160, 100}), Color::White()},
        {"tinted", [] () -> const Sprite& { return *SpriteLibrary::Get().Find("cache_test_layer"); }, Place({160, 100}), {1, 0.5f, 0.5f, 1}},
        {"drawn larger", [] () -> const Sprite& { return *SpriteLibrary::Get().Find("cache_test_layer"); }, Place({160, 100}, 24), Color::White()},
        {"drawn elsewhere", [] () -> const Sprite& { return *SpriteLibrary::Get().Find("cache_test_layer"); }, Place({130, 80}), Color::White()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Sprite& first = Registered("cache_test_layer", Hills());
        Pixels before = Settled(first, Place({160, 100}));
        ASSERT_GT(r->cachedTiles(), 0u);
        const Sprite& changed = c.change();
        Pixels want = Shapes(changed, c.place, c.tint);
        Pixels got = Settled(changed, c.place, c.tint);
        EXPECT_GT(Differing(before, want), 100);
        EXPECT_EQ(Differing(want, got), 0);
    }
}

TEST_P(DrawCache, OnlyLargeSteadySpritesOfTheLibraryAreKept) {
    Sprite loose = Hills();
    const Sprite& layer = Registered("cache_test_layer", Hills());
    struct Case {
        const char* label;
        const Sprite* sprite;
        std::function<Affine2(int frame)> place;
    };
    Affine2 turned = Place({160, 100});
    turned.b = 2;
    turned.c = 2;
    const Case cases[] = {
        {"zooming", &layer, [](int f) { return Place({160, 100}, 14 + f); }},
        {"turned", &layer, [&](int) { return turned; }},
        {"small on screen", &layer, [](int) { return Place({160, 100}, 4); }},
        {"not from the library", &loose, [](int) { return Place({160, 100}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        r = std::make_unique<SdlRenderer>(sdl, GetParam() ? surface : nullptr);
        for (int f = 0; f < 5; ++f) {
            Pixels want = Shapes(*c.sprite, c.place(f));
            Pixels got = Frame([&] { r->DrawSprite(*c.sprite, c.place(f), Color::White(), false); });
            EXPECT_EQ(Differing(want, got, 0), 0);
        }
        EXPECT_EQ(r->cachedTiles(), 0u);
    }
}

TEST_P(DrawCache, AClearUnderALayerCoveringTheScreenLeavesNothingBehind) {
    // A sky larger than the screen, drawn first: the clear under it may be skipped, but
    // nothing of an earlier frame shows, and frames without it are cleared as ever.
    Sprite sky = Sky();
    sky.shapes.insert(sky.shapes.begin(), Box({-10, -6}, {10, 6}, {0.3f, 0.3f, 0.5f, 1}));
    const Sprite& s = Registered("cache_test_sky", sky);
    Pixels want = Shapes(s, Place({160, 100}));
    Frame([&] { r->FillRect({0, 0}, {kW, kH}, {1, 0, 0, 1}); });
    EXPECT_EQ(Differing(Settled(s, Place({160, 100})), want), 0);
    EXPECT_GT(r->cachedTiles(), 0u);
    Pixels empty = Frame([] {});
    EXPECT_EQ(empty, Pixels(kW * kH, empty[0]));
    EXPECT_EQ(Differing({empty[0]}, {ToSdl(kBackground).r * 65536u + ToSdl(kBackground).g * 256u + ToSdl(kBackground).b}), 0);
    // Drawn after something else, the layer comes over the cleared screen.
    Pixels after = Frame([&] {
        r->FillRect({0, 0}, {10, 10}, {1, 0, 0, 1});
        r->DrawSprite(s, Place({160, 100}), Color::White(), false);
    });
    EXPECT_EQ(Differing(after, want), 0);
}

TEST_P(DrawCache, WhatLaterOpaqueDrawingHidesIsLeftOutUnseen) {
    // The backdrop's layers and the ground over them, as the scene draws them: copies of
    // tiles covered by opaque tiles or fills drawn after them may be left out, but the
    // screen shows what drawing every shape in order shows.
    Sprite wideSky = Sky();
    wideSky.shapes.insert(wideSky.shapes.begin(), Box({-10, -6}, {10, 6}, {0.3f, 0.3f, 0.5f, 1}));
    const Sprite& sky = Registered("cache_test_sky", wideSky);
    const Sprite& hills = Registered("cache_test_layer", Hills());
    using DrawSprite = std::function<void(const Sprite&, Vec2)>;
    const Color ground{0.15f, 0.2f, 0.1f, 1}, lip{0.4f, 0.6f, 0.3f, 1}, veil{0.9f, 0.9f, 1, 0.4f};
    struct Case {
        const char* label;
        std::function<void(const DrawSprite&)> draw;
    };
    const Case cases[] = {
        {"ground over two layers, rows of it over one another",
         [&](const DrawSprite& sprite) {
             sprite(sky, {160, 100});
             sprite(hills, {40, 110});
             sprite(hills, {280, 110});
             r->FillRect({30, 150}, {290, 170}, ground);
             r->FillRect({30, 170}, {290, 200}, ground);
             r->FillRect({30, 150}, {290, 154}, lip);  // over the ground, in its own colour
             r->FillRect({100, 40}, {220, 190}, veil);  // see-through, over it all
         }},
        {"ground between pixels and over the screen's edges",
         [&](const DrawSprite& sprite) {
             sprite(sky, {160, 100});
             sprite(hills, {160, 110});
             r->FillRect({30.6f, 150.3f}, {290.2f, 260}, ground);
             r->FillRect({-5.5f, 120.7f}, {100.4f, 180.2f}, lip);
         }},
        {"fills heaped over one another, their edges a pixel or two apart",
         [&](const DrawSprite& sprite) {
             sprite(sky, {160, 100});
             sprite(hills, {160, 110});
             unsigned seed = 7;
             auto next = [&](int n) {
                 seed = seed * 1103515245u + 12345u;
                 return static_cast<float>((seed >> 16) % static_cast<unsigned>(n));
             };
             for (int i = 0; i < 60; ++i) {
                 Vec2 mn{next(kW) - 20, next(kH) - 20};
                 Color c{next(8) / 8, next(8) / 8, next(8) / 8, 1};
                 r->FillRect(mn, mn + Vec2{2 + next(60), 1 + next(40)}, c);
             }
         }},
        {"fills side by side, of other heights",
         [&](const DrawSprite& sprite) {
             sprite(sky, {160, 100});
             r->FillRect({40, 130}, {100, 140}, ground);
             r->FillRect({100, 130}, {160, 170}, lip);
             r->FillRect({200, 100}, {260, 110}, ground);
             r->FillRect({200, 111}, {260, 130}, lip);  // a row apart
         }},
        {"a layer over the ground shows it where it is open",
         [&](const DrawSprite& sprite) {
             sprite(sky, {160, 100});
             r->FillRect({0, 40}, {kW, 120}, ground);
             sprite(hills, {160, 100});
             r->FillRect({20, 20}, {60, 60}, lip);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        r = std::make_unique<SdlRenderer>(sdl, GetParam() ? surface : nullptr);
        Pixels want = Frame([&] { c.draw([&](const Sprite& s, Vec2 at) { r->Renderer::DrawSprite(s, Place(at), Color::White(), false); }); });
        Pixels got;
        for (int i = 0; i < 3; ++i) {
            // Whatever was on the screen before: nothing left out may show through.
            SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 255, 0, 255));
            got = Frame([&] { c.draw([&](const Sprite& s, Vec2 at) { r->DrawSprite(s, Place(at), Color::White(), false); }); });
        }
        ASSERT_GT(r->cachedTiles(), 0u);
        // The rims of see-through shapes may take a pixel more or less.
        EXPECT_LE(Differing(want, got), 16);
        // The sky under the ground was left out where the game draws the screen itself.
        if (GetParam()) EXPECT_GT(r->hiddenPixels(), 0);
    }
}

TEST_P(DrawCache, TilesNoLongerDrawnAreLetGo) {
    const Sprite& s = Registered("cache_test_layer", Sky());
    Settled(s, Place({160, 100}));
    size_t kept = r->cachedTiles();
    ASSERT_GT(kept, 0u);
    // A few seconds of frames without it: the tiles are still there for a while, so a
    // layer scrolled back into view is not made again at once, then gone.
    for (int i = 0; i < 60; ++i) Frame([] {});
    EXPECT_EQ(r->cachedTiles(), kept);
    for (int i = 0; i < 600; ++i) Frame([] {});
    EXPECT_EQ(r->cachedTiles(), 0u);
}

// ---- Shapes. --------------------------------------------------------------------------

INSTANTIATE_TEST_SUITE_P(BlendedByTheGame, DrawCache, ::testing::Values(true));
INSTANTIATE_TEST_SUITE_P(BlendedBySdl, DrawCache, ::testing::Values(false));

TEST(SpriteShapes, ThoseWhollyOffScreenAreLeftOut) {
    Sprite s;
    s.shapes.push_back(Box({1, 1}, {2, 2}, Color::Red()));           // inside
    s.shapes.push_back(Box({-3, 1}, {-2, 2}, Color::Red()));         // left of the screen
    s.shapes.push_back(Disc({5.2f, 3}, 0.5f, Color::Red()));         // its rim reaches in
    s.shapes.push_back(Disc({3, 7}, 0.5f, Color::Red()));            // below
    s.shapes.push_back(Stroke({-0.04f, 1}, {-0.04f, 3}, 0.2f, Color::Red()));  // its width reaches in
    s.shapes.push_back(Stroke({1, -3}, {2, -2}, 0.2f, Color::Red()));      // above
    uitest::FakeRenderer fake(100, 100);
    // Units of 20 pixels, y down, so the screen is the sprite's 0..5 square.
    fake.DrawSprite(s, Affine2{20, 0, 0, 20, {0, 0}}, Color::White(), false);
    std::vector<std::string> kinds;
    for (auto& d : fake.shapes) kinds.push_back(d.kind);
    EXPECT_EQ(kinds, (std::vector<std::string>{"polygon", "circle", "line"}));
}

class RowFills : public DrawCache {
protected:
    // The same shapes drawn as SDL's own triangles and rectangles, for comparison.
    Pixels AsTriangles(const std::function<void(ShapeBatch&)>& draw) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Renderer* plain = SDL_CreateSoftwareRenderer(s);
        Pixels px(kW * kH);
        {
            ShapeBatch b(plain, ShapeTarget::Hardware);
            SDL_Color bg = ToSdl(kBackground);
            SDL_SetRenderDrawColor(plain, bg.r, bg.g, bg.b, 255);
            SDL_RenderClear(plain);
            draw(b);
            b.Flush();
            SDL_RenderFlush(plain);
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    px[y * kW + x] = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x] & 0xffffffu;
        }
        SDL_DestroyRenderer(plain);
        SDL_FreeSurface(s);
        return px;
    }
};

TEST_P(RowFills, ShapesCoverWhatTrianglesCover) {
    // See-through shapes, and opaque ones where the game writes the screen itself.
    const SDL_Color colours[] = {ToSdl({0.9f, 0.8f, 0.3f, 0.3f}), ToSdl({0.2f, 0.7f, 0.4f, 1})};
    const Vec2 slanted[] = {{20.3f, 30.8f}, {200.6f, 12.2f}, {290.1f, 150.5f}, {60.7f, 180.9f}};
    std::vector<Vec2> rounded;
    for (int i = 0; i < 40; ++i) {
        float a = 2 * kPi * i / 40;
        rounded.push_back({160 + 120 * std::cos(a) / (std::fabs(std::cos(a)) + 0.1f) * 0.9f, 100 + 70 * std::sin(a)});
    }
    struct Case {
        const char* label;
        std::function<void(ShapeBatch&, SDL_Color)> draw;
        int edgePixels;
    };
    const Case cases[] = {
        {"slanted quad", [&](ShapeBatch& b, SDL_Color c) { b.FillPolygon(slanted, 4, c); }, 8},
        {"rounded panel", [&](ShapeBatch& b, SDL_Color c) { b.FillPolygon(rounded.data(), static_cast<int>(rounded.size()), c); }, 8},
        {"large disc", [&](ShapeBatch& b, SDL_Color c) { b.FillCircle({150.5f, 90.2f}, 85, c); }, 8},
        {"small disc", [&](ShapeBatch& b, SDL_Color c) { b.FillCircle({40.3f, 50.6f}, 6.5f, c); }, 8},
        {"disc over the edge", [&](ShapeBatch& b, SDL_Color c) { b.FillCircle({-10, 190}, 60, c); }, 8},
        {"thin stroke", [&](ShapeBatch& b, SDL_Color c) { b.Line({10, 10}, {300, 170}, 1.5f, c); }, 8},
        {"rectangle between pixels", [&](ShapeBatch& b, SDL_Color c) { b.FillRect({10.6f, 20.3f, 250.5f, 90.8f}, c); }, 0},
    };
    for (SDL_Color colour : colours)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.label) + (colour.a == 255 ? ", opaque" : ", see-through"));
            Pixels want = AsTriangles([&](ShapeBatch& b) { c.draw(b, colour); });
            ShapeBatch rows(sdl, ShapeTarget::SoftwareScreen);
            if (GetParam()) rows.SetScreenPixels([this] { return surface; });
            Pixels got = Frame([&] {
                r->Flush();  // the clear, before drawing past the renderer
                c.draw(rows, colour);
                rows.Flush();
            });
            EXPECT_LE(Differing(want, got, 2), c.edgePixels);
            EXPECT_GT(Differing(want, Frame([] {}), 2), 100);  // something was drawn
        }
}

TEST_P(RowFills, ShapesBlendInTheOrderDrawn) {
    // Opaque and see-through shapes over one another, queued as geometry or filled at
    // once: each lands on what came before it.
    const Vec2 square[] = {{150, 90}, {170, 90}, {170, 110}, {150, 110}};
    const Vec2 wide[] = {{40, 60}, {280, 60}, {280, 140}, {40, 140}};
    Pixels px = Frame([&] {
        r->FillRect({0, 0}, {kW, kH}, {1, 0, 0, 1});
        r->FillCircle({160, 100}, 50, {0, 1, 0, 1});
        r->FillPolygon(wide, 4, {0, 0, 1, 0.5f});
        r->FillPolygon(square, 4, {1, 1, 1, 1});
        r->FillCircle({160, 100}, 5, {0, 0, 0, 0.5f});
    });
    auto near = [](Uint32 p, int red, int green, int blue) {
        return std::abs(Channel(p, 16) - red) <= 2 && std::abs(Channel(p, 8) - green) <= 2 && std::abs(Channel(p, 0) - blue) <= 2;
    };
    EXPECT_TRUE(near(px[10 * kW + 10], 255, 0, 0)) << std::hex << px[10 * kW + 10];
    EXPECT_TRUE(near(px[100 * kW + 60], 128, 0, 128)) << std::hex << px[100 * kW + 60];    // blue half over red
    EXPECT_TRUE(near(px[100 * kW + 130], 0, 128, 128)) << std::hex << px[100 * kW + 130];  // and over green
    EXPECT_TRUE(near(px[92 * kW + 152], 255, 255, 255)) << std::hex << px[92 * kW + 152];  // white over both
    EXPECT_TRUE(near(px[100 * kW + 160], 128, 128, 128)) << std::hex << px[100 * kW + 160];  // black half over white
}

INSTANTIATE_TEST_SUITE_P(BlendedByTheGame, RowFills, ::testing::Values(true));
INSTANTIATE_TEST_SUITE_P(BlendedBySdl, RowFills, ::testing::Values(false));

}  // namespace
}  // namespace vb
