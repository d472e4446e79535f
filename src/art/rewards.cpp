// The menu's reward pictures: the taverns' fortune wheels and their needle, the gift
// box, the treasure chests and the small icons of the achievement cards.
#include <algorithm>
#include <cmath>
#include <string>

#include "art/art.hpp"

namespace vb::art {

namespace {

constexpr Color kDark = Rgb(0.08f, 0.06f, 0.05f);
constexpr Color kGold = Rgb(1.0f, 0.78f, 0.22f);
constexpr Color kWood = Rgb(0.46f, 0.29f, 0.14f);
constexpr Color kIron = Rgb(0.36f, 0.37f, 0.42f);

// Each tavern's wheel in its own pair of colours, so the six read apart at a glance.
struct WheelLook {
    Color a, b;
};
// BuildRewardArt walks this table with a fixed count of 6, so both sizes must change together.
constexpr WheelLook kWheels[6] = {
    {Rgb(0.78f, 0.22f, 0.18f), Rgb(0.95f, 0.86f, 0.62f)}, {Rgb(0.18f, 0.42f, 0.72f), Rgb(0.92f, 0.9f, 0.8f)},
    {Rgb(0.2f, 0.55f, 0.3f), Rgb(0.95f, 0.84f, 0.45f)},   {Rgb(0.52f, 0.25f, 0.62f), Rgb(0.9f, 0.82f, 0.9f)},
    {Rgb(0.75f, 0.45f, 0.12f), Rgb(0.25f, 0.2f, 0.18f)},  {Rgb(0.12f, 0.5f, 0.55f), Rgb(0.92f, 0.58f, 0.3f)},
};

// Segment k is centred at 90 + k * 360 / n degrees, where the wheel's children stand.
Sprite Wheel(const WheelLook& look, int segments) {
    Sprite s;
    const float step = 360.f / segments;
    // The widest part of the wheel, 2.24 across; it shows as a dark outline 0.04 wide outside the
    // gold rim.
    AddDisc(s, {0, 0}, 1.12f, kDark);
    for (int k = 0; k < segments; ++k) {
        float mid = 90 + k * step;
        // With 8 segments the step is 45, so segment 0 spans 67.5 to 112.5 degrees. Colours
        // alternate by index, so an odd count would put two segments of colour a side by side at
        // the seam.
        AddArc(s, {0, 0}, 0.16f, 1.0f, mid - step / 2, mid + step / 2, k % 2 ? look.b : look.a);
    }
    // Dividers lie on the borders, half a step past each centre, and need their own loop: drawn
    // along with the segments, half of a line would be covered by the next segment.
    for (int k = 0; k < segments; ++k) AddLine(s, Heading(90 + (k + 0.5f) * step) * 0.16f, Heading(90 + (k + 0.5f) * step) * 1.0f, 0.025f, kDark);
    AddArc(s, {0, 0}, 1.0f, 1.08f, 0, 360, kGold, 36);
    // Studs sit on the same borders, midway across the rim between 1.0 and 1.08.
    for (int k = 0; k < segments; ++k) AddDisc(s, Heading(90 + (k + 0.5f) * step) * 1.04f, 0.035f, Rgb(1, 0.95f, 0.8f));
    // The hub reaches 0.2, past the 0.16 where segments and dividers begin, and so hides their
    // inner ends.
    AddDisc(s, {0, 0}, 0.2f, kGold);
    AddDisc(s, {0, 0}, 0.1f, Shade(kGold, 0.6f));
    return s;
}

Sprite Needle() {
    Sprite s;
    AddPoly(s, {{-0.34f, 0.5f}, {0.34f, 0.5f}, {0, -0.5f}}, kDark);
    // Smaller than the dark triangle on each side, which leaves that one visible as an outline.
    // The tip points down.
    AddPoly(s, {{-0.24f, 0.42f}, {0.24f, 0.42f}, {0, -0.34f}}, kGold);
    AddDisc(s, {0, 0.38f}, 0.1f, Rgb(1, 0.95f, 0.8f));
    return s;
}

Sprite GiftBox() {
    Sprite s;
    const Color box = Rgb(0.82f, 0.18f, 0.24f), ribbon = Rgb(1.0f, 0.84f, 0.3f);
    AddBox(s, {-0.42f, -0.5f}, {0.42f, 0.18f}, Shade(box, 0.8f));
    // The lid overhangs the body by 0.08 on either side and overlaps it from 0.12 to 0.18, so no
    // gap shows between them.
    AddBox(s, {-0.5f, 0.12f}, {0.5f, 0.34f}, box);
    AddBox(s, {-0.08f, -0.5f}, {0.08f, 0.34f}, ribbon);
    AddBox(s, {-0.5f, 0.17f}, {0.5f, 0.29f}, Shade(ribbon, 0.92f));
    // The bow: two loops and a knot.
    AddPoly(s, {{0, 0.36f}, {-0.34f, 0.6f}, {-0.36f, 0.4f}}, ribbon);
    AddPoly(s, {{0, 0.36f}, {0.34f, 0.6f}, {0.36f, 0.4f}}, ribbon);
    AddDisc(s, {0, 0.38f}, 0.08f, Shade(ribbon, 0.8f));
    return s;
}

// The body is the same in each variant; open chooses the lid, and full matters only when the chest
// is open.
Sprite Chest(bool open, bool full = true) {
    Sprite s;
    AddBox(s, {-0.5f, -0.4f}, {0.5f, 0.1f}, kWood);
    AddBox(s, {-0.5f, -0.4f}, {-0.4f, 0.1f}, kIron);
    AddBox(s, {0.4f, -0.4f}, {0.5f, 0.1f}, kIron);
    AddBox(s, {-0.5f, -0.12f}, {0.5f, -0.04f}, kIron);
    if (open) {
        // The lid tipped back, gold light spilling out.
        AddPoly(s, {{-0.5f, 0.1f}, {0.5f, 0.1f}, {0.42f, 0.5f}, {-0.42f, 0.5f}}, Shade(kWood, 0.7f));
        if (full) {
            AddPoly(s, {{-0.42f, 0.1f}, {0.42f, 0.1f}, {0.3f, 0.28f}, {-0.3f, 0.28f}}, kGold.WithAlpha(0.85f));
            AddStar(s, {0, 0.22f}, 0.14f, 0.04f, 4, Rgb(1, 1, 0.85f));
        } else {
            // Nothing but the dark inside.
            AddPoly(s, {{-0.42f, 0.1f}, {0.42f, 0.1f}, {0.38f, 0.16f}, {-0.38f, 0.16f}}, kDark);
        }
    } else {
        AddPoly(s, {{-0.5f, 0.1f}, {0.5f, 0.1f}, {0.45f, 0.34f}, {0.25f, 0.42f}, {-0.25f, 0.42f}, {-0.45f, 0.34f}}, Shade(kWood, 1.15f));
        // The clasp spans the seam at 0.1, so it has to follow both the body and the lid.
        AddBox(s, {-0.1f, -0.06f}, {0.1f, 0.16f}, kGold);
        AddDisc(s, {0, 0.04f}, 0.035f, kDark);
    }
    return s;
}

Sprite Trophy() {
    Sprite s;
    AddPoly(s, {{-0.34f, 0.5f}, {0.34f, 0.5f}, {0.24f, 0.1f}, {0.08f, -0.02f}, {-0.08f, -0.02f}, {-0.24f, 0.1f}}, kGold);
    // The sweep runs from the first angle to the second: 90 to 270 passes through 180 and bulges
    // left, -90 to 90 passes through 0 and bulges right. Writing the right handle as 270 to 90
    // would turn it inward.
    AddArc(s, {-0.34f, 0.3f}, 0.1f, 0.16f, 90, 270, kGold);
    AddArc(s, {0.34f, 0.3f}, 0.1f, 0.16f, -90, 90, kGold);
    AddBox(s, {-0.06f, -0.3f}, {0.06f, -0.02f}, Shade(kGold, 0.8f));
    AddBox(s, {-0.26f, -0.5f}, {0.26f, -0.3f}, Shade(kGold, 0.65f));
    return s;
}

Sprite Lock() {
    Sprite s;
    AddArc(s, {0, 0.12f}, 0.2f, 0.3f, 0, 180, kIron);
    // Short legs straddle 0.12, the height where the shackle's ends and the top of the body would
    // otherwise merely touch.
    AddBox(s, {-0.3f, 0.1f}, {-0.2f, 0.14f}, kIron);
    AddBox(s, {0.2f, 0.1f}, {0.3f, 0.14f}, kIron);
    AddBox(s, {-0.38f, -0.5f}, {0.38f, 0.12f}, Rgb(0.6f, 0.62f, 0.68f));
    AddDisc(s, {0, -0.14f}, 0.08f, kDark);
    AddBox(s, {-0.03f, -0.36f}, {0.03f, -0.16f}, kDark);
    return s;
}

Sprite Check() {
    Sprite s;
    AddCapsule(s, {-0.4f, 0.02f}, {-0.12f, -0.3f}, 0.16f, Rgb(0.4f, 0.9f, 0.45f));
    // Starts where the first stroke ends and has the same width, so the end discs coincide and the
    // corner is round.
    AddCapsule(s, {-0.12f, -0.3f}, {0.42f, 0.36f}, 0.16f, Rgb(0.4f, 0.9f, 0.45f));
    return s;
}

Sprite Rune() {
    Sprite s;
    AddPoly(s, RegularPolygon({0, 0}, 0.5f, 6), Rgb(0.3f, 0.32f, 0.4f));
    // Same centre and turn as the outer hexagon, so the border is even, about 0.087 wide along the
    // edges.
    AddPoly(s, RegularPolygon({0, 0}, 0.4f, 6), Rgb(0.45f, 0.48f, 0.6f));
    AddLine(s, {0, 0.28f}, {0, -0.28f}, 0.07f, Rgb(0.5f, 0.85f, 1.0f));
    AddLine(s, {0, 0.1f}, {0.18f, 0.26f}, 0.07f, Rgb(0.5f, 0.85f, 1.0f));
    AddLine(s, {0, -0.05f}, {-0.18f, 0.1f}, 0.07f, Rgb(0.5f, 0.85f, 1.0f));
    return s;
}

}  // namespace

std::vector<NamedSprite> BuildRewardArt() {
    std::vector<NamedSprite> out;
    // Names count from 1 while the table counts from 0: kWheels[0] becomes fortune_wheel_1.
    // Fitting to 2.24, the size Wheel already draws, keeps its radii unscaled, so the coloured
    // segments still end at 1.0.
    for (int t = 0; t < 6; ++t) out.push_back({"fortune_wheel_" + std::to_string(t + 1), Fit(Wheel(kWheels[t], 8), 2.24f)});
    out.push_back({"wheel_needle", Fit(Needle(), 1)});
    out.push_back({"gift_box", Fit(GiftBox(), 1)});
    out.push_back({"treasure_chest", Fit(Chest(false), 1)});
    // Fit centres each picture on its own bounds. The raised lid makes the open chests taller, so
    // their body sits 0.04 lower than the closed one; the full and empty ones line up with each
    // other.
    out.push_back({"treasure_chest_open", Fit(Chest(true), 1)});
    out.push_back({"treasure_chest_empty", Fit(Chest(true, false), 1)});
    out.push_back({"icon_trophy", Fit(Trophy(), 1)});
    out.push_back({"icon_lock", Fit(Lock(), 1)});
    out.push_back({"icon_check", Fit(Check(), 1)});
    out.push_back({"icon_rune", Fit(Rune(), 1)});
    return out;
}

}  // namespace vb::art
