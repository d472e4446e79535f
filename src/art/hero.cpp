// The hero: one rig posed from tables and dressed by a skin. Angles of limbs are in
// degrees from straight down, positive toward the facing (+x); weapon and trail angles
// are ordinary headings (0 = +x, counter-clockwise).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "art/art.hpp"

namespace vb::art {

namespace {

// ---- Proportions (metres). ---------------------------------------------------------
constexpr float kHipY = -0.07f;
constexpr float kTorso = 0.55f, kShoulderUp = 0.47f;
constexpr float kNeck = 0.18f, kHeadR = 0.175f;
// Helmets are drawn for a head of radius kHeadR; the head is drawn a little larger so
// it reads at phone size.
constexpr float kHeadScale = 1.12f;
constexpr float kThigh = 0.41f, kShin = 0.40f;
constexpr float kUpperArm = 0.27f, kForearm = 0.26f;
constexpr float kFeetY = -0.9f;
constexpr float kBladeLength = 0.55f;

constexpr Color kBody = Rgb(0.045f, 0.05f, 0.08f);
// The far limbs are a touch lighter than the near ones, so crossing legs and arms
// stay readable inside a single silhouette.
constexpr Color kBodyFar = Rgb(0.11f, 0.12f, 0.17f);
constexpr Color kBlade = Rgb(0.72f, 0.84f, 1.0f);
constexpr Color kTrail = Rgb(0.85f, 0.93f, 1.0f, 0.32f);
constexpr Color kWood = Rgb(0.36f, 0.22f, 0.12f);

// ---- Skins. --------------------------------------------------------------------------
enum class Helm { LeatherCap, Hood, GreatHelm, Horned, Winged, Spiked, Flame, Crowned };
enum class Cape { None, Short, Long, Tattered };

struct Skin {
    Color accent;  // chest plate, pauldron, helmet
    Color trim;    // belt, guard, helmet ornaments
    Helm helm;
    Color crest;
    Cape cape;
    Color capeColor;
    Color eye;
    bool fire;
};

constexpr Color kEye = Rgb(0.86f, 0.96f, 1.0f);

const std::array<Skin, kHeroSkins> kSkins = {{
    // Plain leather.
    {Rgb(0.40f, 0.26f, 0.15f), Rgb(0.28f, 0.19f, 0.11f), Helm::LeatherCap, {}, Cape::None, {}, kEye, false},
    // Ranger: green hood and a short cape.
    {Rgb(0.24f, 0.52f, 0.29f), Rgb(0.50f, 0.36f, 0.20f), Helm::Hood, {}, Cape::Short, Rgb(0.12f, 0.28f, 0.16f), kEye, false},
    // Knight: steel great helm with a red plume.
    {Rgb(0.60f, 0.66f, 0.75f), Rgb(0.82f, 0.86f, 0.92f), Helm::GreatHelm, Rgb(0.86f, 0.14f, 0.12f), Cape::None, {}, kEye, false},
    // Crimson: red plate, ivory horns.
    {Rgb(0.74f, 0.12f, 0.13f), Rgb(0.92f, 0.86f, 0.70f), Helm::Horned, {}, Cape::None, {}, kEye, false},
    // Azure: winged helmet, long blue cape.
    {Rgb(0.20f, 0.48f, 0.92f), Rgb(0.86f, 0.92f, 1.0f), Helm::Winged, {}, Cape::Long, Rgb(0.10f, 0.24f, 0.56f), kEye, false},
    // Shadow: violet spikes, torn cape.
    {Rgb(0.56f, 0.30f, 0.86f), Rgb(0.78f, 0.64f, 1.0f), Helm::Spiked, {}, Cape::Tattered, Rgb(0.22f, 0.10f, 0.34f), Rgb(0.95f, 0.80f, 1.0f), false},
    // Ember: a burning crest and a glowing core.
    {Rgb(1.0f, 0.46f, 0.08f), Rgb(1.0f, 0.84f, 0.30f), Helm::Flame, Rgb(1.0f, 0.62f, 0.12f), Cape::None, {}, Rgb(1.0f, 0.86f, 0.40f), true},
    // Gold: crowned helm, royal cape.
    {Rgb(0.96f, 0.77f, 0.22f), Rgb(1.0f, 0.95f, 0.68f), Helm::Crowned, Rgb(1.0f, 0.97f, 0.86f), Cape::Long, Rgb(0.58f, 0.07f, 0.10f), kEye, false},
}};

// ---- Poses. --------------------------------------------------------------------------
struct Limb {
    float upper = 0, lower = 0;
};

enum class Hold { None, Sword, Bow };
enum class TrailKind { None, Arc, Streak };

struct Trail {
    TrailKind kind = TrailKind::None;
    float from = 0, to = 0;  // headings swept, for an arc
    float squash = 1;        // vertical squash of the arc: a horizontal swing seen from the side
};

struct Pose {
    float lean = 0;  // torso, degrees toward the facing
    float head = 0;  // extra head tilt
    Limb legFar, legNear, armFar, armNear;
    bool grounded = true;  // feet are put on y = -0.9
    float lift = 0;        // vertical offset after placing
    float cape = 8;        // cape angle from hanging, positive streams back
    Hold hold = Hold::None;
    float sword = 0;
    Trail trail;
    bool arrowNocked = false;
    float spin = 0;  // the whole body about the origin (somersault)
    bool centred = false;  // the pose's bounds are centred on the origin before spinning
};

// A run stride, one row per frame: the near leg and arm use row i, the far ones row
// i + 3, which is the same stride half a cycle later.
constexpr Limb kStrideLeg[6] = {{42, 14}, {22, -18}, {-4, -34}, {-34, -62}, {-12, -92}, {26, -50}};
constexpr Limb kStrideArm[6] = {{-38, 0}, {-14, 40}, {16, 82}, {42, 104}, {18, 74}, {-12, 28}};
constexpr float kStrideLift[6] = {0.0f, 0.015f, 0.04f, 0.0f, 0.015f, 0.04f};

Pose Idle(int f) {
    Pose p;
    p.lean = 3;
    // Breathing is the knees giving a little: the feet stay put, so the body sinks.
    p.legFar = f ? Limb{-2, -14} : Limb{-6, -6};
    p.legNear = f ? Limb{16, 2} : Limb{12, 6};
    p.armFar = f ? Limb{-8, 8} : Limb{-10, 4};
    p.armNear = f ? Limb{16, 34} : Limb{12, 26};
    p.cape = f ? 6 : 9;
    return p;
}

Pose Walk(int f) {
    Pose p;
    p.lean = 14;
    p.legNear = kStrideLeg[f % 6];
    p.legFar = kStrideLeg[(f + 3) % 6];
    // Arms swing against the leg of their own side.
    p.armNear = kStrideArm[(f + 3) % 6];
    p.armFar = kStrideArm[f % 6];
    p.lift = kStrideLift[f % 6];
    p.cape = 38;
    return p;
}

Pose Jump() {
    Pose p;
    p.grounded = false;
    p.lean = 6;
    p.legNear = {78, -8};
    p.legFar = {36, -44};
    p.armNear = {118, 150};
    p.armFar = {-36, -10};
    p.cape = 4;
    return p;
}

Pose Fall() {
    Pose p;
    p.grounded = false;
    p.lean = -4;
    p.legNear = {22, 6};
    p.legFar = {-18, -34};
    p.armNear = {128, 108};
    p.armFar = {-118, -96};
    p.cape = 105;
    return p;
}

Pose Flip(int f) {
    Pose p;
    p.grounded = false;
    p.centred = true;
    p.lean = 38;
    p.head = 18;
    p.legNear = {112, -6};
    p.legFar = {96, -18};
    p.armNear = {62, 112};
    p.armFar = {44, 96};
    p.cape = 60;
    // A forward somersault turns clockwise when facing +x.
    p.spin = -90.f * f;
    return p;
}

Pose Wall() {
    Pose p;
    p.grounded = false;
    // The wall is ahead: the near hand is flat on it, the near foot braces against it,
    // and the body hangs back from both.
    p.lean = -16;
    p.head = 10;
    p.armNear = {96, 108};
    p.armFar = {-20, 10};
    p.legNear = {62, 18};
    p.legFar = {6, -16};
    p.cape = 24;
    return p;
}

Pose Dash() {
    Pose p;
    p.grounded = false;
    p.lift = -0.22f;
    p.lean = 52;
    p.head = -22;
    p.legNear = {24, -66};
    p.legFar = {-28, -92};
    p.armNear = {-48, -16};
    p.armFar = {-72, -44};
    p.cape = 74;
    return p;
}

Pose Swing(Limb armNear, float sword, float lean, Limb legNear, Limb legFar) {
    Pose p;
    p.hold = Hold::Sword;
    p.armNear = armNear;
    p.armFar = {-24, 12};
    p.sword = sword;
    p.lean = lean;
    p.legNear = legNear;
    p.legFar = legFar;
    p.cape = 12;
    return p;
}

Pose Attack(int kind, int f) {
    Pose p;
    switch (kind) {
        case 1:  // overhead: raised behind the head, brought down in front
            if (f == 0) p = Swing({150, 172}, 160, -6, {14, 4}, {-12, -16});
            if (f == 1) p = Swing({100, 82}, 48, 8, {26, 8}, {-18, -22});
            if (f == 2) p = Swing({52, 44}, -52, 14, {32, 10}, {-22, -26});
            if (f == 1) p.trail = {TrailKind::Arc, 125, 40, 1};
            break;
        case 2:  // horizontal: wound back at the shoulder, swept flat across
            if (f == 0) p = Swing({-28, 64}, 176, 0, {16, 6}, {-16, -20});
            if (f == 1) p = Swing({76, 96}, 6, 10, {22, 8}, {-16, -20});
            if (f == 2) p = Swing({60, 36}, -28, 10, {26, 8}, {-20, -24});
            if (f == 1) p.trail = {TrailKind::Arc, 266, 360, 0.4f};
            break;
        default:  // thrust: pulled in, driven straight ahead
            if (f == 0) p = Swing({-34, 78}, 2, -6, {14, 4}, {-14, -18});
            if (f == 1) p = Swing({66, 80}, 0, 7, {34, 8}, {-20, -26});
            if (f == 2) p = Swing({50, 74}, 8, 8, {26, 8}, {-18, -22});
            if (f == 1) p.trail = {TrailKind::Streak};
            break;
    }
    p.armFar = f == 1 ? Limb{-46, -20} : Limb{-22, 14};
    return p;
}

Pose JumpAttack(int f) {
    Pose p;
    p.grounded = false;
    p.hold = Hold::Sword;
    p.cape = 16;
    if (f == 0) {
        p.lean = -4;
        p.armNear = {166, 158};
        p.sword = 124;
        p.legNear = {64, -18};
        p.legFar = {24, -52};
    } else if (f == 1) {
        p.lean = 16;
        p.armNear = {82, 62};
        p.sword = -34;
        p.legNear = {54, -8};
        p.legFar = {14, -40};
        p.trail = {TrailKind::Arc, 72, -40, 1};
    } else {
        p.lean = 22;
        p.armNear = {34, 22};
        p.sword = -78;
        p.legNear = {28, 10};
        p.legFar = {-10, -22};
    }
    p.armFar = {-60, -30};
    return p;
}

Pose Bow(int f) {
    Pose p;
    p.hold = Hold::Bow;
    p.lean = 2;
    p.legNear = {22, 10};
    p.legFar = {-18, -22};
    p.armNear = {88, 90};
    if (f == 0) {
        // Drawn: the far elbow pulled back level with the shoulder, the hand at the chin.
        p.armFar = {-94, 84};
        p.arrowNocked = true;
    } else {
        // Released: the string hand flies back past the shoulder.
        p.armFar = {-112, -128};
    }
    return p;
}

constexpr HeroAnimation kAnimations[] = {
    {"idle", 2},    {"walk", 6},    {"jump", 1},    {"fall", 1},       {"flip", 4},       {"wall", 1},
    {"dash", 1},    {"attack1", 3}, {"attack2", 3}, {"attack3", 3},    {"jumpattack", 3}, {"bow", 2},
};

Pose PoseOf(const char* anim, int f) {
    auto is = [&](const char* n) { return std::strcmp(anim, n) == 0; };
    if (is("idle")) return Idle(f);
    if (is("walk")) return Walk(f);
    if (is("jump")) return Jump();
    if (is("fall")) return Fall();
    if (is("flip")) return Flip(f);
    if (is("wall")) return Wall();
    if (is("dash")) return Dash();
    if (is("attack1")) return Attack(1, f);
    if (is("attack2")) return Attack(2, f);
    if (is("attack3")) return Attack(3, f);
    if (is("jumpattack")) return JumpAttack(f);
    if (is("bow")) return Bow(f);
    throw std::invalid_argument(std::string("no hero animation ") + anim);
}

// ---- The rig, solved from a pose. ----------------------------------------------------
Vec2 LimbDir(float degrees) { return Heading(degrees - 90); }

struct Rig {
    Vec2 up, fwd;  // torso axes
    Vec2 hip, neck, shoulder, head;
    Vec2 knee[2], ankle[2];  // 0 far, 1 near
    Vec2 elbow[2], hand[2];
    float shin[2];
    float headTurn;  // rotation of the head's own frame
    Vec2 Torso(float across, float along) const { return hip + fwd * across + up * along; }
    Vec2 Head(Vec2 local) const { return head + Rotate(local * kHeadScale, headTurn); }
};

Rig Solve(const Pose& p) {
    Rig r;
    r.up = Heading(90 - p.lean);
    r.fwd = Heading(-p.lean);
    r.hip = {0, kHipY};
    r.neck = r.hip + r.up * kTorso;
    r.shoulder = r.hip + r.up * kShoulderUp;
    r.headTurn = -(p.lean + p.head);
    r.head = r.neck + Heading(90 + r.headTurn) * kNeck;
    const Limb* legs[2] = {&p.legFar, &p.legNear};
    const Limb* arms[2] = {&p.armFar, &p.armNear};
    for (int i = 0; i < 2; ++i) {
        r.knee[i] = r.hip + LimbDir(legs[i]->upper) * kThigh;
        r.ankle[i] = r.knee[i] + LimbDir(legs[i]->lower) * kShin;
        r.shin[i] = legs[i]->lower;
        r.elbow[i] = r.shoulder + LimbDir(arms[i]->upper) * kUpperArm;
        r.hand[i] = r.elbow[i] + LimbDir(arms[i]->lower) * kForearm;
    }
    return r;
}

std::vector<Vec2> Boot(const Rig& r, int i) {
    // The sole is square to the shin, toes toward the facing.
    std::vector<Vec2> pts;
    for (Vec2 q : {Vec2{-0.075f, 0.05f}, Vec2{-0.075f, -0.085f}, Vec2{0.15f, -0.085f}, Vec2{0.13f, -0.02f}, Vec2{0.03f, 0.06f}})
        pts.push_back(r.ankle[i] + Rotate(q, r.shin[i]));
    return pts;
}

// Points of a circle between two headings; with the chord they close a convex cap.
std::vector<Vec2> CapPoints(const Rig& r, float radius, float a0, float a1, int steps = 8) {
    std::vector<Vec2> pts;
    for (int i = 0; i <= steps; ++i) pts.push_back(r.Head(Heading(a0 + (a1 - a0) * i / steps) * radius));
    return pts;
}

void DrawCape(Sprite& s, const Rig& r, const Skin& sk, const Pose& p) {
    if (sk.cape == Cape::None) return;
    float len = sk.cape == Cape::Short ? 0.52f : sk.cape == Cape::Long ? 0.86f : 0.74f;
    // A cape blown out sideways is seen edge-on and reads shorter than one hanging.
    len *= 1 - 0.35f * std::fabs(std::sin(p.cape * kPi / 180));
    // Pinned at the back of the neck and widening along its own direction, so it stays
    // a trapezoid whichever way the air pushes it.
    Vec2 pin = r.Torso(-0.08f, kShoulderUp + 0.05f);
    Vec2 dir = LimbDir(-p.cape), side = Rotate(dir, 90);
    Vec2 a = pin - side * 0.09f, b = pin + side * 0.09f;
    Vec2 bb = b + dir * len + side * 0.06f, ab = a + dir * len - side * 0.07f;
    AddPoly(s, {a, b, bb, ab}, sk.capeColor);
    if (sk.cape == Cape::Tattered) {
        constexpr int kTeeth = 3;
        for (int i = 0; i < kTeeth; ++i) {
            Vec2 u = ab + (bb - ab) * (float(i) / kTeeth), v = ab + (bb - ab) * (float(i + 1) / kTeeth);
            AddPoly(s, {u, v, (u + v) * 0.5f + dir * 0.16f}, sk.capeColor);
        }
    }
}

void DrawLeg(Sprite& s, const Rig& r, int i, Color c) {
    AddCapsule(s, r.hip, r.knee[i], 0.2f, c);
    AddCapsule(s, r.knee[i], r.ankle[i], 0.16f, c);
    AddPoly(s, Boot(r, i), c);
}

void DrawArm(Sprite& s, const Rig& r, int i, Color c) {
    AddCapsule(s, r.shoulder, r.elbow[i], 0.14f, c);
    AddCapsule(s, r.elbow[i], r.hand[i], 0.12f, c);
    AddDisc(s, r.hand[i], 0.075f, c);
}

void DrawTorso(Sprite& s, const Rig& r, const Skin& sk) {
    auto T = [&](float x, float y) { return r.Torso(x, y); };
    AddPoly(s, {T(-0.17f, -0.06f), T(0.17f, -0.06f), T(0.23f, 0.42f), T(0.15f, 0.57f), T(-0.15f, 0.57f), T(-0.22f, 0.42f)}, kBody);
    AddCapsule(s, r.neck - r.up * 0.04f, r.head, 0.14f, kBody);
    AddPoly(s, {T(0.0f, 0.2f), T(0.18f, 0.22f), T(0.215f, 0.42f), T(0.14f, 0.53f), T(0.0f, 0.53f)}, sk.accent);
    AddPoly(s, {T(-0.18f, 0.01f), T(0.18f, 0.01f), T(0.187f, 0.09f), T(-0.187f, 0.09f)}, sk.trim);
    if (sk.fire) {
        Vec2 core = T(0.09f, 0.36f);
        AddDisc(s, core, 0.12f, sk.accent.WithAlpha(0.35f));
        AddDisc(s, core, 0.055f, Rgb(1.0f, 0.92f, 0.5f));
    }
}

void DrawHead(Sprite& s, const Rig& r, const Skin& sk) {
    auto H = [&](float x, float y) { return r.Head({x, y}); };
    if (sk.fire) {
        AddDisc(s, r.head, 0.36f, sk.crest.WithAlpha(0.14f));
        AddDisc(s, r.head, 0.27f, sk.crest.WithAlpha(0.2f));
    }
    AddDisc(s, r.head, kHeadR * kHeadScale, kBody);
    bool slit = false;
    switch (sk.helm) {
        case Helm::LeatherCap:
            AddPoly(s, CapPoints(r, 0.195f, 8, 196), sk.accent);
            break;
        case Helm::Hood:
            AddPoly(s, CapPoints(r, 0.205f, -14, 236), sk.accent);
            AddPoly(s, {H(-0.1f, 0.15f), H(-0.2f, -0.03f), H(-0.37f, -0.16f)}, sk.accent);
            break;
        case Helm::GreatHelm:
            slit = true;
            AddPoly(s, {H(-0.19f, -0.19f), H(0.18f, -0.19f), H(0.2f, 0.12f), H(0.12f, 0.21f), H(-0.12f, 0.21f), H(-0.19f, 0.12f)}, sk.accent);
            AddPoly(s, {H(0.03f, 0.0f), H(0.205f, 0.0f), H(0.205f, 0.055f), H(0.03f, 0.055f)}, Rgb(0.02f, 0.02f, 0.03f));
            AddCapsule(s, H(0.0f, 0.21f), H(-0.1f, 0.31f), 0.08f, sk.crest);
            AddCapsule(s, H(-0.1f, 0.31f), H(-0.27f, 0.27f), 0.07f, sk.crest);
            AddCapsule(s, H(-0.27f, 0.27f), H(-0.36f, 0.16f), 0.05f, sk.crest);
            break;
        case Helm::Horned:
            AddPoly(s, CapPoints(r, 0.2f, -4, 200), sk.accent);
            AddPoly(s, {H(0.13f, -0.07f), H(0.2f, -0.07f), H(0.2f, 0.1f), H(0.13f, 0.12f)}, sk.accent);
            for (float side : {1.f, -1.f}) {
                AddPoly(s, {H(side * 0.02f, 0.16f), H(side * 0.15f, 0.11f), H(side * 0.22f, 0.29f)}, sk.trim);
                AddPoly(s, {H(side * 0.16f, 0.24f), H(side * 0.225f, 0.29f), H(side * 0.14f, 0.42f)}, sk.trim);
            }
            break;
        case Helm::Winged:
            AddPoly(s, CapPoints(r, 0.2f, -4, 200), sk.accent);
            for (Vec2 tip : {Vec2{-0.3f, 0.4f}, Vec2{-0.37f, 0.28f}, Vec2{-0.35f, 0.15f}})
                AddPoly(s, {H(-0.02f, 0.09f), H(-0.07f, 0.17f), H(tip.x, tip.y)}, sk.trim);
            break;
        case Helm::Spiked:
            AddPoly(s, CapPoints(r, 0.2f, -4, 200), sk.accent);
            for (float a : {58.f, 96.f, 134.f})
                AddPoly(s, {r.Head(Heading(a - 11) * 0.19f), r.Head(Heading(a + 11) * 0.19f), r.Head(Heading(a) * 0.36f)}, sk.trim);
            break;
        case Helm::Flame:
            AddPoly(s, CapPoints(r, 0.2f, -4, 200), Rgb(0.22f, 0.12f, 0.09f));
            AddFlame(s, H(-0.04f, 0.13f), 0.15f, 0.33f, -0.14f, sk.crest);
            AddFlame(s, H(-0.03f, 0.15f), 0.08f, 0.2f, -0.08f, sk.trim);
            AddPoly(s, {H(0.02f, 0.14f), H(0.19f, 0.05f), H(0.2f, 0.09f), H(0.04f, 0.19f)}, sk.accent);
            break;
        case Helm::Crowned:
            AddPoly(s, CapPoints(r, 0.2f, -4, 200), sk.accent);
            AddPoly(s, {H(-0.16f, 0.1f), H(0.16f, 0.1f), H(0.15f, 0.17f), H(-0.15f, 0.17f)}, sk.trim);
            for (float x : {-0.11f, 0.0f, 0.11f}) AddPoly(s, {H(x - 0.045f, 0.16f), H(x + 0.045f, 0.16f), H(x, 0.3f)}, sk.accent);
            AddCapsule(s, H(-0.02f, 0.24f), H(-0.2f, 0.3f), 0.06f, sk.crest);
            break;
    }
    if (slit) {
        AddPoly(s, {H(0.08f, 0.012f), H(0.19f, 0.012f), H(0.19f, 0.043f), H(0.08f, 0.043f)}, sk.eye);
    } else {
        AddDisc(s, H(0.105f, 0.025f), 0.06f, sk.eye.WithAlpha(0.3f));
        AddDisc(s, H(0.105f, 0.025f), 0.034f, sk.eye);
    }
}

void DrawTrail(Sprite& s, const Rig& r, const Pose& p, Vec2 tip) {
    if (p.trail.kind == TrailKind::Arc) {
        Vec2 c = r.shoulder;
        float reach = (tip - c).Length();
        // Brightest right behind the blade, fading toward where the swing began.
        constexpr int kBands = 5;
        for (int i = 0; i < kBands; ++i) {
            float a0 = p.trail.from + (p.trail.to - p.trail.from) * i / kBands;
            float a1 = p.trail.from + (p.trail.to - p.trail.from) * (i + 1) / kBands;
            Sprite band;
            AddArc(band, {0, 0}, reach * 0.55f, reach * 0.98f, a0, a1, kTrail.WithAlpha(kTrail.a * (0.25f + 0.75f * (i + 1) / kBands)));
            TransformShapes(band, [&](Vec2 q) { return c + Vec2{q.x, q.y * p.trail.squash}; });
            for (auto& sh : band.shapes) s.shapes.push_back(sh);
        }
    } else if (p.trail.kind == TrailKind::Streak) {
        // Speed lines behind a straight thrust.
        for (float dy : {-0.09f, 0.0f, 0.09f}) {
            float y = tip.y + dy;
            float len = dy == 0 ? 0.75f : 0.5f;
            AddPoly(s, {{tip.x - 0.12f - len, y - 0.018f}, {tip.x - 0.12f, y - 0.03f}, {tip.x - 0.12f, y + 0.03f}, {tip.x - 0.12f - len, y + 0.018f}},
                    kTrail);
        }
    }
}

void DrawBow(Sprite& s, const Rig& r, const Pose& p) {
    Vec2 grip = r.hand[1];
    constexpr float kRadius = 0.44f, kSpan = 54;
    Vec2 c = grip - Vec2{kRadius, 0};
    Vec2 prev = c + Heading(-kSpan) * kRadius;
    constexpr int kSteps = 6;
    for (int i = 1; i <= kSteps; ++i) {
        Vec2 q = c + Heading(-kSpan + 2 * kSpan * i / kSteps) * kRadius;
        AddCapsule(s, prev, q, 0.05f, kWood);
        prev = q;
    }
    Vec2 top = c + Heading(kSpan) * kRadius, bottom = c + Heading(-kSpan) * kRadius;
    Color string = Rgb(0.85f, 0.85f, 0.8f);
    if (p.arrowNocked) {
        Vec2 nock = r.hand[0];
        AddLine(s, top, nock, 0.015f, string);
        AddLine(s, bottom, nock, 0.015f, string);
        Vec2 head = {grip.x + 0.12f, nock.y};
        AddLine(s, nock, head, 0.025f, Rgb(0.6f, 0.45f, 0.3f));
        AddPoly(s, {head + Vec2{0, -0.035f}, head + Vec2{0.09f, 0}, head + Vec2{0, 0.035f}}, kBlade);
    } else {
        AddLine(s, top, bottom, 0.015f, string);
    }
}

}  // namespace

std::span<const HeroAnimation> HeroAnimations() { return kAnimations; }

std::string HeroSpriteName(int skin, const char* animation, int frame) {
    return "hero" + std::to_string(skin) + "_" + animation + "_" + std::to_string(frame);
}

Sprite BuildHero(int skin, const char* animation, int frame) {
    if (skin < 1 || skin > kHeroSkins) throw std::invalid_argument("no hero skin " + std::to_string(skin));
    const Skin& sk = kSkins[skin - 1];
    Pose p = PoseOf(animation, frame);
    Rig r = Solve(p);

    Sprite s;
    DrawCape(s, r, sk, p);
    DrawArm(s, r, 0, kBodyFar);
    DrawLeg(s, r, 0, kBodyFar);
    DrawTorso(s, r, sk);
    DrawLeg(s, r, 1, kBody);
    AddDisc(s, r.knee[1], 0.065f, sk.accent);
    DrawHead(s, r, sk);
    if (p.hold == Hold::Sword) {
        Vec2 tip = r.hand[1] + Heading(p.sword) * (0.06f + kBladeLength);
        DrawTrail(s, r, p, tip);
        AddBlade(s, r.hand[1], p.sword, kBladeLength, 0.075f, kBlade, sk.trim, kWood);
    }
    DrawArm(s, r, 1, kBody);
    AddCapsule(s, r.elbow[1] + (r.hand[1] - r.elbow[1]) * 0.35f, r.hand[1] + (r.elbow[1] - r.hand[1]) * 0.3f, 0.13f, sk.accent);
    AddDisc(s, r.shoulder + r.fwd * 0.03f, 0.12f, sk.accent);
    if (p.hold == Hold::Bow) DrawBow(s, r, p);

    // Place the figure: standing poses on their lowest boot, flips about their middle.
    float dy = p.lift;
    Vec2 shift{0, 0};
    if (p.grounded) {
        s.ComputeBounds();
        dy += kFeetY - s.boundsMin.y;
    }
    if (p.centred) {
        s.ComputeBounds();
        shift = -(s.boundsMin + s.boundsMax) * 0.5f;
    }
    TransformShapes(s, [&](Vec2 q) { return Rotate(q + shift + Vec2{0, dy}, p.spin); });
    s.ComputeBounds();
    return s;
}

}  // namespace vb::art
