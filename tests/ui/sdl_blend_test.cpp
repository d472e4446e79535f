// Pictures kept as runs of one colour must blend onto the screen exactly as their
// pixels would, whatever part of them is shown, and give their pixels back unchanged.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/sdl/sdl_blend.hpp"

namespace vb {
namespace {

using Pixels = std::vector<uint32_t>;

uint32_t Premultiplied(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    auto m = [a](uint32_t v) { return v * a / 255; };
    return (a << 24) | (m(r) << 16) | (m(g) << 8) | m(b);
}

// A picture as flat shapes leave it: clear margins, opaque bands, see-through bands and
// runs of every length from one pixel up (so the one-, four- and eight-pixel paths all
// meet both ends of a run), and a few rows of pixels that all differ.
Pixels Picture(int w, int h, std::mt19937& rng) {
    Pixels p(static_cast<size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y) {
        uint32_t* row = p.data() + static_cast<size_t>(y) * w;
        if (y % 7 == 3) {
            for (int x = 0; x < w; ++x) row[x] = Premultiplied(rng() % 256, rng() % 256, rng() % 256, rng() % 256);
            continue;
        }
        for (int x = 0; x < w;) {
            int len = 1 + static_cast<int>(rng() % 23);
            uint32_t a = std::vector<uint32_t>{0, 0, 255, 255, 1, 128, 254}[rng() % 7];
            uint32_t c = Premultiplied(a, rng() % 256, rng() % 256, rng() % 256);
            for (int i = 0; i < len && x < w; ++i) row[x++] = c;
        }
    }
    return p;
}

Pixels Screen(int w, int h, std::mt19937& rng) {
    Pixels s(static_cast<size_t>(w) * h);
    for (auto& v : s) v = 0xff000000u | (rng() & 0xffffffu);
    return s;
}

TEST(RunPicture, BlendsEveryPartAsItsPixelsAndDecodesToThem) {
    std::mt19937 rng(7);
    const int w = 61, h = 40, sw = 90, sh = 60;
    Pixels pic = Picture(w, h, rng);
    RunPicture runs;
    ASSERT_TRUE(runs.Encode(pic.data(), w * 4, w, h, static_cast<size_t>(w) * h));
    EXPECT_LT(runs.runs(), static_cast<size_t>(w) * h);
    Pixels back(pic.size());
    runs.Decode(back.data());
    EXPECT_EQ(back, pic);

    // Whole, cut on every side, one pixel, one column, one row.
    struct Part {
        int sx, sy, w, h, dx, dy;
    } parts[] = {{0, 0, w, h, 5, 3},  {13, 9, 30, 17, 0, 0}, {0, 0, 1, 1, 89, 59},
                 {w - 1, 0, 1, h, 2, 2}, {0, h - 1, w, 1, 7, 50}, {22, 0, w - 22, 8, 29, 52}};
    for (const Part& part : parts) {
        Pixels screen = Screen(sw, sh, rng);
        Pixels expected = screen;
        BlendPremultiplied(pic.data() + part.sy * w + part.sx, w * 4, expected.data() + part.dy * sw + part.dx, sw * 4, part.w,
                           part.h);
        runs.Draw(part.sx, part.sy, part.w, part.h, screen.data() + part.dy * sw + part.dx, sw * 4);
        EXPECT_EQ(screen, expected) << "part at " << part.sx << "," << part.sy << " of " << part.w << "x" << part.h;
    }
}

TEST(RunPicture, APictureOfTooManyRunsIsRefusedAndKeepsNothing) {
    std::mt19937 rng(3);
    Pixels noise(32 * 32);
    for (auto& v : noise) v = Premultiplied(255, rng() % 256, rng() % 256, rng() % 256);
    RunPicture runs;
    EXPECT_FALSE(runs.Encode(noise.data(), 32 * 4, 32, 32, 32 * 32 / 4));
    EXPECT_TRUE(runs.empty());
    Pixels flat(32 * 32, Premultiplied(255, 10, 20, 30));
    EXPECT_TRUE(runs.Encode(flat.data(), 32 * 4, 32, 32, 32 * 32 / 4));
    EXPECT_EQ(runs.runs(), 32u);
}

TEST(BlendPremultipliedColour, MatchesThePictureBlendForEveryLengthAndAlpha) {
    std::mt19937 rng(11);
    for (uint32_t a : {0u, 1u, 127u, 128u, 254u, 255u})
        for (int n : {1, 3, 4, 7, 8, 9, 15, 16, 17, 40}) {
            uint32_t c = Premultiplied(a, rng() % 256, rng() % 256, rng() % 256);
            // A row longer than the run: the pixels past its end stay as they were.
            Pixels screen = Screen(n + 9, 1, rng), expected = screen, src(n, c);
            BlendPremultiplied(src.data(), n * 4, expected.data(), n * 4, n, 1);
            BlendPremultipliedColour(c, screen.data(), n);
            EXPECT_EQ(screen, expected) << "alpha " << a << ", " << n << " pixels";
        }
}

}  // namespace
}  // namespace vb
