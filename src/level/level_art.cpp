// Chests, breakables, falling traps, platforms and hazards. Each is a short recipe over
// the art kit: dark shapes with one bright accent that tells the kind apart (gold on a
// chest, red on a barrel, green on acid and poison, steel on blades).
//
// Props that stand on the floor have their base at y = -0.5 (the floor under a map
// point); things that hang or fly, pieces and effects are centred on their origin.
#include "level/level_art.hpp"

#include <cmath>
#include <string>

#include "art/art.hpp"
#include "platform/render.hpp"

namespace vb {

using namespace art;

namespace {

// The shared palette. kDark mostly goes behind or into a shape as outline, gap or hole, so a
// change here shows across the whole set.
constexpr Color kDark = Rgb(0.06f, 0.06f, 0.09f);
constexpr Color kWood = Rgb(0.36f, 0.22f, 0.11f);
constexpr Color kWoodDark = Rgb(0.2f, 0.12f, 0.06f);
constexpr Color kIron = Rgb(0.16f, 0.16f, 0.2f);
constexpr Color kSteel = Rgb(0.78f, 0.86f, 0.95f);
constexpr Color kGold = Rgb(1.0f, 0.8f, 0.22f);
constexpr Color kStone = Rgb(0.2f, 0.2f, 0.24f);
constexpr Color kStoneLit = Rgb(0.34f, 0.33f, 0.38f);
constexpr Color kAcid = Rgb(0.45f, 1.0f, 0.25f);
constexpr Color kAcidDeep = Rgb(0.12f, 0.45f, 0.08f);
constexpr Color kPoison = Rgb(0.3f, 0.85f, 0.35f);
constexpr Color kFire = Rgb(1.0f, 0.45f, 0.08f);
// The fourth value is the opacity: at 0.85 whatever stands in the water still shows through.
constexpr Color kWater = Rgb(0.12f, 0.3f, 0.62f, 0.85f);
constexpr Color kWhite = Rgb(1, 1, 1);

// Heights of standing props are written as kBase plus metres above the floor, so kBase + 1.0f is y
// = 0.5.
constexpr float kBase = -0.5f;

// Must come after the last shape, because the bounds are worked out from what has been added so
// far. The recipes here all return through it.
Sprite Done(Sprite s) {
    s.ComputeBounds();
    return s;
}

// ---- chests and breakables ---------------------------------------------------------------

struct ChestLook {
    // Also the stem of the piece names, as in "chest_piece_0", so renaming a look renames its
    // pieces too.
    const char* name;
    float width, height;
    Color wood, trim;
    bool star;   // the rewarded chest carries a star on its lid
    bool horns;  // boss chests wear horned corners
};
constexpr ChestLook kChests[] = {
    {"chest", 1.0f, 0.78f, kWood, kGold, false, false},
    {"chest_billboard", 1.0f, 0.78f, Rgb(0.3f, 0.2f, 0.32f), Rgb(0.45f, 1.0f, 0.6f), true, false},
    {"chest_boss1", 1.5f, 1.05f, Rgb(0.3f, 0.18f, 0.09f), kGold, false, true},
    {"chest_boss2", 1.5f, 1.05f, Rgb(0.22f, 0.1f, 0.1f), Rgb(1.0f, 0.3f, 0.25f), false, true},
    {"chest_boss3", 1.5f, 1.05f, Rgb(0.16f, 0.1f, 0.24f), Rgb(0.75f, 0.5f, 1.0f), false, true},
};

// Painted from back to front, later shapes covering earlier ones: the dark box is 0.03 larger on
// three sides, and what the wood leaves uncovered becomes the outline.
Sprite Chest(const ChestLook& c) {
    Sprite s;
    // height sets only the body, at 62 percent of it; the lid is a half disc whose radius is half
    // the width. The plain chest (1.0 by 0.78) has a body of about 0.48 and a lid of 0.5, so it
    // stands about 0.98 tall.
    float w = c.width * 0.5f, body = c.height * 0.62f, top = kBase + body;
    AddBox(s, {-w - 0.03f, kBase}, {w + 0.03f, top + 0.03f}, kDark);
    AddBox(s, {-w, kBase + 0.03f}, {w, top}, c.wood);
    // The rounded lid.
    AddArc(s, {0, top}, 0, w + 0.03f, 0, 180, kDark, 12);
    AddArc(s, {0, top}, 0, w, 0, 180, Shade(c.wood, 1.15f), 12);
    for (float y : {kBase + body * 0.33f, kBase + body * 0.66f}) AddLine(s, {-w + 0.05f, y}, {w - 0.05f, y}, 0.025f, Shade(c.wood, 0.6f));
    // Metal bands over body and lid.
    for (float x : {-w * 0.62f, w * 0.62f}) {
        AddBox(s, {x - 0.05f, kBase}, {x + 0.05f, top}, Shade(c.trim, 0.75f));
        // The height of the round lid above the band's x, by Pythagoras: with w = 0.5 and x = 0.31
        // it is about 0.39, so the band ends at the curve. The max keeps the root from a negative
        // number should a band ever lie outside the lid.
        float lidTop = top + std::sqrt(std::max(0.f, w * w - x * x));
        AddBox(s, {x - 0.05f, top}, {x + 0.05f, lidTop - 0.02f}, Shade(c.trim, 0.75f));
    }
    AddBox(s, {-w, top - 0.04f}, {w, top + 0.03f}, Shade(c.trim, 0.6f));
    // The lock, bright so the chest reads from afar.
    AddBox(s, {-0.09f, top - 0.2f}, {0.09f, top + 0.05f}, c.trim);
    AddDisc(s, {0, top - 0.08f}, 0.035f, kDark);
    if (c.star) AddStar(s, {0, top + w * 0.55f}, 0.17f, 0.07f, 5, c.trim);
    if (c.horns) {
        // sx mirrors the horn and the stud, so one set of numbers serves both sides.
        for (float sx : {-1.f, 1.f}) {
            AddPoly(s, {{sx * (w - 0.05f), top + 0.1f}, {sx * (w + 0.25f), top + 0.55f}, {sx * (w - 0.25f), top + 0.2f}}, Shade(c.trim, 0.9f));
            AddDisc(s, {sx * w * 0.62f, kBase + body * 0.5f}, 0.07f, c.trim);
        }
    }
    return Done(s);
}

// Six loose pieces of a chest: two lid halves, two planks, a band and the lock.
Sprite ChestPiece(int i, Color wood, Color trim) {
    Sprite s;
    // Meant for 0 to 5; 5 and anything else give the lock.
    switch (i) {
        // The arc's centre is moved by (0.2, -0.1) so that the quarter disc, from about x = -0.22
        // to 0.2, lies around the origin and the piece turns about its middle.
        case 0: AddArc(s, {0.2f, -0.1f}, 0, 0.42f, 90, 180, wood, 6); break;
        case 1: AddArc(s, {-0.2f, -0.1f}, 0, 0.42f, 0, 90, Shade(wood, 1.1f), 6); break;
        case 2: AddRotatedBox(s, {0, 0}, {0.36f, 0.08f}, 8, wood); break;
        case 3: AddRotatedBox(s, {0, 0}, {0.28f, 0.1f}, -12, Shade(wood, 0.8f)); break;
        case 4: AddRotatedBox(s, {0, 0}, {0.05f, 0.24f}, 20, Shade(trim, 0.75f)); break;
        default:
            AddBox(s, {-0.09f, -0.12f}, {0.09f, 0.12f}, trim);
            AddDisc(s, {0, 0}, 0.035f, kDark);
            break;
    }
    return Done(s);
}

// One metre high from the floor, so its middle falls on the origin; that is why the braces can be
// centred at {0, 0} without kBase.
Sprite Crate() {
    Sprite s;
    AddBox(s, {-0.5f, kBase}, {0.5f, kBase + 1.0f}, kDark);
    AddBox(s, {-0.44f, kBase + 0.06f}, {0.44f, kBase + 0.94f}, kWood);
    for (float y : {kBase + 0.33f, kBase + 0.66f}) AddLine(s, {-0.44f, y}, {0.44f, y}, 0.03f, kWoodDark);
    // The brace.
    AddRotatedBox(s, {0, 0}, {0.58f, 0.07f}, 45, Shade(kWood, 1.25f));
    AddRotatedBox(s, {0, 0}, {0.58f, 0.07f}, -45, Shade(kWood, 1.1f));
    for (float x : {-0.44f, 0.44f})
        for (float y : {kBase + 0.06f, kBase + 0.94f}) AddDisc(s, {x, y}, 0.05f, kIron);
    return Done(s);
}

Sprite CratePiece(int i) {
    Sprite s;
    // Length and angle come from the index, not from chance, so a piece looks the same in each
    // run: piece 0 is 0.2 long at -40 degrees, piece 7 is 0.35 at 121.
    float len = 0.2f + 0.05f * static_cast<float>(i % 4);
    float turn = -40.f + 23.f * static_cast<float>(i);
    AddRotatedBox(s, {0, 0}, {len, 0.06f}, turn, i % 2 ? kWood : Shade(kWood, 1.2f));
    // A pointed end on the plank. Its corners are turned by the same angle as the box, or it would
    // come away from the plank's end.
    AddPoly(s, {Rotate({len, -0.06f}, turn), Rotate({len + 0.1f, 0}, turn), Rotate({len, 0.06f}, turn)}, Shade(kWood, 0.8f));
    return Done(s);
}

// The signpost: a board on two posts, framed in gold, showing a play sign.
Sprite Billboard() {
    Sprite s;
    // The posts reach 1.0 above the floor and the board begins at 0.7, so the board, drawn later,
    // hides their tops.
    for (float x : {-0.5f, 0.5f}) AddBox(s, {x - 0.06f, kBase}, {x + 0.06f, kBase + 1.0f}, kWoodDark);
    AddBox(s, {-0.78f, kBase + 0.7f}, {0.78f, kBase + 1.7f}, kGold);
    AddBox(s, {-0.7f, kBase + 0.78f}, {0.7f, kBase + 1.62f}, kDark);
    AddPoly(s, {{-0.14f, kBase + 0.98f}, {0.2f, kBase + 1.2f}, {-0.14f, kBase + 1.42f}}, Rgb(0.45f, 1.0f, 0.6f));
    AddStar(s, {0.58f, kBase + 1.6f}, 0.13f, 0.05f, 4, kWhite.WithAlpha(0.9f));
    return Done(s);
}

// ---- falling traps ------------------------------------------------------------------------

Sprite AcidDrop() {
    Sprite s;
    // A faint halo wider than the drop, so it can be seen against dark rock.
    AddDisc(s, {0, -0.08f}, 0.36f, kAcid.WithAlpha(0.18f));
    AddDisc(s, {0, -0.12f}, 0.2f, kAcidDeep);
    // Disc and triangle together make the drop. The dark pair is slightly larger than the bright
    // pair drawn over it and leaves a rim.
    AddPoly(s, {{-0.19f, -0.07f}, {0, 0.3f}, {0.19f, -0.07f}}, kAcidDeep);
    AddDisc(s, {0, -0.12f}, 0.15f, kAcid);
    AddPoly(s, {{-0.14f, -0.08f}, {0, 0.22f}, {0.14f, -0.08f}}, kAcid);
    AddDisc(s, {-0.05f, -0.06f}, 0.04f, Rgb(0.9f, 1, 0.8f));
    return Done(s);
}

Sprite Rock() {
    Sprite s;
    AddPoly(s, {{-0.36f, -0.22f}, {-0.3f, 0.14f}, {-0.08f, 0.33f}, {0.24f, 0.28f}, {0.38f, 0.02f}, {0.3f, -0.28f}, {-0.06f, -0.34f}}, kStone);
    // The lighter facet lies on the upper left, which gives the flat outline some volume.
    AddPoly(s, {{-0.28f, 0.1f}, {-0.08f, 0.28f}, {0.18f, 0.24f}, {0.02f, 0.08f}}, kStoneLit);
    AddLine(s, {-0.1f, -0.25f}, {0.06f, 0.02f}, 0.025f, kDark);
    AddLine(s, {0.06f, 0.02f}, {0.25f, 0.08f}, 0.025f, kDark);
    return Done(s);
}

Sprite IronWeight() {
    Sprite s;
    // Its chain hangs above it while it waits.
    for (int i = 0; i < 4; ++i) AddArc(s, {0, 0.5f + 0.18f * i}, 0.05f, 0.08f, 0, 360, kIron, 8);
    AddArc(s, {0, 0.36f}, 0.09f, 0.15f, 0, 180, kIron, 8);
    // Wider at the foot (0.48 to each side) than at the top (0.32), so it reads as heavy.
    AddPoly(s, {{-0.48f, -0.42f}, {0.48f, -0.42f}, {0.32f, 0.36f}, {-0.32f, 0.36f}}, kIron);
    AddPoly(s, {{-0.4f, -0.36f}, {-0.2f, -0.36f}, {-0.15f, 0.3f}, {-0.27f, 0.3f}}, Rgb(0.3f, 0.3f, 0.36f));
    AddBox(s, {-0.2f, -0.1f}, {0.2f, 0.04f}, Rgb(0.55f, 0.55f, 0.62f));
    return Done(s);
}

Sprite Log() {
    Sprite s;
    AddBox(s, {-0.8f, -0.22f}, {0.8f, 0.22f}, kWood);
    for (float y : {-0.1f, 0.06f}) AddLine(s, {-0.7f, y}, {0.7f, y + 0.03f}, 0.025f, kWoodDark);
    for (float x : {-0.8f, 0.8f}) {
        // The radius equals half the log's thickness, so the discs round off the square ends and
        // bring the length to 2.04.
        AddDisc(s, {x, 0}, 0.22f, Shade(kWood, 1.35f));
        AddArc(s, {x, 0}, 0.08f, 0.11f, 0, 360, kWoodDark, 10);
    }
    for (float x : {-0.4f, 0.4f}) AddBox(s, {x - 0.04f, -0.24f}, {x + 0.04f, 0.24f}, Rgb(0.55f, 0.45f, 0.3f));
    return Done(s);
}

Sprite Splinter(int i) {
    Sprite s;
    // Steps of 41 degrees keep neighbouring splinters from looking alike: 15, 56, 97 and so on.
    float turn = 15.f + 41.f * static_cast<float>(i);
    float len = 0.14f + 0.04f * static_cast<float>(i % 3);
    AddPoly(s, {Rotate({-len, -0.05f}, turn), Rotate({len, -0.03f}, turn), Rotate({len + 0.08f, 0.02f}, turn), Rotate({-len, 0.06f}, turn)},
            i % 2 ? kWood : Shade(kWood, 1.3f));
    return Done(s);
}

// The swinging log: a rope from the pivot at the origin down to a spiked ram.
constexpr float kSwingLength = 2.8f;
Sprite SwingLog() {
    Sprite s;
    // The origin is the pivot, so turning the object swings the whole log. The rope ends at y =
    // -2.6, just inside the ram whose top is at -2.58, and no gap shows.
    AddLine(s, {0, 0}, {0, -kSwingLength + 0.2f}, 0.06f, Rgb(0.55f, 0.45f, 0.3f));
    AddDisc(s, {0, 0}, 0.1f, kIron);
    float y = -kSwingLength;
    // Five spikes above and five below, from x = -0.56 to 0.56. They are drawn before the ram,
    // which covers their roots.
    for (int i = -2; i <= 2; ++i) {
        float x = 0.28f * static_cast<float>(i);
        AddPoly(s, {{x - 0.09f, y - 0.2f}, {x, y - 0.45f}, {x + 0.09f, y - 0.2f}}, kSteel);
        AddPoly(s, {{x - 0.09f, y + 0.2f}, {x, y + 0.42f}, {x + 0.09f, y + 0.2f}}, kSteel);
    }
    AddBox(s, {-0.75f, y - 0.22f}, {0.75f, y + 0.22f}, kWood);
    for (float x : {-0.75f, 0.75f}) AddDisc(s, {x, y}, 0.22f, Shade(kWood, 1.35f));
    AddBox(s, {-0.05f, y + 0.2f}, {0.05f, y + 0.3f}, kIron);
    return Done(s);
}

// ---- platforms ----------------------------------------------------------------------------

struct SlabLook {
    // Stem for both the crack frames and the loose pieces.
    const char* name;
    Color stone, lit, vein;
};
constexpr SlabLook kSlabs[] = {
    {"platform_crack", kStone, kStoneLit, Rgb(0.85f, 0.8f, 0.65f)},
    {"platform_crack_boss", Rgb(0.2f, 0.1f, 0.09f), Rgb(0.34f, 0.16f, 0.12f), Rgb(1.0f, 0.45f, 0.15f)},
};

// A three-metre slab; the frames show more and more cracks.
Sprite Slab(const SlabLook& look, int cracks) {
    Sprite s;
    AddBox(s, {-1.5f, -0.5f}, {1.5f, 0.5f}, look.stone);
    AddBox(s, {-1.5f, 0.32f}, {1.5f, 0.5f}, look.lit);
    // Two joints split the slab into three blocks of one metre, and stop where the lit top band
    // begins.
    for (float x : {-0.5f, 0.5f}) AddLine(s, {x, -0.5f}, {x, 0.32f}, 0.03f, kDark);
    // The tests are "at least", so frame 2 keeps the cracks of frame 1 and adds its own; frame 0
    // is whole.
    if (cracks >= 1) {
        AddLine(s, {-0.9f, 0.5f}, {-0.7f, 0.05f}, 0.04f, look.vein);
        AddLine(s, {-0.7f, 0.05f}, {-0.85f, -0.35f}, 0.035f, look.vein);
        AddLine(s, {0.8f, 0.5f}, {1.0f, 0.0f}, 0.04f, look.vein);
    }
    if (cracks >= 2) {
        AddLine(s, {0.1f, 0.5f}, {-0.1f, -0.1f}, 0.05f, look.vein);
        AddLine(s, {-0.1f, -0.1f}, {0.25f, -0.5f}, 0.04f, look.vein);
        // Starts at (1.0, 0.0), where a crack of the first stage ended, so the damage seems to run
        // on downwards.
        AddLine(s, {1.0f, 0.0f}, {1.3f, -0.5f}, 0.035f, look.vein);
    }
    return Done(s);
}

Sprite SlabPiece(const SlabLook& look, int i) {
    Sprite s;
    // Width and height cycle out of step: piece 0 is 0.18 by 0.21 and piece 2 is 0.30 by 0.16,
    // both as half sizes.
    float w = 0.18f + 0.06f * static_cast<float>(i % 3), h = 0.16f + 0.05f * static_cast<float>((i + 1) % 3);
    float turn = 12.f * static_cast<float>(i) - 40.f;
    // The uneven factors on the corners keep the piece from being a plain rectangle.
    AddPoly(s, {Rotate({-w, -h}, turn), Rotate({w, -h * 0.7f}, turn), Rotate({w * 0.8f, h}, turn), Rotate({-w * 0.6f, h * 0.8f}, turn)},
            i % 2 ? look.stone : look.lit);
    return Done(s);
}

Sprite MovingPlatform() {
    Sprite s;
    AddBox(s, {-1.5f, -0.25f}, {1.5f, 0.25f}, kIron);
    AddBox(s, {-1.42f, -0.15f}, {1.42f, 0.2f}, kWood);
    for (float x : {-0.7f, 0.0f, 0.7f}) AddLine(s, {x, -0.15f}, {x, 0.2f}, 0.03f, kWoodDark);
    // Brass end caps with a gear, so it reads as machinery rather than floor.
    for (float x : {-1.42f, 1.42f}) {
        // Eight points with close radii (0.26 and 0.19) read as gear teeth; the outer one passes
        // the platform's half height of 0.25 only slightly.
        AddStar(s, {x, 0}, 0.26f, 0.19f, 8, Rgb(0.85f, 0.65f, 0.25f), 0);
        AddDisc(s, {x, 0}, 0.09f, kDark);
    }
    return Done(s);
}

Sprite BounceMushroom(bool squashed) {
    Sprite s;
    // sx widens the cap and spreads its spots, sy shortens the stem and lowers the spots.
    // Squashed, the stem is 0.45 * 0.7 = 0.315 high and the cap's radius 0.62 * 1.25 = 0.775.
    float sx = squashed ? 1.25f : 1.f, sy = squashed ? 0.7f : 1.f;
    Color cap = Rgb(0.95f, 0.45f, 0.15f);
    AddBox(s, {-0.12f, kBase}, {0.12f, kBase + 0.45f * sy}, Rgb(0.85f, 0.8f, 0.7f));
    float y = kBase + 0.45f * sy;
    AddArc(s, {0, y}, 0, 0.62f * sx, 0, 180, Shade(cap, 0.6f), 14);
    AddArc(s, {0, y + 0.03f}, 0, 0.56f * sx, 0, 180, cap, 14);
    // The spots are placed relative to the foot of the cap, so they move with it when the stem
    // shortens.
    for (Vec2 d : {Vec2{-0.3f, 0.18f}, Vec2{0.05f, 0.36f}, Vec2{0.32f, 0.16f}})
        AddDisc(s, {d.x * sx, y + d.y * sy}, 0.08f, Rgb(1, 0.95f, 0.85f));
    return Done(s);
}

// ---- hazards ------------------------------------------------------------------------------

Sprite Saw(float phase) {
    Sprite s;
    AddStar(s, {0, 0}, 0.62f, 0.5f, 16, kSteel, phase);
    AddDisc(s, {0, 0}, 0.48f, Rgb(0.55f, 0.6f, 0.68f));
    // An arc over part of the circle only: it turns with the phase and makes the spin visible on
    // an otherwise even disc.
    AddArc(s, {0, 0}, 0.28f, 0.34f, phase, phase + 140, Rgb(0.85f, 0.9f, 1.0f), 6);
    AddDisc(s, {0, 0}, 0.12f, kDark);
    AddDisc(s, {0, 0}, 0.05f, Rgb(0.9f, 0.2f, 0.15f));
    return Done(s);
}

// A ring of hooked blades about a dark hub: spins where a saw cuts.
Sprite BladeRing(float phase) {
    Sprite s;
    for (int i = 0; i < 6; ++i) {
        float a = phase + 60.f * static_cast<float>(i);
        // The tip lies 28 degrees ahead of the root, which bends the blade into a hook pointing
        // along the turn.
        Vec2 root = Heading(a) * 0.2f, tip = Heading(a + 28) * 0.62f;
        AddPoly(s, {root, Heading(a - 12) * 0.46f, tip}, kSteel);
        // The darker half shares the root and tip with the bright one, so the two meet along an
        // edge without a gap.
        AddPoly(s, {root, tip, Heading(a + 40) * 0.3f}, Shade(kSteel, 0.7f));
    }
    AddDisc(s, {0, 0}, 0.26f, kIron);
    AddDisc(s, {0, 0}, 0.1f, Rgb(0.9f, 0.2f, 0.15f));
    return Done(s);
}

// One metre square of water; FitToBox stretches it over the drawn zone.
Sprite Water(bool crest) {
    Sprite s;
    AddBox(s, {-0.5f, -0.5f}, {0.5f, 0.5f}, kWater);
    // The surface band is a share of the height, not a fixed size: 0.12 of the square, so water
    // stretched to 3 metres shows a band of 0.36.
    AddBox(s, {-0.5f, 0.38f}, {0.5f, 0.5f}, Rgb(0.35f, 0.6f, 0.95f, 0.9f));
    // crest only swaps the ends of the two ripples, so alternating the frames rocks the surface
    // while the rest stays still.
    for (float x : {-0.3f, 0.2f}) AddLine(s, {x - 0.1f, crest ? 0.44f : 0.42f}, {x + 0.1f, crest ? 0.42f : 0.44f}, 0.03f, Rgb(0.8f, 0.92f, 1.0f));
    return Done(s);
}

Sprite AcidPool() {
    Sprite s;
    // The same unit square as the water, so it can be scaled to a drawn zone in the same way; the
    // edges must stay at 0.5 for that to fit.
    AddBox(s, {-0.5f, -0.5f}, {0.5f, 0.5f}, Rgb(0.1f, 0.35f, 0.06f, 0.92f));
    AddBox(s, {-0.5f, 0.36f}, {0.5f, 0.5f}, kAcid.WithAlpha(0.9f));
    for (float x : {-0.28f, 0.22f}) AddDisc(s, {x, 0.2f}, 0.05f, kAcid);
    return Done(s);
}

Sprite AcidBall() {
    Sprite s;
    AddDisc(s, {0, 0}, 0.42f, kAcid.WithAlpha(0.16f));
    // Drops trail below it (it turns head first as it falls).
    for (int i = 0; i < 3; ++i) AddDisc(s, {-0.12f + 0.12f * i, -0.3f - 0.08f * (i % 2)}, 0.06f, kAcid);
    // The larger dark disc leaves a rim around the bright one, and also covers the upper parts of
    // the trailing drops.
    AddDisc(s, {0, 0}, 0.28f, kAcidDeep);
    AddDisc(s, {0, 0.02f}, 0.22f, kAcid);
    AddDisc(s, {-0.08f, 0.09f}, 0.06f, Rgb(0.92f, 1, 0.85f));
    return Done(s);
}

Sprite FireVent() {
    Sprite s;
    AddPoly(s, {{-0.4f, kBase}, {0.4f, kBase}, {0.24f, kBase + 0.3f}, {-0.24f, kBase + 0.3f}}, kIron);
    // The mouth ends at 0.36 above the floor while the jet begins at 0.34, so the flame comes out
    // of the vent without a gap.
    AddBox(s, {-0.17f, kBase + 0.28f}, {0.17f, kBase + 0.36f}, Rgb(0.35f, 0.3f, 0.3f));
    for (float x : {-0.22f, 0.22f}) AddDisc(s, {x, kBase + 0.12f}, 0.04f, Rgb(0.5f, 0.45f, 0.4f));
    return Done(s);
}

// The jet above the vent: sparks while it warms up, then a column of flame.
Sprite FireJet(int frame, bool warm) {
    Sprite s;
    float base = kBase + 0.34f;
    if (warm) {
        AddDisc(s, {0, base + 0.05f}, 0.14f, kFire.WithAlpha(0.6f));
        // Adding the frame to the index moves the heights along: the four sparks stand at 0.2,
        // 0.32, 0.44, 0.2 in frame 0 and at 0.32, 0.44, 0.2, 0.32 in frame 1, which looks like
        // flicker.
        for (int i = 0; i < 4; ++i) AddDisc(s, {-0.15f + 0.1f * i, base + 0.2f + 0.12f * ((i + frame) % 3)}, 0.03f, Rgb(1, 0.85f, 0.4f));
        return Done(s);
    }
    float lean = frame == 1 ? 0.06f : frame == 2 ? -0.05f : 0.f;
    // Each frame is taller than the one before: 2.3, 2.45 and 2.6.
    float h = 2.3f + 0.15f * static_cast<float>(frame);
    AddFlame(s, {0, base}, 0.62f, h, lean, Rgb(0.9f, 0.25f, 0.05f));
    // Leans against the outer flame, so the layers shift past each other. The order runs from the
    // wide dark flame to the narrow bright core, or the core would be hidden.
    AddFlame(s, {0, base}, 0.44f, h * 0.8f, -lean, kFire);
    AddFlame(s, {0, base}, 0.26f, h * 0.55f, lean * 0.5f, Rgb(1.0f, 0.8f, 0.25f));
    AddFlame(s, {0, base}, 0.12f, h * 0.3f, 0, Rgb(1.0f, 0.97f, 0.75f));
    return Done(s);
}

Sprite PoisonMushroom(int puff) {
    Sprite s;
    AddBox(s, {-0.1f, kBase}, {0.1f, kBase + 0.35f}, Rgb(0.6f, 0.65f, 0.5f));
    float y = kBase + 0.35f;
    AddArc(s, {0, y}, 0, 0.45f, 0, 180, Rgb(0.1f, 0.3f, 0.12f), 12);
    AddArc(s, {0, y + 0.02f}, 0, 0.4f, 0, 180, kPoison, 12);
    for (Vec2 d : {Vec2{-0.2f, 0.12f}, Vec2{0.12f, 0.25f}, Vec2{0.24f, 0.08f}}) AddDisc(s, {d.x, y + d.y}, 0.05f, Rgb(0.1f, 0.3f, 0.12f));
    // The spore cloud grows over the frames of a puff.
    for (int i = 0; i < 3 * puff; ++i) {
        // The count is three per puff stage, so stage 0 has no cloud, stage 1 has spores at 30, 70
        // and 110 degrees, and stage 2 goes on round to 230.
        float a = 30.f + 40.f * static_cast<float>(i);
        // Distance and size grow with the stage as well: from 0.47 and 0.11 in stage 1 to 0.59 and
        // 0.14 in stage 2.
        AddDisc(s, Vec2{0, y + 0.2f} + Heading(a) * (0.35f + 0.12f * puff), 0.08f + 0.03f * puff, kPoison.WithAlpha(0.45f));
    }
    return Done(s);
}

Sprite Barrel() {
    Sprite s;
    AddBox(s, {-0.38f, kBase}, {0.38f, kBase + 1.0f}, kDark);
    AddBox(s, {-0.34f, kBase + 0.03f}, {0.34f, kBase + 0.97f}, Rgb(0.72f, 0.1f, 0.08f));
    // The hoops are as wide as the dark outline, so they stand out a little beyond the red staves.
    for (float y : {kBase + 0.18f, kBase + 0.82f}) AddBox(s, {-0.38f, y - 0.04f}, {0.38f, y + 0.04f}, kIron);
    // The warning mark: a yellow diamond with a flame.
    AddPoly(s, RegularPolygon({0, kBase + 0.5f}, 0.2f, 4), Rgb(1.0f, 0.85f, 0.15f));
    AddFlame(s, {0, kBase + 0.4f}, 0.12f, 0.2f, 0, kDark);
    return Done(s);
}

Sprite BarrelPiece(int i) {
    Sprite s;
    float turn = -30.f + 37.f * static_cast<float>(i);
    // Pieces 0, 3 and 6 are bits of hoop, the others red staves.
    AddRotatedBox(s, {0, 0}, {0.07f, 0.2f + 0.03f * (i % 3)}, turn, i % 3 ? Rgb(0.72f, 0.1f, 0.08f) : kIron);
    return Done(s);
}

Sprite Explosion(int frame) {
    Sprite s;
    // Grows while it fades: the radius goes 0.5, 0.95, 1.4, 1.85 and the opacity 1, 0.78, 0.56,
    // 0.34 over frames 0 to 3. A fifth frame would still show, at 0.12; a sixth would go below
    // zero.
    float r = 0.5f + 0.45f * static_cast<float>(frame);
    float fade = 1.f - 0.22f * static_cast<float>(frame);
    AddStar(s, {0, 0}, r * 1.25f, r * 0.7f, 10, Rgb(0.9f, 0.25f, 0.05f, fade), 12.f * frame);
    AddDisc(s, {0, 0}, r * 0.75f, Rgb(1.0f, 0.55f, 0.1f, fade));
    AddDisc(s, {0, 0}, r * 0.45f, Rgb(1.0f, 0.9f, 0.5f, fade));
    // Smoke comes only in the later frames, five puffs 72 degrees apart at the edge of the
    // fireball.
    if (frame >= 2)
        for (int i = 0; i < 5; ++i) AddDisc(s, Heading(20.f + 72.f * i) * r, 0.2f, Rgb(0.25f, 0.22f, 0.22f, 0.7f));
    return Done(s);
}

Sprite CeilingHole() {
    Sprite s;
    // Drawn down from y = 0.5, the upper edge of its square, so it joins a ceiling there.
    AddPoly(s, {{-0.5f, 0.5f}, {0.5f, 0.5f}, {0.3f, 0.2f}, {-0.25f, 0.18f}}, kDark);
    for (float x : {-0.3f, 0.05f, 0.3f}) AddPoly(s, {{x - 0.08f, 0.3f}, {x, 0.02f}, {x + 0.08f, 0.3f}}, kStone);
    return Done(s);
}

// A gate of stone and bars four metres high, closing a boss arena.
Sprite ArenaWall() {
    Sprite s;
    // Reaches from the floor at -0.5 up to 3.5; the object is therefore placed by its lowest
    // metre, not by its middle.
    AddBox(s, {-0.5f, kBase}, {0.5f, kBase + 4.0f}, kStone);
    AddBox(s, {-0.5f, kBase + 3.7f}, {0.5f, kBase + 4.0f}, kStoneLit);
    for (float x : {-0.28f, 0.0f, 0.28f}) AddBox(s, {x - 0.05f, kBase + 0.2f}, {x + 0.05f, kBase + 3.6f}, kIron);
    for (float y : {kBase + 1.2f, kBase + 2.5f}) AddBox(s, {-0.42f, y - 0.05f}, {0.42f, y + 0.05f}, kIron);
    AddDisc(s, {0, kBase + 3.85f}, 0.1f, Rgb(0.9f, 0.2f, 0.15f));
    return Done(s);
}

// A shared splash for acid, rock dust and water, told apart by colour alone.
Sprite Burst(Color c, Color core) {
    Sprite s;
    AddDisc(s, {0, 0}, 0.18f, core);
    for (int i = 0; i < 7; ++i) {
        // Seven drops at steps of 51 degrees nearly close the circle (357), and the alternating
        // distances of 0.26 and 0.32 break up the ring.
        float a = 10.f + 51.f * static_cast<float>(i);
        AddDisc(s, Heading(a) * (0.26f + 0.06f * (i % 2)), 0.07f, c);
    }
    return Done(s);
}

}  // namespace

void RegisterLevelArt() {
    auto& lib = SpriteLibrary::Get();
    // The barrel stands for the whole set: once it is registered a further call does nothing, so
    // callers need not keep track.
    if (lib.Has("barrel")) return;
    for (const auto& c : kChests) {
        lib.Register(c.name, Chest(c));
        for (int i = 0; i < 6; ++i) lib.Register(std::string(c.name) + "_piece_" + std::to_string(i), ChestPiece(i, c.wood, c.trim));
    }
    lib.Register("crate", Crate());
    // The loop bounds here and below fix which numbered names exist; whatever asks for a piece or
    // frame must stay within them.
    for (int i = 0; i < 8; ++i) lib.Register("crate_piece_" + std::to_string(i), CratePiece(i));
    lib.Register("billboard", Billboard());
    lib.Register("acid_drop", AcidDrop());
    lib.Register("acid_splash", Burst(kAcid, kAcidDeep));
    lib.Register("rock", Rock());
    lib.Register("rock_dust", Burst(kStoneLit, Rgb(0.45f, 0.42f, 0.4f, 0.7f)));
    lib.Register("iron_weight", IronWeight());
    lib.Register("log", Log());
    for (int i = 0; i < 8; ++i) lib.Register("log_piece_" + std::to_string(i), Splinter(i));
    lib.Register("swing_log", SwingLog());
    for (const auto& look : kSlabs) {
        // The frame number is passed on as the number of crack stages, so "_0" is whole and "_2"
        // the most broken.
        for (int f = 0; f < 3; ++f) lib.Register(std::string(look.name) + "_" + std::to_string(f), Slab(look, f));
        for (int i = 0; i < 10; ++i) lib.Register(std::string(look.name) + "_piece_" + std::to_string(i), SlabPiece(look, i));
    }
    lib.Register("platform_moving", MovingPlatform());
    lib.Register("mushroom_jump_0", BounceMushroom(false));
    lib.Register("mushroom_jump_1", BounceMushroom(true));
    lib.Register("saw_0", Saw(0));
    // Sixteen teeth are 22.5 degrees apart, so 11.25 puts the teeth of this frame into the gaps of
    // the other.
    lib.Register("saw_1", Saw(11.25f));
    lib.Register("trap_circle_0", BladeRing(0));
    // Half of the 60 degrees between two blades, for the same effect as with the saw.
    lib.Register("trap_circle_1", BladeRing(30));
    lib.Register("water_0", Water(false));
    lib.Register("water_1", Water(true));
    lib.Register("acid_pool", AcidPool());
    lib.Register("acid_ball", AcidBall());
    lib.Register("fire_vent", FireVent());
    // An empty sprite under a real name, so the time between jets can be shown like any other
    // frame.
    lib.Register("fire_idle", Done(Sprite{}));
    for (int f = 0; f < 2; ++f) lib.Register("fire_warm_" + std::to_string(f), FireJet(f, true));
    for (int f = 0; f < 3; ++f) lib.Register("fire_jet_" + std::to_string(f), FireJet(f, false));
    for (int f = 0; f < 3; ++f) lib.Register("mushroom_green_" + std::to_string(f), PoisonMushroom(f));
    lib.Register("barrel", Barrel());
    // Eight pieces, as many as ExplosiveBarrel has places for broken parts.
    for (int i = 0; i < 8; ++i) lib.Register("barrel_piece_" + std::to_string(i), BarrelPiece(i));
    // Nothing to draw before the blast, yet the name can be looked up.
    lib.Register("explosion_idle", Done(Sprite{}));
    for (int f = 0; f < 4; ++f) lib.Register("explosion_" + std::to_string(f), Explosion(f));
    lib.Register("ceiling_hole", CeilingHole());
    lib.Register("arena_wall", ArenaWall());
    lib.Register("water_splash", Burst(Rgb(0.6f, 0.8f, 1.0f), Rgb(0.3f, 0.55f, 0.95f, 0.8f)));
}

}  // namespace vb
