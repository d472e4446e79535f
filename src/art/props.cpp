// Pickups, effects, level props and interface icons. Each is a short recipe over the
// kit; colours of the families (coins, hearts) come from tables.
#include <algorithm>
#include <cmath>

#include "art/art.hpp"

namespace vb::art {

namespace {

constexpr Color kDark = Rgb(0.06f, 0.06f, 0.09f);
constexpr Color kWhite = Rgb(1, 1, 1);
constexpr Color kIcon = Rgb(0.96f, 0.96f, 0.94f);
constexpr Color kLeather = Rgb(0.45f, 0.28f, 0.14f);
constexpr Color kWood = Rgb(0.42f, 0.27f, 0.14f);
constexpr Color kSteel = Rgb(0.75f, 0.85f, 1.0f);
constexpr Color kFeather = Rgb(0.95f, 0.93f, 0.88f);
constexpr Color kRed = Rgb(0.86f, 0.1f, 0.14f);

struct CoinLook {
    const char* name;
    Color face;
};
constexpr CoinLook kCoins[] = {
    {"coin_bronze", Rgb(0.78f, 0.48f, 0.24f)}, {"coin_silver", Rgb(0.80f, 0.84f, 0.90f)},
    {"coin_gold", Rgb(1.0f, 0.80f, 0.20f)},    {"coin_blue", Rgb(0.25f, 0.58f, 1.0f)},
    {"coin_green", Rgb(0.26f, 0.86f, 0.40f)},  {"coin_red", Rgb(0.96f, 0.22f, 0.22f)},
};

Sprite Coin(Color face, float r = 0.25f) {
    Sprite s;
    AddDisc(s, {0, 0}, r, Shade(face, 0.62f));
    AddDisc(s, {0, 0}, r * 0.8f, face);
    // An embossed diamond reads as a coin, not a ball, even a few pixels across.
    AddPoly(s, RegularPolygon({0, 0}, r * 0.42f, 4), Shade(face, 0.78f));
    AddPoly(s, RegularPolygon({0, 0}, r * 0.24f, 4), Color::Lerp(face, kWhite, 0.35f));
    AddStar(s, {-r * 0.42f, r * 0.42f}, r * 0.3f, r * 0.07f, 4, kWhite.WithAlpha(0.9f));
    return s;
}

Sprite Heart(float k) {
    Sprite s;
    float r = 0.13f * k;
    Vec2 l{-0.115f * k, 0.07f * k}, rr{0.115f * k, 0.07f * k};
    AddDisc(s, l, r, kRed);
    AddDisc(s, rr, r, kRed);
    // The point: tangent lines from the lobes' outer sides down to the tip.
    AddPoly(s, {l + Vec2{-r * 0.97f, -r * 0.25f}, {0, -0.24f * k}, rr + Vec2{r * 0.97f, -r * 0.25f}, {0, 0.06f * k}}, kRed);
    AddDisc(s, l + Vec2{-0.03f * k, 0.04f * k}, 0.045f * k, Rgb(1, 0.75f, 0.78f));
    return s;
}

void Fletching(Sprite& s, Vec2 tail, float degrees, float len, Color c) {
    Vec2 d = Heading(degrees), n = Heading(degrees + 90);
    AddPoly(s, {tail, tail + d * len, tail - d * 0.02f + n * 0.07f}, c);
    AddPoly(s, {tail, tail - n * 0.07f - d * 0.02f, tail + d * len}, c);
}

Sprite Quiver() {
    Sprite s;
    // Tilted so the three fletchings fan out above the mouth.
    constexpr float tilt = -18;
    Vec2 up = Heading(90 + tilt);
    for (float off : {-0.075f, 0.0f, 0.075f}) {
        Vec2 base = Rotate({off, 0.12f}, tilt);
        Vec2 tail = base + up * 0.16f;
        AddLine(s, base, tail, 0.025f, Rgb(0.6f, 0.45f, 0.3f));
        Fletching(s, tail + Vec2{off * 0.8f, 0}, 90 + tilt + off * 260, -0.13f, off == 0 ? kRed : kFeather);
    }
    AddRotatedBox(s, Rotate({0, -0.04f}, tilt), {0.11f, 0.17f}, tilt, kLeather);
    AddRotatedBox(s, Rotate({0, 0.12f}, tilt), {0.125f, 0.025f}, tilt, Shade(kLeather, 0.6f));
    AddRotatedBox(s, Rotate({0, -0.12f}, tilt), {0.115f, 0.02f}, tilt, Shade(kLeather, 0.6f));
    AddLine(s, Rotate({-0.1f, 0.1f}, tilt), Rotate({0.1f, -0.16f}, tilt), 0.02f, Rgb(0.75f, 0.6f, 0.35f));
    return s;
}

Sprite Arrow() {
    Sprite s;
    AddLine(s, {-0.38f, 0}, {0.3f, 0}, 0.03f, Rgb(0.62f, 0.46f, 0.3f));
    AddPoly(s, {{0.28f, -0.05f}, {0.4f, 0}, {0.28f, 0.05f}}, kSteel);
    Fletching(s, {-0.26f, 0}, 180, 0.14f, kFeather);
    return s;
}

Sprite Fireball() {
    Sprite s;
    // A tail of fading tongues behind a hot core at the front.
    for (int i = 0; i < 3; ++i) {
        float y = (i - 1) * 0.06f;
        AddPoly(s, {{0.05f, y - 0.09f}, {0.05f, y + 0.09f}, {-0.3f - 0.06f * (i % 2), y * 1.6f}}, Rgb(0.95f, 0.3f, 0.05f, 0.6f));
    }
    AddPoly(s, {{0.05f, -0.13f}, {0.05f, 0.13f}, {-0.24f, 0}}, Rgb(1.0f, 0.55f, 0.1f, 0.85f));
    AddDisc(s, {0.08f, 0}, 0.15f, Rgb(1.0f, 0.42f, 0.06f));
    AddDisc(s, {0.1f, 0}, 0.1f, Rgb(1.0f, 0.75f, 0.2f));
    AddDisc(s, {0.12f, 0}, 0.055f, Rgb(1.0f, 0.97f, 0.7f));
    return s;
}

Sprite Blood() {
    Sprite s;
    Color c = Rgb(0.72f, 0.04f, 0.08f);
    AddDisc(s, {0, 0}, 0.14f, c);
    // Drops thrown outward: teardrops pointing back at the wound.
    constexpr float kDirs[] = {15, 70, 118, 160, 205, 250, 300, 340};
    for (int i = 0; i < 8; ++i) {
        float a = kDirs[i], d = 0.22f + 0.08f * (i % 3);
        Vec2 at = Heading(a) * d;
        float r = 0.04f + 0.015f * (i % 2);
        AddDisc(s, at, r, c);
        AddPoly(s, {at + Heading(a + 90) * r, at - Heading(a) * (r * 3.5f), at + Heading(a - 90) * r}, c);
    }
    AddDisc(s, {-0.04f, 0.04f}, 0.04f, Rgb(0.95f, 0.3f, 0.3f));
    return s;
}

Sprite Chunks() {
    Sprite s;
    struct Bit {
        Vec2 at;
        float size, angle;
        int sides;
    };
    constexpr Bit kBits[] = {{{-0.2f, 0.12f}, 0.09f, 10, 5}, {{0.16f, 0.2f}, 0.07f, 40, 4}, {{0.24f, -0.08f}, 0.1f, 75, 5},
                             {{-0.1f, -0.18f}, 0.08f, 20, 3}, {{0.02f, 0.04f}, 0.11f, 0, 6}};
    for (auto& b : kBits) {
        auto pts = RegularPolygon(b.at, b.size, b.sides, b.angle);
        // Stretch each fragment a little so they read as broken pieces, not gems.
        for (auto& q : pts) q = b.at + Vec2{(q - b.at).x * 1.3f, (q - b.at).y * 0.8f};
        AddPoly(s, pts, kDark);
        AddDisc(s, b.at + Vec2{b.size * 0.5f, b.size * 0.45f}, b.size * 0.3f, Rgb(0.6f, 0.05f, 0.08f));
    }
    return s;
}

Sprite HitSpark() {
    Sprite s;
    AddStar(s, {0, 0}, 0.34f, 0.08f, 8, Rgb(1.0f, 0.85f, 0.4f, 0.9f), 10);
    AddStar(s, {0, 0}, 0.22f, 0.06f, 4, kWhite, 55);
    AddDisc(s, {0, 0}, 0.07f, kWhite);
    return s;
}

// A stone ring with logs, and a banner pole beside it; lit, it burns and the banner flies.
Sprite Checkpoint(bool lit) {
    Sprite s;
    Color stone = Rgb(0.2f, 0.2f, 0.24f), cloth = lit ? Rgb(0.95f, 0.62f, 0.15f) : Rgb(0.35f, 0.34f, 0.38f);
    Vec2 pole0{0.45f, -0.9f}, pole1{0.45f, 0.9f};
    if (lit) AddDisc(s, {-0.1f, -0.45f}, 0.7f, Rgb(1.0f, 0.55f, 0.15f, 0.16f));
    AddLine(s, pole0, pole1, 0.06f, kWood);
    AddDisc(s, pole1, 0.05f, cloth);
    if (lit) {
        AddPoly(s, {{0.47f, 0.85f}, {1.0f, 0.78f}, {0.9f, 0.58f}, {0.47f, 0.42f}}, cloth);
        AddPoly(s, {{0.47f, 0.42f}, {0.9f, 0.58f}, {0.98f, 0.38f}}, cloth);
    } else {
        AddPoly(s, {{0.48f, 0.85f}, {0.62f, 0.85f}, {0.6f, 0.15f}, {0.48f, 0.25f}}, cloth);
    }
    AddRotatedBox(s, {-0.1f, -0.75f}, {0.3f, 0.05f}, 20, kWood);
    AddRotatedBox(s, {-0.1f, -0.75f}, {0.3f, 0.05f}, -20, Shade(kWood, 0.8f));
    if (lit) {
        AddFlame(s, {-0.1f, -0.85f}, 0.42f, 0.85f, 0.05f, Rgb(0.95f, 0.32f, 0.06f));
        AddFlame(s, {-0.25f, -0.85f}, 0.22f, 0.45f, -0.08f, Rgb(1.0f, 0.5f, 0.1f));
        AddFlame(s, {-0.1f, -0.85f}, 0.26f, 0.55f, 0.0f, Rgb(1.0f, 0.75f, 0.2f));
        AddFlame(s, {-0.08f, -0.85f}, 0.12f, 0.3f, 0.02f, Rgb(1.0f, 0.96f, 0.7f));
    }
    for (float x : {-0.52f, -0.3f, -0.08f, 0.14f, 0.3f}) AddPoly(s, RegularPolygon({x, -0.84f}, 0.11f, 6, 0), stone);
    return s;
}

Sprite ExitDoor() {
    Sprite s;
    Color glow = Rgb(0.75f, 0.95f, 1.0f);
    AddDisc(s, {0, 0.05f}, 1.0f, glow.WithAlpha(0.1f));
    // Stone frame, then the lit opening with an arched top, then a brighter core.
    AddBox(s, {-0.62f, -1.0f}, {0.62f, 0.38f}, kDark);
    AddPoly(s, RegularPolygon({0, 0.38f}, 0.62f, 16, 0), kDark);
    AddBox(s, {-0.44f, -1.0f}, {0.44f, 0.36f}, Color::Lerp(glow, kWhite, 0.2f));
    AddArc(s, {0, 0.36f}, 0.0f, 0.44f, 0, 180, Color::Lerp(glow, kWhite, 0.2f), 12);
    AddBox(s, {-0.24f, -1.0f}, {0.24f, 0.36f}, kWhite);
    AddArc(s, {0, 0.36f}, 0.0f, 0.24f, 0, 180, kWhite, 10);
    AddBox(s, {-0.85f, -1.0f}, {0.85f, -0.88f}, Rgb(0.12f, 0.12f, 0.16f));
    return s;
}

Sprite SecretCover() {
    Sprite s;
    // A shrub-and-rock cover about two metres square, flat along its bottom so it
    // sits on a tile row.
    Color leaf = Rgb(0.08f, 0.13f, 0.1f), leafLit = Rgb(0.14f, 0.22f, 0.15f), rock = Rgb(0.12f, 0.12f, 0.15f);
    AddBox(s, {-1.0f, -1.0f}, {1.0f, -0.2f}, rock);
    struct Blob {
        Vec2 at;
        float r;
    };
    constexpr Blob kLeaves[] = {{{-0.6f, -0.1f}, 0.45f}, {{0.05f, 0.25f}, 0.6f}, {{0.62f, -0.05f}, 0.42f}, {{-0.25f, 0.45f}, 0.4f}, {{0.4f, 0.52f}, 0.38f}};
    for (auto& b : kLeaves) AddDisc(s, b.at, b.r, leaf);
    for (auto& b : kLeaves) AddDisc(s, b.at + Vec2{-b.r * 0.25f, b.r * 0.3f}, b.r * 0.45f, leafLit);
    AddPoly(s, {{-1.0f, -1.0f}, {-0.3f, -1.0f}, {-0.45f, -0.45f}, {-0.85f, -0.4f}}, rock);
    AddPoly(s, {{0.2f, -1.0f}, {1.0f, -1.0f}, {0.95f, -0.5f}, {0.45f, -0.35f}}, rock);
    return s;
}

Sprite Sign() {
    Sprite s;
    AddBox(s, {-0.05f, -0.5f}, {0.05f, 0.2f}, Shade(kWood, 0.7f));
    AddPoly(s, {{-0.45f, 0.05f}, {0.38f, 0.05f}, {0.5f, 0.25f}, {0.38f, 0.45f}, {-0.45f, 0.45f}}, kWood);
    for (float y : {0.32f, 0.18f}) AddLine(s, {-0.33f, y}, {0.28f, y}, 0.035f, Shade(kWood, 0.45f));
    return s;
}

// ---- Icons, in the unit box. -----------------------------------------------------------

Sprite IconJump() {
    Sprite s;
    AddPoly(s, {{-0.38f, 0.02f}, {0, 0.44f}, {0.38f, 0.02f}}, kIcon);
    AddBox(s, {-0.13f, -0.42f}, {0.13f, 0.05f}, kIcon);
    return s;
}

Sprite IconDash() {
    Sprite s;
    // Each chevron is two convex bars meeting at the point.
    for (float x : {-0.3f, 0.06f}) {
        AddPoly(s, {{x, 0.4f}, {x + 0.14f, 0.4f}, {x + 0.38f, 0.0f}, {x + 0.24f, 0.0f}}, kIcon);
        AddPoly(s, {{x + 0.24f, 0.0f}, {x + 0.38f, 0.0f}, {x + 0.14f, -0.4f}, {x, -0.4f}}, kIcon);
    }
    return s;
}

Sprite IconSword() {
    Sprite s;
    AddBlade(s, {-0.3f, -0.3f}, 45, 0.68f, 0.12f, kSteel, Rgb(0.95f, 0.78f, 0.3f), kWood);
    return s;
}

Sprite IconBow() {
    Sprite s;
    Vec2 c{-0.45f, 0};
    for (int i = 0; i < 6; ++i) AddCapsule(s, c + Heading(-50 + 100.f * i / 6) * 0.72f, c + Heading(-50 + 100.f * (i + 1) / 6) * 0.72f, 0.08f, kWood);
    Vec2 top = c + Heading(50) * 0.72f, bottom = c + Heading(-50) * 0.72f;
    AddLine(s, top, bottom, 0.025f, kIcon);
    AddLine(s, {top.x - 0.05f, 0}, {0.36f, 0}, 0.04f, kIcon);
    AddPoly(s, {{0.3f, -0.07f}, {0.46f, 0}, {0.3f, 0.07f}}, kIcon);
    return s;
}

Sprite IconPause() {
    Sprite s;
    AddBox(s, {-0.3f, -0.38f}, {-0.08f, 0.38f}, kIcon);
    AddBox(s, {0.08f, -0.38f}, {0.3f, 0.38f}, kIcon);
    return s;
}

// Moves a sprite's bounds to be centred on its origin: pickups and effects.
Sprite Centred(Sprite s) {
    s.ComputeBounds();
    Vec2 mid = (s.boundsMin + s.boundsMax) * 0.5f;
    TransformShapes(s, [&](Vec2 q) { return q - mid; });
    s.ComputeBounds();
    return s;
}

// Props that stand on the floor are placed like map points, at the centre of the tile
// they stand in, so their base sits half a tile below the origin.
constexpr float kStandingBase = -0.5f;
Sprite Standing(Sprite s) {
    s.ComputeBounds();
    Vec2 shift{-(s.boundsMin.x + s.boundsMax.x) * 0.5f, kStandingBase - s.boundsMin.y};
    TransformShapes(s, [&](Vec2 q) { return q + shift; });
    s.ComputeBounds();
    return s;
}

}  // namespace

std::vector<NamedSprite> BuildProps() {
    std::vector<NamedSprite> out;
    for (auto& c : kCoins) out.push_back({c.name, Coin(c.face)});
    out.push_back({"quiver", Fit(Quiver(), 0.5f)});
    out.push_back({"heart", Centred(Heart(1.0f))});
    out.push_back({"heart_small", Centred(Heart(0.6f))});
    out.push_back({"arrow", Arrow()});
    out.push_back({"fireball", Centred(Fireball())});
    out.push_back({"blood_0", Centred(Blood())});
    out.push_back({"chunks_0", Centred(Chunks())});
    out.push_back({"hit_spark_0", HitSpark()});
    out.push_back({"checkpoint_off", Standing(Checkpoint(false))});
    out.push_back({"checkpoint_on", Standing(Checkpoint(true))});
    out.push_back({"exit_door", Standing(ExitDoor())});
    out.push_back({"secret_cover", Centred(SecretCover())});
    out.push_back({"sign", Standing(Sign())});
    out.push_back({"icon_jump", Fit(IconJump(), 0.92f)});
    out.push_back({"icon_dash", Fit(IconDash(), 0.92f)});
    // Lying diagonally, the sword is fitted smaller so it stays inside a round button.
    out.push_back({"icon_sword", Fit(IconSword(), 0.7f)});
    out.push_back({"icon_bow", Fit(IconBow(), 0.92f)});
    out.push_back({"icon_pause", Fit(IconPause(), 0.92f)});
    out.push_back({"icon_coin", Fit(Coin(Rgb(1.0f, 0.80f, 0.20f)), 0.92f)});
    out.push_back({"icon_quiver", Fit(Quiver(), 0.92f)});
    return out;
}

}  // namespace vb::art
