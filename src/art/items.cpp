// The equipment's pictures and the menu's icons. Weapons grow from a short plain blade
// to a long glowing one; runes are stones, each with its own mark and glow; epic runes
// carry a ring of light.
#include <cmath>

#include "art/art.hpp"

namespace vb::art {

namespace {

// Serves for glints and as the far end of the Lerp calls, so a highlight stays a paler version of
// the mark's own colour.
constexpr Color kWhite = Rgb(1, 1, 1);

struct BladeLook {
    float length, width;
    Color blade, guard, grip;
    // Only the alpha is tested, so the zero colour in rows 0 to 3 is never drawn.
    Color glow;  // alpha 0: none
};

// The row index becomes the number in the sprite's name: row 4 is item_weapon4. Append new rows at
// the end, since one put in the middle renames every sprite after it.
constexpr BladeLook kBlades[] = {
    {0.62f, 0.11f, Rgb(0.62f, 0.66f, 0.70f), Rgb(0.45f, 0.32f, 0.20f), Rgb(0.36f, 0.22f, 0.12f), Rgb(0, 0, 0, 0)},
    {0.70f, 0.13f, Rgb(0.82f, 0.55f, 0.28f), Rgb(0.62f, 0.40f, 0.18f), Rgb(0.30f, 0.18f, 0.10f), Rgb(0, 0, 0, 0)},
    {0.76f, 0.13f, Rgb(0.70f, 0.74f, 0.80f), Rgb(0.40f, 0.42f, 0.46f), Rgb(0.25f, 0.18f, 0.12f), Rgb(0, 0, 0, 0)},
    {0.86f, 0.12f, Rgb(0.80f, 0.88f, 1.00f), Rgb(0.95f, 0.78f, 0.30f), Rgb(0.20f, 0.14f, 0.30f), Rgb(0, 0, 0, 0)},
    {0.86f, 0.14f, Rgb(0.78f, 0.92f, 1.00f), Rgb(0.55f, 0.70f, 0.95f), Rgb(0.16f, 0.18f, 0.32f), Rgb(0.55f, 0.80f, 1.0f, 0.35f)},
    {0.90f, 0.16f, Rgb(0.96f, 0.90f, 0.78f), Rgb(0.80f, 0.18f, 0.14f), Rgb(0.30f, 0.08f, 0.06f), Rgb(1.0f, 0.45f, 0.15f, 0.35f)},
    {0.96f, 0.17f, Rgb(0.72f, 0.55f, 1.00f), Rgb(0.30f, 0.12f, 0.45f), Rgb(0.12f, 0.06f, 0.18f), Rgb(0.75f, 0.50f, 1.0f, 0.45f)},
};

// The blade runs at 45 degrees from a hand at the lower left, so a longer row reaches further into
// the upper right. The halo must be added first to lie behind the blade; its guard and grip get
// alpha 0 so that only the blade part glows. Row 4 gives a halo 0.91 long and 0.238 wide behind a
// blade of 0.86 by 0.14.
Sprite WeaponIcon(const BladeLook& b) {
    Sprite s;
    Vec2 hand{-0.3f, -0.3f};
    if (b.glow.a > 0) {
        // A halo along the blade: a wider, faint blade behind the real one.
        AddBlade(s, hand, 45, b.length + 0.05f, b.width * 1.7f, b.glow, b.glow.WithAlpha(0), b.glow.WithAlpha(0));
    }
    AddBlade(s, hand, 45, b.length, b.width, b.blade, b.guard, b.grip);
    return s;
}

struct RuneLook {
    Color stone, mark;
    // Selects a case in RuneMark and is not the row number: rows 9 and 10 reuse kinds 3 and 6 on a
    // different stone.
    int kind;  // the mark: 0 drop, 1 blade, 2 arrow, 3 star, 4 flame, 5 quiver lines, ...
    bool epic;
};

constexpr Color kStone = Rgb(0.30f, 0.32f, 0.36f);
// As with the blades, a row's position gives the sprite its number, so the order here is part of
// the names.
constexpr RuneLook kRunes[] = {
    {kStone, Rgb(0.95f, 0.30f, 0.35f), 0, false},   // vigour: a heart drop
    {kStone, Rgb(0.80f, 0.90f, 1.00f), 1, false},   // edge: a blade
    {kStone, Rgb(0.55f, 0.95f, 0.55f), 2, false},   // string: an arrow
    {kStone, Rgb(1.00f, 0.85f, 0.30f), 3, false},   // luck: a star
    {kStone, Rgb(1.00f, 0.50f, 0.15f), 4, false},   // fury: a flame
    {kStone, Rgb(0.85f, 0.70f, 0.45f), 5, false},   // quiver: three shafts
    {Rgb(0.36f, 0.30f, 0.26f), Rgb(0.95f, 0.30f, 0.35f), 6, false},  // stone: a shield
    {Rgb(0.36f, 0.30f, 0.26f), Rgb(0.80f, 0.90f, 1.00f), 7, false},  // blades: crossed
    {Rgb(0.36f, 0.30f, 0.26f), Rgb(0.55f, 0.95f, 0.55f), 8, false},  // hawk: a wing
    {Rgb(0.22f, 0.16f, 0.34f), Rgb(1.00f, 0.85f, 0.30f), 3, true},   // fortune
    {Rgb(0.22f, 0.16f, 0.34f), Rgb(0.95f, 0.30f, 0.35f), 6, true},   // titan
    {Rgb(0.22f, 0.16f, 0.34f), Rgb(0.80f, 0.65f, 1.00f), 9, true},   // veil: an eye
};

// Marks are drawn around the origin, where RuneIcon centres its stone. A kind without a case of
// its own falls through to the eye, so a new number needs a new case.
void RuneMark(Sprite& s, int kind, Color c) {
    switch (kind) {
    case 0:  // a drop
        AddDisc(s, {0, -0.05f}, 0.11f, c);
        // The base sits where the disc is about 0.106 wide on each side, so corners at 0.105 meet
        // the round edge without a step.
        AddPoly(s, {{-0.105f, -0.02f}, {0.105f, -0.02f}, {0, 0.2f}}, c);
        break;
    case 1:  // a blade, point up
        AddPoly(s, {{-0.05f, -0.14f}, {0.05f, -0.14f}, {0.05f, 0.12f}, {0, 0.22f}, {-0.05f, 0.12f}}, c);
        AddBox(s, {-0.12f, -0.17f}, {0.12f, -0.13f}, c);
        AddBox(s, {-0.025f, -0.25f}, {0.025f, -0.17f}, c);
        break;
    case 2:  // an arrow
        // The shaft ends at 0.12, past the middle of the head's base at 0.09, so no gap shows
        // between them.
        AddLine(s, {-0.17f, -0.17f}, {0.12f, 0.12f}, 0.04f, c);
        AddPoly(s, {{0.19f, 0.19f}, {0.04f, 0.14f}, {0.14f, 0.04f}}, c);
        AddPoly(s, {{-0.17f, -0.17f}, {-0.2f, -0.06f}, {-0.12f, -0.12f}}, c);
        AddPoly(s, {{-0.17f, -0.17f}, {-0.06f, -0.2f}, {-0.12f, -0.12f}}, c);
        break;
    case 3:  // a star
        AddStar(s, {0, 0}, 0.22f, 0.09f, 5, c);
        break;
    case 4:  // a flame
        AddFlame(s, {0, -0.2f}, 0.22f, 0.42f, 0.04f, c);
        // Added second so the paler, smaller flame lies inside the first as its hot core.
        AddFlame(s, {0, -0.16f}, 0.1f, 0.22f, -0.02f, Color::Lerp(c, kWhite, 0.55f));
        break;
    case 5:  // three shafts
        // The spacing of 0.09 equals the width of a head, so neighbouring heads just touch, as at
        // x = -0.045.
        for (float x : {-0.09f, 0.0f, 0.09f}) {
            AddLine(s, {x, -0.18f}, {x, 0.14f}, 0.035f, c);
            AddPoly(s, {{x - 0.045f, 0.12f}, {x + 0.045f, 0.12f}, {x, 0.21f}}, c);
        }
        break;
    case 6:  // a shield
        AddPoly(s, {{-0.16f, 0.18f}, {0.16f, 0.18f}, {0.16f, 0.0f}, {0, -0.21f}, {-0.16f, 0.0f}}, c);
        AddPoly(s, {{-0.04f, 0.12f}, {0.04f, 0.12f}, {0.04f, -0.08f}, {-0.04f, -0.08f}}, Color::Lerp(c, kWhite, 0.5f));
        break;
    case 7:  // crossed blades
        AddRotatedBox(s, {0, 0}, {0.035f, 0.2f}, 40, c);
        AddRotatedBox(s, {0, 0}, {0.035f, 0.2f}, -40, c);
        break;
    case 8:  // a wing
        // Each feather sits 0.08 lower and is 0.07 shorter across than the one above: 0.32, 0.25,
        // 0.18, then 0.11.
        for (int i = 0; i < 4; ++i) {
            float y = 0.12f - i * 0.08f;
            AddCapsule(s, {-0.16f + i * 0.02f, y}, {0.16f - i * 0.05f, y + 0.05f}, 0.05f, c);
        }
        break;
    default:  // an eye
        AddPoly(s, {{-0.21f, 0}, {-0.08f, 0.1f}, {0.08f, 0.1f}, {0.21f, 0}, {0.08f, -0.1f}, {-0.08f, -0.1f}}, c);
        // The pupil keeps a fixed dark colour so it stands out from whatever mark colour is passed
        // in.
        AddDisc(s, {0, 0}, 0.065f, Rgb(0.1f, 0.06f, 0.16f));
        AddDisc(s, {0.02f, 0.02f}, 0.02f, kWhite);
        break;
    }
}

// Layers go from back to front: ring, slab, face, glow, mark. The ring starts at 0.40, just
// outside the slab's 0.38, so the stone does not cover it.
Sprite RuneIcon(const RuneLook& r) {
    Sprite s;
    if (r.epic) AddArc(s, {0, 0}, 0.40f, 0.46f, 0, 360, r.mark.WithAlpha(0.8f), 36);
    // A rounded stone: an eight-sided slab with a lit top face.
    AddPoly(s, RegularPolygon({0, 0}, 0.38f, 8, 22.5f), Shade(r.stone, 0.7f));
    // Raising the smaller face by 0.02 leaves a dark rim of about 0.026 at the top and 0.066 at
    // the bottom, which gives the slab its thickness.
    AddPoly(s, RegularPolygon({0, 0.02f}, 0.33f, 8, 22.5f), r.stone);
    // The mark glows: a soft disc of its colour under it.
    AddDisc(s, {0, 0}, 0.25f, r.mark.WithAlpha(0.18f));
    RuneMark(s, r.kind, r.mark);
    return s;
}

// The liquid's smaller radius leaves 0.04 of glass showing around it. Neck and cork each overlap
// the part below, and the glint comes last to lie over the liquid.
Sprite Potion(Color liquid) {
    Sprite s;
    AddDisc(s, {0, -0.1f}, 0.28f, Rgb(0.75f, 0.85f, 0.95f, 0.55f));
    AddDisc(s, {0, -0.1f}, 0.24f, liquid);
    AddBox(s, {-0.08f, 0.12f}, {0.08f, 0.34f}, Rgb(0.75f, 0.85f, 0.95f, 0.7f));
    AddBox(s, {-0.1f, 0.32f}, {0.1f, 0.4f}, Rgb(0.55f, 0.36f, 0.2f));
    AddDisc(s, {-0.09f, -0.02f}, 0.06f, kWhite.WithAlpha(0.6f));
    return s;
}

Sprite GiftBox() {
    Sprite s;
    Color box = Rgb(0.80f, 0.20f, 0.28f), ribbon = Rgb(1.0f, 0.84f, 0.3f);
    AddBox(s, {-0.32f, -0.34f}, {0.32f, 0.12f}, box);
    AddBox(s, {-0.36f, 0.12f}, {0.36f, 0.26f}, Shade(box, 1.15f));
    // Added after box and lid so that one strip crosses both, from the bottom at -0.34 to the
    // lid's top at 0.26.
    AddBox(s, {-0.05f, -0.34f}, {0.05f, 0.26f}, ribbon);
    AddPoly(s, {{0, 0.26f}, {-0.24f, 0.42f}, {-0.2f, 0.26f}}, ribbon);
    AddPoly(s, {{0, 0.26f}, {0.2f, 0.26f}, {0.24f, 0.42f}}, ribbon);
    return s;
}

// The two short boxes carry on the ends of the half ring, using its radii 0.15 and 0.22 as their
// sides. The body comes after them and hides their lower ends.
Sprite Lock() {
    Sprite s;
    Color steel = Rgb(0.78f, 0.80f, 0.86f);
    AddArc(s, {0, 0.08f}, 0.15f, 0.22f, 0, 180, steel, 12);
    AddBox(s, {-0.22f, 0.06f}, {-0.15f, 0.1f}, steel);
    AddBox(s, {0.15f, 0.06f}, {0.22f, 0.1f}, steel);
    AddBox(s, {-0.28f, -0.34f}, {0.28f, 0.08f}, Rgb(0.95f, 0.75f, 0.3f));
    AddDisc(s, {0, -0.1f}, 0.06f, Rgb(0.2f, 0.15f, 0.1f));
    AddBox(s, {-0.025f, -0.24f}, {0.025f, -0.1f}, Rgb(0.2f, 0.15f, 0.1f));
    return s;
}

Sprite ChestIcon() {
    Sprite s;
    Color wood = Rgb(0.55f, 0.34f, 0.16f), band = Rgb(0.95f, 0.78f, 0.3f);
    AddBox(s, {-0.36f, -0.3f}, {0.36f, 0.06f}, wood);
    // An inner radius of 0 makes the arc a solid half disc, and 0.36 matches half the box's width.
    // The band added next covers the seam at 0.06.
    AddArc(s, {0, 0.06f}, 0.0f, 0.36f, 0, 180, Shade(wood, 1.2f), 12);
    AddBox(s, {-0.36f, 0.02f}, {0.36f, 0.08f}, band);
    AddBox(s, {-0.05f, -0.1f}, {0.05f, 0.06f}, band);
    return s;
}

Sprite SecretIcon() {
    Sprite s;
    // A keyhole in a dark door.
    AddBox(s, {-0.3f, -0.38f}, {0.3f, 0.2f}, Rgb(0.35f, 0.30f, 0.42f));
    // The half disc has the door's colour and half its width as radius, so the two join into one
    // arched shape.
    AddArc(s, {0, 0.2f}, 0, 0.3f, 0, 180, Rgb(0.35f, 0.30f, 0.42f), 12);
    AddDisc(s, {0, 0.02f}, 0.08f, Rgb(1.0f, 0.88f, 0.45f));
    AddPoly(s, {{-0.05f, 0.0f}, {0.05f, 0.0f}, {0.08f, -0.2f}, {-0.08f, -0.2f}}, Rgb(1.0f, 0.88f, 0.45f));
    return s;
}

}  // namespace

// Returns the weapons, then the runes, then the fixed icons, each passed through Fit first. The
// table sizes drive the loops, so a new row gets its sprite without a change here.
std::vector<NamedSprite> BuildItemIcons() {
    std::vector<NamedSprite> out;
    for (size_t i = 0; i < std::size(kBlades); ++i) out.push_back({"item_weapon" + std::to_string(i), Fit(WeaponIcon(kBlades[i]), 0.9f)});
    for (size_t i = 0; i < std::size(kRunes); ++i) out.push_back({"item_rune" + std::to_string(i), Fit(RuneIcon(kRunes[i]), 0.9f)});
    out.push_back({"icon_boost_life", Fit(Potion(Rgb(0.9f, 0.15f, 0.2f)), 0.9f)});
    out.push_back({"icon_boost_elixir", Fit(Potion(Rgb(0.55f, 0.35f, 0.95f)), 0.9f)});
    out.push_back({"icon_gift", Fit(GiftBox(), 0.9f)});
    out.push_back({"icon_lock", Fit(Lock(), 0.8f)});
    out.push_back({"icon_chest", Fit(ChestIcon(), 0.9f)});
    out.push_back({"icon_secret", Fit(SecretIcon(), 0.9f)});
    return out;
}

}  // namespace vb::art
