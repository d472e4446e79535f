/*
 * Draws every frame of the three bosses, their summons, spells, shield and arena props out of
 * plain shapes, and stores them under text names in the shared sprite library. RegisterBossArt
 * walks the pose tables; for each pose and frame an act's function turns the name and frame number
 * into a small pose record, and a figure painter draws that record. Shapes are appended back to
 * front, so the order of the calls inside a painter decides what covers what. Bounds are computed
 * once a sprite has all its shapes, just before it is handed over. Figures face +x, with their
 * soles near y = -1.32.
 */
#include "bosses/boss_art.hpp"

#include <cmath>
#include <string_view>

#include "art/art.hpp"
#include "platform/render.hpp"

namespace vb {

using namespace art;

namespace {

// Three near-black steps of one hue. Overlapping parts take different steps, such as a torso in
// kInk and its chest in kInk3, so that they stay apart inside a dark silhouette.
constexpr Color kInk = Rgb(0.05f, 0.04f, 0.06f);
constexpr Color kInk2 = Rgb(0.11f, 0.09f, 0.12f);
constexpr Color kInk3 = Rgb(0.17f, 0.14f, 0.18f);

// Each entry is a pose name and its number of frames. The act functions compare the names as text,
// so a name they don't know is drawn in the default pose instead of failing. The counts follow the
// branches: "jump" has 3 because Act1 draws frame 0, frame 1 and the rest differently.
const BossPose kAct1[] = {{"waiting", 2}, {"intro", 2}, {"stageOne", 1}, {"idle", 2}, {"jump", 3}, {"stageTwo", 2},
                          {"daze", 2},    {"hover", 2}, {"bounce", 2},   {"dive", 2}, {"slam", 1}};
// "attack" needs its 4 frames for the four axe angles in Act2Body, and "charge" its 3 because the
// stride there advances by a third of a cycle per frame.
const BossPose kAct2[] = {{"waiting", 2}, {"intro", 2}, {"stageOne", 1}, {"idle", 2},    {"jump", 2},
                          {"charge", 3},  {"attack", 4}, {"daze", 2},    {"stageTwo", 2}};
// "walk" has 4 frames to fill one sway cycle of four quarters, and the two summoning poses have 3,
// after which their ring of runes is back where it began.
const BossPose kAct3[] = {{"waiting", 2}, {"stageOne", 1}, {"idle", 2},     {"cast", 3}, {"summon", 3},
                          {"walk", 4},    {"stageTwo", 2}, {"idleStageTwo", 2}, {"hurt", 1}, {"summonStageTwo", 3}};

// The phase counts whole turns, not radians: 0.25 gives 1, 0.75 gives -1, and a whole number comes
// back to 0.
float Wave(float phase) { return std::sin(phase * 2 * kPi); }

// A soft glow behind a boss, in its colour: it keeps the dark silhouette apart from a
// dark arena and says at a glance that this one is not like the others.
void Aura(Sprite& s, Vec2 centre, float radius, Color c) {
    // Two faint discs overlap, so the middle 72% of the radius gets both layers and looks denser
    // than the rim, which gives a soft edge without a gradient.
    AddPoly(s, RegularPolygon(centre, radius, 24, 0), c.WithAlpha(0.10f));
    AddPoly(s, RegularPolygon(centre, radius * 0.72f, 20, 0), c.WithAlpha(0.10f));
}

// Grows a figure about the point under its feet, which stays where it was.
void GrowAbout(Sprite& s, float feetY, float k) {
    // Widths scale about x = 0 and heights about feetY. With feetY = -1.32 and k = 1.3, a point at
    // y = 0.95 goes to 2.27 * 1.3 - 1.32 = 1.631, while one at -1.32 stays put. All shapes already
    // in the sprite are scaled, so nothing that must keep its size may be in it yet.
    TransformShapes(s, [feetY, k](Vec2 q) { return Vec2{q.x * k, (q.y - feetY) * k + feetY}; }, k);
}

// Splits the line from left to right into n equal bases and hangs a triangle from each, its tip
// straight down whatever the slope of the line. From (0, 0) to (0.4, 0) with n = 4 and h = 0.12,
// the first tooth has its base from 0 to 0.1 and its tip at (0.05, -0.12).
void Teeth(Sprite& s, Vec2 left, Vec2 right, int n, float h, Color c) {
    Vec2 d = (right - left) * (1.f / static_cast<float>(n));
    for (int i = 0; i < n; ++i) {
        Vec2 a = left + d * static_cast<float>(i), b = a + d;
        AddPoly(s, {a, b, (a + b) * 0.5f + Vec2{0, -h}}, c);
    }
}

// ---- Act 1: the winged brute. -----------------------------------------------------------

struct BrutePose {
    float crouch = 0;       // 0 standing .. 1 deep crouch (the leap's tell)
    float lift = 0;         // arms raised
    // sleep closes the eyes to a dim line, roar opens the mouth and adds a ring, daze adds
    // circling stars, and air tucks the legs up. They are independent, and Brute tests them one by
    // one.
    bool roar = false, sleep = false, daze = false, air = false;
    float wings = 0;        // 0 folded .. 1 spread
    float flap = 0;         // wing beat phase
    // Overrides the rest of the pose: Brute draws the ball and returns, so besides this flag just
    // blaze and frame have an effect.
    bool curl = false;      // the bouncing attack: a spiked ball
    float dive = 0;         // forward tilt of the dive, degrees
    bool blaze = false;     // eyes blazing (a dive or leap about to come)
    // Turns the ball and the dazed stars, and widens the ring of the roar.
    int frame = 0;
};

// Called after the legs and before the torso, so that the torso hides the wing roots. Wing bones
// scale with p.wings, so a value between 0 and 1 gives a smaller wing, not just a narrower one.
void BruteWings(Sprite& s, const BrutePose& p, Vec2 shoulder) {
    Color mem = Rgb(0.09f, 0.07f, 0.1f), bone = kInk;
    if (p.wings <= 0) {
        // Folded: a cloak of leather down the back.
        AddPoly(s, {shoulder + Vec2{-0.2f, 0.2f}, shoulder + Vec2{-1.1f, -0.2f}, shoulder + Vec2{-1.2f, -1.2f},
                    shoulder + Vec2{-0.5f, -1.5f}, shoulder + Vec2{0.0f, -0.6f}},
                mem);
        AddCapsule(s, shoulder + Vec2{-0.2f, 0.2f}, shoulder + Vec2{-1.05f, -0.15f}, 0.12f, bone);
        return;
    }
    // The swing is at most 18 degrees and shrinks with the spread: at wings = 0.7 it is 12.6
    // degrees up or down.
    float beat = Wave(p.flap) * 18 * p.wings;
    for (int side = 0; side < 2; ++side) {
        // One wing raised behind, the other beyond the head: spread, as seen from the side.
        float base = side == 0 ? 140.f + beat : 62.f + beat * 0.8f;
        // Mirrors the fan of wing fingers. With no beat the back wing (base 140) has fingers at
        // 170, 210 and 250 degrees, and the front one (base 62) at 32, -8 and -48, so both open
        // outwards and down.
        float turn = side == 0 ? -1.f : 1.f;
        Vec2 root = shoulder + Vec2{side == 0 ? -0.15f : 0.15f, 0.1f};
        Vec2 elbow = root + Heading(base) * 1.45f * p.wings;
        Vec2 tip = elbow + Heading(base - 30 * turn) * 1.3f * p.wings;
        Vec2 tip2 = elbow + Heading(base - 70 * turn) * 1.2f * p.wings;
        Vec2 tip3 = elbow + Heading(base - 110 * turn) * 1.0f * p.wings;
        Color m = side == 0 ? mem : Shade(mem, 1.35f);
        // The membrane is a fan of triangles that share the root, which leaves no gaps between the
        // fingers at any angle. The fourth triangle ties the last finger to the flank, and the
        // bones come afterwards so that they lie on top of the skin.
        AddPoly(s, {root, elbow, tip}, m);
        AddPoly(s, {root, tip, tip2}, m);
        AddPoly(s, {root, tip2, tip3}, m);
        AddPoly(s, {root, tip3, root + Vec2{0.1f * turn, -0.8f}}, m);
        AddCapsule(s, root, elbow, 0.12f, bone);
        AddCapsule(s, elbow, tip, 0.06f, bone);
        AddCapsule(s, elbow, tip2, 0.05f, bone);
        AddCapsule(s, elbow, tip3, 0.05f, bone);
        AddPoly(s, {elbow + Vec2{-0.06f, 0}, elbow + Heading(base + 30) * 0.35f, elbow + Vec2{0.06f, 0}}, bone);
    }
}

// Paints legs, wings, torso, head and then the near arm, so each later part covers the joint of
// the one before. A crouch lowers the hips by 0.35, the torso top by 0.4 and the head by 0.45,
// while the feet stay on the floor: the body folds down instead of sinking into the ground.
void Brute(Sprite& s, const BrutePose& p) {
    // The cracks in the chest are shaded from this colour too, so blaze changes them along with
    // the eyes.
    Color eye = p.blaze ? Rgb(1, 0.25f, 0.1f) : Rgb(1, 0.62f, 0.12f);
    if (p.curl) {
        // Rolled into a ball of hide and spikes, eyes peering out of it.
        float spin = p.frame * 22.5f;
        // Centred on the origin, unlike the standing figure, so that turning the ball from frame
        // to frame does not make it wobble.
        AddPoly(s, RegularPolygon({0, 0}, 1.2f, 14, spin), kInk);
        for (int i = 0; i < 9; ++i) {
            float a = spin + i * 40.f;
            Vec2 b = Heading(a) * 1.1f;
            // The base of a spike lies at radius 1.1, just inside the ball of radius 1.2, so no
            // gap shows between them; the tip reaches 1.75. Nine spikes stand 40 degrees apart,
            // and a frame turns them by 22.5, which puts them near the middle of the former gaps.
            AddPoly(s, {b + Heading(a + 90) * 0.22f, Heading(a) * 1.75f, b + Heading(a - 90) * 0.22f}, kInk2);
        }
        AddArc(s, {0, 0}, 0.55f, 0.85f, spin + 10, spin + 150, kInk3);
        AddDisc(s, Heading(spin + 20) * 0.45f, 0.16f, eye);
        AddDisc(s, Heading(spin - 25) * 0.45f, 0.14f, eye);
        return;
    }
    float c = p.crouch;
    float hipY = -0.4f - 0.35f * c;
    // Legs: short and thick, bent in a crouch; tucked up in the air.
    Vec2 hipL{-0.45f, hipY}, hipR{0.35f, hipY};
    // Lifts knees and feet but not the hips: the knees go from -0.85 to -0.35, about level with
    // hips at -0.4, so the legs look folded under the body.
    float tuck = p.air ? 0.5f : 0;
    AddCapsule(s, hipL, {-0.75f, -0.85f + tuck}, 0.5f, kInk);
    AddCapsule(s, {-0.75f, -0.85f + tuck}, {-0.55f, -1.2f + tuck}, 0.42f, kInk);
    AddCapsule(s, hipR, {0.7f, -0.85f + tuck}, 0.5f, kInk);
    AddCapsule(s, {0.7f, -0.85f + tuck}, {0.6f, -1.2f + tuck}, 0.42f, kInk);
    AddBox(s, {-0.95f, -1.32f + tuck}, {-0.3f, -1.12f + tuck}, kInk2);
    AddBox(s, {0.35f, -1.32f + tuck}, {1.0f, -1.12f + tuck}, kInk2);
    // Claws on the feet.
    for (int i = 0; i < 3; ++i) AddPoly(s, {{0.75f + i * 0.1f, -1.3f + tuck}, {0.95f + i * 0.12f, -1.35f + tuck}, {0.8f + i * 0.1f, -1.14f + tuck}}, Rgb(0.8f, 0.75f, 0.6f));
    Vec2 shoulder{-0.1f, 0.65f - 0.4f * c};
    // Must stay between the legs and the torso; any later and the wings would cover the chest.
    BruteWings(s, p, shoulder);
    // Torso: a hunched mass leaning forward.
    AddPoly(s, {{-0.85f, hipY - 0.1f}, {0.75f, hipY - 0.1f}, {1.0f, 0.35f - 0.4f * c}, {0.4f, 0.95f - 0.4f * c},
                {-0.55f, 0.95f - 0.4f * c}, {-1.05f, 0.3f - 0.4f * c}},
            kInk);
    AddPoly(s, {{-0.2f, -0.2f - 0.4f * c}, {0.55f, -0.2f - 0.4f * c}, {0.7f, 0.35f - 0.4f * c}, {0.05f, 0.5f - 0.4f * c}}, kInk2);
    // Glowing cracks across the chest.
    AddLine(s, {0.05f, 0.05f - 0.4f * c}, {0.45f, 0.3f - 0.4f * c}, 0.04f, Shade(eye, 0.75f));
    AddLine(s, {0.2f, -0.1f - 0.4f * c}, {0.55f, 0.0f - 0.4f * c}, 0.03f, Shade(eye, 0.6f));
    // Head: low and forward, horns swept back.
    Vec2 head{0.85f, 0.72f - 0.45f * c};
    AddPoly(s, RegularPolygon(head, 0.42f, 8, 0), kInk);
    AddPoly(s, {head + Vec2{0.15f, -0.1f}, head + Vec2{0.62f, -0.05f}, head + Vec2{0.5f, -0.35f}, head + Vec2{0.1f, -0.38f}}, kInk);
    AddPoly(s, {head + Vec2{-0.1f, 0.25f}, head + Vec2{-0.7f, 0.75f}, head + Vec2{-0.05f, 0.42f}}, kInk2);
    AddPoly(s, {head + Vec2{0.15f, 0.3f}, head + Vec2{-0.25f, 0.95f}, head + Vec2{0.3f, 0.42f}}, kInk2);
    if (p.sleep) {
        AddLine(s, head + Vec2{0.18f, 0.06f}, head + Vec2{0.36f, 0.04f}, 0.04f, Shade(eye, 0.5f));
    } else {
        // Blazing or roaring eyes are larger. The second eye and the white glint take their sizes
        // from r, so the three grow together.
        float r = p.blaze || p.roar ? 0.11f : 0.085f;
        AddDisc(s, head + Vec2{0.28f, 0.06f}, r, eye);
        AddDisc(s, head + Vec2{0.47f, 0.02f}, r * 0.85f, eye);
        AddDisc(s, head + Vec2{0.3f, 0.06f}, r * 0.4f, Rgb(1, 1, 0.85f));
    }
    if (p.roar) {
        // The open mouth goes down before its teeth, which would otherwise vanish behind it.
        AddPoly(s, {head + Vec2{0.2f, -0.3f}, head + Vec2{0.7f, -0.25f}, head + Vec2{0.6f, -0.75f}, head + Vec2{0.22f, -0.65f}},
                Rgb(0.45f, 0.05f, 0.05f));
        Teeth(s, head + Vec2{0.22f, -0.3f}, head + Vec2{0.68f, -0.26f}, 4, 0.12f, Rgb(0.95f, 0.92f, 0.8f));
        // The roar's ring.
        AddArc(s, head + Vec2{0.5f, -0.3f}, 0.9f + 0.25f * p.frame, 1.0f + 0.25f * p.frame, -50, 50, Rgb(1, 0.7f, 0.3f, 0.45f));
    } else {
        Teeth(s, head + Vec2{0.2f, -0.36f}, head + Vec2{0.58f, -0.33f}, 3, 0.08f, Rgb(0.85f, 0.82f, 0.7f));
    }
    // Arms: huge, knuckles on the ground when resting, raised in a roar or a leap.
    float up = p.lift;
    Vec2 sh{0.55f, 0.45f - 0.4f * c};
    // Lift raises the elbow by up to 0.9 and the fist by a further 1.2. In a full crouch with no
    // lift the fist's centre is at y = -1.0, and its radius of 0.32 brings the knuckles to -1.32,
    // the line of the soles. Standing with full lift, it is at 1.5, above the head.
    Vec2 elbow = sh + Vec2{0.45f, -0.5f + 0.9f * up};
    Vec2 fist = elbow + Vec2{0.3f, -0.55f + 1.2f * up};
    AddCapsule(s, sh, elbow, 0.46f, kInk);
    AddCapsule(s, elbow, fist, 0.38f, kInk);
    AddPoly(s, RegularPolygon(fist, 0.32f, 7, 10), kInk2);
    for (int i = 0; i < 3; ++i)
        AddPoly(s, {fist + Vec2{0.18f, 0.12f - i * 0.13f}, fist + Vec2{0.45f, 0.1f - i * 0.15f}, fist + Vec2{0.2f, 0.0f - i * 0.13f}},
                Rgb(0.85f, 0.8f, 0.65f));
    // The stars run on an ellipse 0.55 wide and 0.18 high, which reads as a ring seen almost from
    // the side. They are 120 degrees apart and move 40 a frame, a third of the gap.
    if (p.daze) {
        for (int i = 0; i < 3; ++i) {
            float a = p.frame * 40.f + i * 120.f;
            AddStar(s, head + Vec2{0, 0.7f} + Vec2{std::cos(a * kPi / 180) * 0.55f, std::sin(a * kPi / 180) * 0.18f}, 0.14f,
                    0.06f, 5, Rgb(1, 0.9f, 0.35f));
        }
    }
}

// Translates a pose name and frame into a BrutePose; what a branch does not set keeps the default
// of the struct. The figure is drawn straight into s at its own size, whereas the other two acts
// grow theirs.
void Act1(Sprite& s, std::string_view pose, int f) {
    if (pose != "bounce") Aura(s, {0.1f, 0.1f}, 2.1f, Rgb(1, 0.4f, 0.1f));
    else Aura(s, {0, 0}, 1.9f, Rgb(1, 0.4f, 0.1f));
    BrutePose p;
    p.frame = f;
    if (pose == "waiting") {
        p.sleep = true;
        // Slow breathing: the crouch alternates between 0.35 and 0.40.
        p.crouch = 0.35f + 0.05f * f;
    } else if (pose == "intro" || pose == "stageTwo") {
        p.roar = true;
        p.lift = 0.6f + 0.2f * f;
        if (pose == "stageTwo") {
            // The wings open over the two frames, from 0.6 of their size to full.
            p.wings = 0.6f + 0.4f * f;
            p.blaze = true;
        }
    } else if (pose == "idle" || pose == "stageOne") {
        p.crouch = 0.1f * f;
    } else if (pose == "jump") {
        if (f == 0) {  // the tell: a deep crouch, eyes blazing
            p.crouch = 1;
            p.blaze = true;
        } else if (f == 1) {
            p.air = true;
            p.lift = 1;
        } else {
            // Landing: a half-deep crouch with air off again, so the feet are back on the floor.
            p.crouch = 0.6f;
            p.lift = 0.2f;
        }
    } else if (pose == "daze") {
        p.daze = true;
        p.crouch = 0.5f;
    } else if (pose == "hover") {
        p.wings = 1;
        p.flap = f * 0.5f;
        p.air = true;
    } else if (pose == "bounce") {
        p.curl = true;
    } else if (pose == "dive") {
        p.wings = 0.7f;
        // Phases 0.25 and 0.75 are the top and the bottom of the beat, so the two frames show the
        // widest difference in the wings.
        p.flap = 0.25f + f * 0.5f;
        p.air = true;
        p.lift = 1;
        p.blaze = true;
    } else if (pose == "slam") {
        p.crouch = 1;
        p.lift = 0;
        p.wings = 0.3f;
    }
    Brute(s, p);
    // The tilt is applied to finished shapes, so it has to follow Brute. It turns everything in s
    // about the origin, the glow included.
    if (pose == "dive") TransformShapes(s, [](Vec2 q) { return Rotate(q, -25); });
    // Debris thrown up by the blow: five shards 0.7 apart, from x = -1.4 to 1.4, with their bases
    // at foot level. Each tip is pushed sideways by a different amount so that the row looks
    // irregular. Added last, it lies in front of the figure.
    if (pose == "slam") {
        for (int i = 0; i < 5; ++i) {
            float x = -1.4f + i * 0.7f;
            AddPoly(s, {{x, -1.3f}, {x + 0.3f, -1.3f}, {x + 0.15f + 0.2f * Wave(i * 0.31f), -0.75f}}, Rgb(0.55f, 0.45f, 0.35f, 0.8f));
        }
    }
}

// Declared ahead because Act2 and Act3 call these before their definitions.
void Act2Body(Sprite& s, std::string_view pose, int f);
void Act3Body(Sprite& s, std::string_view pose, int f);

// ---- Act 2: the horned warlord with the great axe. ---------------------------------------------

struct WarlordPose {
    float axe = 60;          // axe angle, degrees
    float lean = 0;          // forward lean
    // In whole turns, as Wave takes it; it moves the legs and the hem of the cloak.
    float step = 0;          // walk phase
    bool glow = false;       // the axe glowing: a blow is coming
    // rage changes just the accent colour, which the eyes, the chest line and the ring of the roar
    // share.
    bool daze = false, roar = false, air = false, rage = false;
    int frame = 0;
};

// Lean shifts each part more the higher it sits, so the figure bends from the hips. With lean =
// 0.6 the hips don't move, the shoulders go forward by 0.24 and the head by 0.33.
void Warlord(Sprite& s, const WarlordPose& p) {
    Color accent = p.rage ? Rgb(1, 0.2f, 0.1f) : Rgb(1, 0.45f, 0.15f);
    float l = p.lean;
    // The legs move in opposite directions, parting and closing like scissors. sw is at most 0.35
    // and the feet take 0.3 of it, so a foot shifts by about 0.1 at most.
    float sw = Wave(p.step) * 0.35f;
    float tuck = p.air ? 0.35f : 0;
    // Legs in plated greaves.
    AddCapsule(s, {-0.3f, -0.35f}, {-0.35f - 0.3f * sw, -1.1f + tuck}, 0.36f, kInk);
    AddCapsule(s, {0.3f, -0.35f}, {0.35f + 0.3f * sw, -1.1f + tuck}, 0.36f, kInk);
    AddBox(s, {-0.6f - 0.3f * sw, -1.35f + tuck}, {-0.1f - 0.3f * sw, -1.1f + tuck}, kInk2);
    AddBox(s, {0.1f + 0.3f * sw, -1.35f + tuck}, {0.65f + 0.3f * sw, -1.1f + tuck}, kInk2);
    // A tattered war cloak behind.
    AddPoly(s, {{-0.55f + l * 0.2f, 0.85f}, {-1.3f - 0.2f * Wave(p.step + 0.3f), -0.9f}, {-0.2f, -0.7f}, {0.0f, 0.7f}}, kInk2);
    // Torso in a breastplate.
    AddPoly(s, {{-0.55f, -0.45f}, {0.55f, -0.45f}, {0.75f + l * 0.4f, 0.8f}, {-0.65f + l * 0.4f, 0.8f}}, kInk);
    AddPoly(s, {{-0.35f + l * 0.2f, -0.2f}, {0.45f + l * 0.2f, -0.2f}, {0.55f + l * 0.35f, 0.55f}, {-0.35f + l * 0.35f, 0.55f}},
            kInk3);
    AddLine(s, {0.05f + l * 0.25f, -0.15f}, {0.1f + l * 0.35f, 0.5f}, 0.05f, Shade(accent, 0.7f));
    // Pauldrons with spikes.
    for (int side = 0; side < 2; ++side) {
        Vec2 c{(side ? 0.75f : -0.7f) + l * 0.4f, 0.8f};
        AddPoly(s, RegularPolygon(c, 0.32f, 6, 0), kInk2);
        AddPoly(s, {c + Vec2{-0.1f, 0.2f}, c + Vec2{0.05f, 0.65f}, c + Vec2{0.15f, 0.2f}}, kInk2);
    }
    // Head: a helm with great curled horns and a slit of burning eyes.
    Vec2 head{0.15f + l * 0.55f, 1.22f};
    AddPoly(s, RegularPolygon(head, 0.38f, 7, 90), kInk);
    AddPoly(s, {head + Vec2{-0.3f, 0.15f}, head + Vec2{-0.95f, 0.55f}, head + Vec2{-1.0f, 0.1f}, head + Vec2{-0.35f, -0.05f}}, kInk2);
    AddPoly(s, {head + Vec2{-0.95f, 0.55f}, head + Vec2{-0.8f, 0.95f}, head + Vec2{-1.0f, 0.1f}}, kInk2);
    AddPoly(s, {head + Vec2{0.3f, 0.15f}, head + Vec2{0.85f, 0.6f}, head + Vec2{0.95f, 0.15f}, head + Vec2{0.35f, -0.05f}}, kInk2);
    AddPoly(s, {head + Vec2{0.85f, 0.6f}, head + Vec2{0.7f, 1.0f}, head + Vec2{0.95f, 0.15f}}, kInk2);
    if (p.daze) {
        AddLine(s, head + Vec2{0.0f, 0.0f}, head + Vec2{0.32f, -0.02f}, 0.05f, Shade(accent, 0.5f));
        for (int i = 0; i < 3; ++i) {
            float a = p.frame * 45.f + i * 120.f;
            AddStar(s, head + Vec2{std::cos(a * kPi / 180) * 0.6f, 0.65f + std::sin(a * kPi / 180) * 0.15f}, 0.13f, 0.055f, 5,
                    Rgb(1, 0.9f, 0.35f));
        }
    } else {
        AddBox(s, head + Vec2{-0.02f, -0.03f}, head + Vec2{0.34f, 0.07f}, accent);
        AddDisc(s, head + Vec2{0.22f, 0.02f}, 0.05f, Rgb(1, 1, 0.8f));
    }
    if (p.roar) {
        AddPoly(s, {head + Vec2{0.05f, -0.2f}, head + Vec2{0.35f, -0.2f}, head + Vec2{0.3f, -0.42f}, head + Vec2{0.08f, -0.42f}},
                Rgb(0.45f, 0.05f, 0.05f));
        AddArc(s, head + Vec2{0.3f, -0.2f}, 0.8f + 0.2f * p.frame, 0.9f + 0.2f * p.frame, -45, 45, Shade(accent, 0.9f).WithAlpha(0.5f));
    }
    // The great axe in both hands.
    Vec2 hand{0.55f + l * 0.5f, 0.35f};
    // The arm comes before the haft, so that the axe lies over the hand that holds it.
    AddCapsule(s, {0.5f + l * 0.4f, 0.75f}, hand, 0.26f, kInk);
    // The axe pivots about the hand: 2.1 in front of it and 0.6 behind, 2.7 in all whatever the
    // angle.
    Vec2 top = hand + Heading(p.axe) * 2.1f;
    Vec2 butt = hand - Heading(p.axe) * 0.6f;
    AddCapsule(s, butt, top, 0.13f, Rgb(0.22f, 0.16f, 0.1f));
    // Points 90 degrees clockwise of the haft. A downward blow turns the axe clockwise, from 140
    // to -40, so the large blade built on this side leads and the small one trails.
    Vec2 perp = Heading(p.axe - 90);
    Color blade = p.glow ? Rgb(1, 0.6f, 0.25f) : Rgb(0.62f, 0.64f, 0.7f);
    Vec2 b0 = top - Heading(p.axe) * 0.2f;
    AddPoly(s, {b0, b0 + perp * 1.15f + Heading(p.axe) * 0.5f, b0 + perp * 1.3f - Heading(p.axe) * 0.45f,
                b0 - Heading(p.axe) * 0.75f},
            blade);
    AddPoly(s, {b0, b0 - perp * 0.6f + Heading(p.axe) * 0.15f, b0 - perp * 0.65f - Heading(p.axe) * 0.4f, b0 - Heading(p.axe) * 0.55f},
            Shade(blade, 0.7f));
    AddLine(s, b0 + perp * 0.2f, b0 + perp * 1.1f, 0.05f, Shade(blade, 1.25f));
    // The arc runs from radius 2.0 to 2.2, on both sides of the axe tip at 2.1, and from 35
    // degrees below the axe to 10 above it, mostly on the side the blow will go.
    if (p.glow) AddArc(s, hand, 2.0f, 2.2f, p.axe - 35, p.axe + 10, Rgb(1, 0.55f, 0.15f, 0.5f));
}

// The body gets a sprite of its own because GrowAbout scales all it is given; drawn into s, the
// glow would grow too. The grown shapes are then appended after the glow, which keeps it behind.
void Act2(Sprite& s, std::string_view pose, int f) {
    Aura(s, {0.1f, 0.4f}, 2.2f, pose == "stageTwo" ? Rgb(1, 0.15f, 0.1f) : Rgb(1, 0.5f, 0.15f));
    Sprite body;
    Act2Body(body, pose, f);
    // Enlarges the warlord by 12% from the soles up: the centre of the helm, at 1.22 when upright,
    // ends near 1.52.
    GrowAbout(body, -1.32f, 1.12f);
    for (auto& sh : body.shapes) s.shapes.push_back(sh);
}

void Act2Body(Sprite& s, std::string_view pose, int f) {
    WarlordPose p;
    p.frame = f;
    if (pose == "waiting") {
        p.axe = -80;  // leaning on the axe, head down
        p.lean = 0.1f * f;
    } else if (pose == "intro") {
        p.roar = true;
        p.axe = 100 + 15 * f;
    } else if (pose == "stageTwo") {
        p.roar = true;
        p.rage = true;
        p.axe = 110;
        p.glow = true;
    } else if (pose == "idle" || pose == "stageOne") {
        p.axe = 55 + 5 * f;
    } else if (pose == "jump") {
        p.air = true;
        // The axe starts far back at 150 and comes forward to 110 in the second frame, glowing in
        // both as a warning.
        p.axe = f == 0 ? 150 : 110;
        p.glow = true;
    } else if (pose == "charge") {
        p.lean = 0.6f;
        // Phases 0, 1/3 and 2/3 give one whole stride over three frames, so the loop runs on
        // without a jump.
        p.step = f / 3.f;
        p.axe = 10;
    } else if (pose == "attack") {
        // Wind-up (the tell: the axe glows high), the blow, a second wind-up, the throw.
        static const float angles[] = {140, -40, 160, -70};
        // The remainder keeps the index inside the table of four. Even frames are wind-ups and odd
        // ones are blows: frame 0 is 140 degrees, glowing and leaning back by 0.1; frame 1 is -40,
        // without glow and leaning forward by 0.4.
        p.axe = angles[f % 4];
        p.glow = f % 2 == 0;
        p.lean = f % 2 == 0 ? -0.1f : 0.4f;
    } else if (pose == "daze") {
        p.daze = true;
        p.axe = -85;
        p.lean = -0.15f;
    }
    Warlord(s, p);
    // Drawn after the warlord, so the streak passes in front. It starts 10 degrees beyond the axe
    // of that frame, at -50 for an axe at -40 and at -80 for one at -70, and runs up to 70.
    if (pose == "attack" && f % 2 == 1) {
        // The blow's sweep in front.
        AddArc(s, {0.6f, 0.35f}, 1.7f, 2.0f, f == 1 ? -50.f : -80.f, 70, Rgb(1, 0.85f, 0.6f, 0.55f));
    }
}

// ---- Act 3: the veiled sorcerer. ------------------------------------------------------------------

struct SorcererPose {
    float staff = 80;   // staff angle
    // Moves both hands together; the staff goes along, since it is held in the front one.
    float arms = 0;     // 0 low .. 1 raised (summoning)
    float sway = 0;     // robe sway phase
    float orb = 0;      // staff orb glow 0..1 (the spell's tell)
    // hurt wins over asleep in the choice of eye colour. runes adds the turning circle above the
    // hood.
    bool runes = false, hurt = false, asleep = false;
    bool bare = false;  // the shield has fallen: the veil is torn
    int frame = 0;
};

// hover is added to the height of every body part, so the figure floats as one piece. It runs a
// quarter turn ahead of the robe's sideways sway: at sway 0 the robe hangs straight and the figure
// is at its highest, 0.08 up.
void Sorcerer(Sprite& s, const SorcererPose& p) {
    Color accent = Rgb(0.78f, 0.4f, 1);
    float w = Wave(p.sway) * 0.12f;
    float hover = 0.08f * Wave(p.sway + 0.25f);
    // Robe: a tall flowing cone that never quite touches the ground.
    AddPoly(s, {{-0.85f + w, -1.25f + hover}, {0.85f + w, -1.25f + hover}, {0.45f, 0.6f + hover}, {-0.45f, 0.6f + hover}}, kInk);
    // The ragged hem: the tips hang 0.20 and 0.25 below the robe's edge in turn.
    for (int i = 0; i < 5; ++i) {
        float x = -0.85f + i * 0.42f + w;
        AddPoly(s, {{x, -1.25f + hover}, {x + 0.42f, -1.25f + hover}, {x + 0.21f, -1.45f + hover - 0.05f * (i % 2)}}, kInk);
    }
    AddPoly(s, {{-0.2f, -1.1f + hover}, {0.25f, -1.1f + hover}, {0.15f, 0.5f + hover}, {-0.1f, 0.5f + hover}}, kInk2);
    // Runes down the robe.
    for (int i = 0; i < 3; ++i) AddStar(s, {0.05f + w * 0.5f, -0.75f + i * 0.4f + hover}, 0.08f, 0.035f, 4, Shade(accent, 0.55f));
    // Hood with the veil, and the eyes within.
    Vec2 head{0.1f, 0.95f + hover};
    AddPoly(s, {head + Vec2{-0.5f, -0.4f}, head + Vec2{0.45f, -0.4f}, head + Vec2{0.35f, 0.25f}, head + Vec2{-0.05f, 0.6f},
                head + Vec2{-0.45f, 0.3f}},
            kInk);
    AddPoly(s, {head + Vec2{-0.05f, 0.6f}, head + Vec2{-0.55f, 0.85f}, head + Vec2{-0.45f, 0.3f}}, kInk);
    if (!p.bare) {
        AddPoly(s, {head + Vec2{-0.1f, -0.42f}, head + Vec2{0.42f, -0.42f}, head + Vec2{0.3f, -0.9f}, head + Vec2{0.0f, -0.95f}},
                Rgb(0.28f, 0.12f, 0.38f, 0.9f));
    }
    // The black opening of the hood has to be drawn before the eyes, which sit on it.
    AddPoly(s, {head + Vec2{-0.05f, -0.3f}, head + Vec2{0.32f, -0.3f}, head + Vec2{0.28f, 0.15f}, head + Vec2{0.0f, 0.15f}}, Rgb(0, 0, 0));
    Color eye = p.hurt ? Rgb(1, 1, 1) : p.asleep ? Shade(accent, 0.4f) : accent;
    float er = p.asleep ? 0.03f : 0.075f;
    AddDisc(s, head + Vec2{0.1f, -0.05f}, er, eye);
    AddDisc(s, head + Vec2{0.24f, -0.06f}, er * 0.9f, eye);
    // Arms: sleeves that rise to summon.
    Vec2 sh{0.25f, 0.35f + hover};
    // With arms = 0 the hand hangs 0.45 below the shoulder; with arms = 1 it is 0.55 above it. The
    // other hand uses the same rule, mirrored.
    Vec2 hand = sh + Vec2{0.45f, -0.45f + 1.0f * p.arms};
    AddCapsule(s, sh, hand, 0.28f, kInk);
    AddDisc(s, hand, 0.1f, Rgb(0.75f, 0.72f, 0.8f));
    Vec2 sh2{-0.25f, 0.35f + hover};
    Vec2 hand2 = sh2 + Vec2{-0.45f, -0.45f + 1.0f * p.arms};
    AddCapsule(s, sh2, hand2, 0.26f, kInk2);
    AddDisc(s, hand2, 0.09f, Rgb(0.65f, 0.62f, 0.7f));
    // The staff with its orb.
    Vec2 top = hand + Heading(p.staff) * 1.3f;
    AddCapsule(s, hand - Heading(p.staff) * 0.9f, top, 0.09f, Rgb(0.2f, 0.15f, 0.2f));
    AddPoly(s, {top + Vec2{-0.15f, 0}, top + Vec2{0, 0.35f}, top + Vec2{0.15f, 0}}, kInk2);
    AddDisc(s, top + Vec2{0, 0.12f}, 0.14f + 0.1f * p.orb, Color::Lerp(Shade(accent, 0.6f), Rgb(1, 0.85f, 1), p.orb));
    // The halo needs an orb above 0.5. A cast passes this from its first frame, where 0.6 gives a
    // ring from 0.42 to 0.48, while a summoning sits at exactly 0.5 and gets none, so the two
    // tells look different.
    if (p.orb > 0.5f) AddArc(s, top + Vec2{0, 0.12f}, 0.3f + 0.2f * p.orb, 0.36f + 0.2f * p.orb, 0, 360, accent.WithAlpha(0.45f), 16);
    if (p.runes) {
        // A circle of runes turning over the head: the summoning.
        Vec2 c = head + Vec2{0, 0.9f};
        AddArc(s, c, 0.75f, 0.82f, 0, 360, accent.WithAlpha(0.7f), 20);
        for (int i = 0; i < 6; ++i) {
            // Six stars stand 60 degrees apart and turn 20 a frame. After three frames the ring
            // has moved by one gap and looks as it did at the start, so the loop has no seam.
            float a = p.frame * 20.f + i * 60.f;
            AddStar(s, c + Heading(a) * 0.78f, 0.12f, 0.05f, 4, Rgb(1, 0.8f, 1));
        }
    }
    if (p.hurt) {
        for (int i = 0; i < 4; ++i) AddLine(s, head + Heading(30 + i * 40) * 0.55f, head + Heading(30 + i * 40) * 0.85f, 0.04f, Rgb(1, 1, 1));
    }
}

// Grows the figure apart from its glow, as Act2 does, but by 30%, about the soles.
void Act3(Sprite& s, std::string_view pose, int f) {
    Aura(s, {0.1f, 0.5f}, 2.3f, Rgb(0.7f, 0.35f, 1));
    Sprite body;
    Act3Body(body, pose, f);
    GrowAbout(body, -1.32f, 1.3f);
    for (auto& sh : body.shapes) s.shapes.push_back(sh);
}

void Act3Body(Sprite& s, std::string_view pose, int f) {
    SorcererPose p;
    p.frame = f;
    // A quarter turn a frame: at frame 0 the robe is straight, at frame 1 it leans by its full
    // 0.12.
    p.sway = f * 0.25f;
    // The poses played after the shield has fallen. "stageTwo" itself is left out because it shows
    // the change and sets the veil frame by frame further down.
    bool stageTwo = pose == "idleStageTwo" || pose == "hurt" || pose == "summonStageTwo";
    p.bare = stageTwo;
    if (pose == "waiting") {
        p.asleep = true;
        p.staff = 95;
    } else if (pose == "idle" || pose == "stageOne" || pose == "idleStageTwo") {
        p.staff = 80 + 4 * f;
    } else if (pose == "cast") {
        // The orb gathers light (the tell), then the staff points.
        p.orb = f == 0 ? 0.6f : 1.f;
        // The staff stays drawn back at 100 degrees for two frames, then drops to 20 in the third
        // to point ahead.
        p.staff = f == 2 ? 20.f : 100.f;
        p.arms = f == 2 ? 0.3f : 0.5f;
    } else if (pose == "summon" || pose == "summonStageTwo") {
        // The arms rise through 0.6, 0.8 and 1.0 over the three frames.
        p.arms = 0.6f + 0.2f * f;
        p.runes = true;
        p.staff = 110;
        p.orb = 0.5f;
    } else if (pose == "walk") {
        p.sway = f / 4.f;
        p.staff = 70;
    } else if (pose == "stageTwo") {
        p.arms = 1;
        p.hurt = f == 1;
        // The veil is whole in the first frame and gone in the second, together with the flash of
        // pain, which leads into the bare poses that follow.
        p.bare = f == 1;
        p.staff = 120;
    } else if (pose == "hurt") {
        p.hurt = true;
        p.staff = 60;
    }
    Sorcerer(s, p);
}

// ---- Summons, spells, shield, gates, the movie. --------------------------------------------------

void FlySummon(Sprite& s, std::string_view pose, int f) {
    Color accent = Rgb(0.55f, 0.95f, 1);
    // Scale of the whole figure: appearing goes 0.5, 1.0 and vanishing 0.55, 0.10. This relies on
    // two frames per pose; a third vanishing frame would give -0.35 and turn the figure upside
    // down.
    float appear = pose == "appear" ? 0.5f + 0.5f * f : pose == "vanish" ? 1.f - 0.45f * (f + 1) : 1.f;
    float flap = Wave(f * 0.5f) * 25;
    Vec2 c{0, 0};
    for (int side = 0; side < 2; ++side) {
        float a = (side ? 60.f : 120.f) + (side ? -flap : flap);
        AddPoly(s, {c + Vec2{0, 0.1f}, c + Heading(a) * 0.9f, c + Heading(a + (side ? -30.f : 30.f)) * 0.6f}, Rgb(0.1f, 0.08f, 0.14f, 0.9f));
    }
    AddPoly(s, RegularPolygon(c, 0.32f, 7, 90), kInk);
    AddPoly(s, {{-0.12f, -0.25f}, {0.12f, -0.25f}, {0, -0.75f}}, kInk);
    AddDisc(s, {0.1f, 0.05f}, 0.07f, accent);
    AddDisc(s, {0.22f, 0.03f}, 0.06f, accent);
    if (pose == "cast") AddDisc(s, {0.45f, -0.05f}, 0.12f + 0.08f * f, Rgb(0.7f, 1, 1, 0.85f));
    float k = 1.6f * appear;
    // Has to come last, since it scales the shapes drawn so far about the origin. The final
    // factors are 0.8 and 1.6 when appearing, 0.88 and 0.16 when vanishing.
    TransformShapes(s, [k](Vec2 q) { return q * k; }, k);
}

void LandSummon(Sprite& s, std::string_view pose, int f) {
    Color accent = Rgb(0.5f, 1, 0.45f);
    // Appearing goes -0.6, -0.3 and vanishing the reverse. The value is added to the upper points
    // while the hem stays at -0.8, so the body shortens into the ground instead of sliding down
    // through it.
    float rise = pose == "appear" ? -0.6f + 0.3f * f : pose == "vanish" ? -0.3f * (f + 1) : 0.f;
    // A hunched cultist rising out of the ground in a ring of green fire.
    AddPoly(s, {{-0.45f, -0.8f}, {0.45f, -0.8f}, {0.3f, 0.35f + rise}, {-0.35f, 0.3f + rise}}, kInk);
    AddPoly(s, RegularPolygon({0.1f, 0.5f + rise}, 0.25f, 7, 90), kInk);
    AddPoly(s, {{-0.1f, 0.7f + rise}, {0.3f, 0.65f + rise}, {0.1f, 0.95f + rise}}, kInk);
    AddDisc(s, {0.2f, 0.5f + rise}, 0.05f, accent);
    float arm = pose == "cast" ? 0.4f + 0.3f * f : 0;
    AddCapsule(s, {0.15f, 0.15f + rise}, {0.55f, -0.1f + arm + rise}, 0.16f, kInk2);
    if (pose == "cast") AddDisc(s, {0.65f, 0.0f + arm + rise}, 0.18f + 0.06f * f, Rgb(0.6f, 1, 0.4f, 0.9f));
    for (int i = 0; i < 4; ++i) AddFlame(s, {-0.6f + i * 0.4f, -0.85f}, 0.22f, 0.35f + 0.1f * ((i + f) % 2), 0.05f, accent.WithAlpha(0.7f));
    // Stood on a point a metre and a half over the floor, like the boss it makes way for.
    GrowAbout(s, -0.85f, 1.5f);
    // Follows the growth on purpose. Growing about -0.85 leaves the flame bases there, and this
    // moves them to -1.5; shifted first, they would be scaled away from that height, to about
    // -1.83.
    TransformShapes(s, [](Vec2 q) { return q + Vec2{0, -0.65f}; });
}

// Appends finished drawings with their names; bounds and registration are left to RegisterBossArt.
void Spells(std::vector<NamedSprite>& out) {
    {
        Sprite s;  // the normal spell: a violet bolt pointing along +x
        AddPoly(s, {{-0.55f, 0}, {-0.1f, 0.15f}, {0.35f, 0}, {-0.1f, -0.15f}}, Rgb(0.6f, 0.3f, 0.95f, 0.55f));
        AddPoly(s, {{-0.25f, 0}, {0.05f, 0.1f}, {0.3f, 0}, {0.05f, -0.1f}}, Rgb(0.9f, 0.7f, 1));
        AddDisc(s, {0.15f, 0}, 0.12f, Rgb(1, 0.95f, 1));
        out.push_back({"spell_normal", std::move(s)});
    }
    for (int f = 0; f < 2; ++f) {
        Sprite s;  // the power spell: a pulsing green orb with a flaming rim
        AddDisc(s, {0, 0}, 0.42f + 0.05f * f, Rgb(0.3f, 0.8f, 0.25f, 0.45f));
        AddDisc(s, {0, 0}, 0.3f, Rgb(0.55f, 1, 0.4f));
        AddDisc(s, {0.05f, 0.05f}, 0.14f, Rgb(0.95f, 1, 0.85f));
        for (int i = 0; i < 6; ++i) {
            // The second frame turns the rim by 30 degrees, half the gap between flames, so flames
            // and gaps change places and the rim flickers.
            float a = f * 30.f + i * 60.f;
            AddPoly(s, {Heading(a - 12) * 0.35f, Heading(a) * (0.6f + 0.05f * f), Heading(a + 12) * 0.35f}, Rgb(0.5f, 1, 0.35f, 0.7f));
        }
        out.push_back({"spell_power_" + std::to_string(f), std::move(s)});
    }
    for (int kind = 0; kind < 2; ++kind)
        for (int f = 0; f < 3; ++f) {
            Sprite s;  // the bursts
            // The burst fades as it spreads: opacity 1, 0.7 and 0.4 while the radius goes 0.25,
            // 0.55 and 0.85. The two kinds differ in colour alone.
            Color c = kind == 0 ? Rgb(0.8f, 0.5f, 1, 1 - 0.3f * f) : Rgb(0.55f, 1, 0.4f, 1 - 0.3f * f);
            float r = 0.25f + 0.3f * f;
            AddArc(s, {0, 0}, r, r + 0.12f, 0, 360, c, 16);
            for (int i = 0; i < 8; ++i) AddDisc(s, Heading(i * 45.f + f * 10) * (r + 0.1f), 0.07f, c);
            out.push_back({std::string(kind == 0 ? "spell_burst_" : "power_burst_") + std::to_string(f), std::move(s)});
        }
    for (int f = 0; f < 2; ++f) {
        Sprite s;  // the shield: a shimmering dome of runes around the sorcerer
        // The dome shimmers between 0.22 and 0.28 opacity. Its ten stars turn by 18 degrees, half
        // their spacing, so each lands midway between two former places.
        Color c = Rgb(0.65f, 0.45f, 1, 0.22f + 0.06f * f);
        Vec2 o{0, 0.4f};
        AddPoly(s, RegularPolygon(o, 2.2f, 24, 90), c);
        AddArc(s, o, 2.08f, 2.25f, 0, 360, Rgb(0.8f, 0.65f, 1, 0.75f), 28);
        for (int i = 0; i < 10; ++i) AddStar(s, o + Heading(i * 36.f + f * 18.f) * 2.16f, 0.15f, 0.06f, 4, Rgb(0.95f, 0.85f, 1));
        out.push_back({"boss3_shield_" + std::to_string(f), std::move(s)});
    }
}

void Props(std::vector<NamedSprite>& out) {
    {
        Sprite s;  // the guard counter's icon: a black skeleton's skull with violet eyes
        AddPoly(s, RegularPolygon({0, 0.08f}, 0.4f, 10, 90), Rgb(0.85f, 0.82f, 0.75f));
        AddBox(s, {-0.22f, -0.45f}, {0.22f, -0.15f}, Rgb(0.85f, 0.82f, 0.75f));
        AddDisc(s, {-0.15f, 0.05f}, 0.11f, Rgb(0.25f, 0.05f, 0.35f));
        AddDisc(s, {0.15f, 0.05f}, 0.11f, Rgb(0.25f, 0.05f, 0.35f));
        AddDisc(s, {-0.15f, 0.05f}, 0.05f, Rgb(0.85f, 0.5f, 1));
        AddDisc(s, {0.15f, 0.05f}, 0.05f, Rgb(0.85f, 0.5f, 1));
        AddPoly(s, {{-0.05f, -0.12f}, {0.05f, -0.12f}, {0, -0.02f}}, Rgb(0.2f, 0.1f, 0.2f));
        for (int i = 0; i < 4; ++i) AddBox(s, {-0.19f + i * 0.1f, -0.44f}, {-0.13f + i * 0.1f, -0.26f}, Rgb(0.3f, 0.28f, 0.26f));
        out.push_back({"icon_guard", std::move(s)});
    }
    {
        Sprite s;  // an iron portcullis, one metre wide, six high, standing on its base
        // The origin is the middle of the lowest metre: the box runs from -0.5 to 5.5. The spikes
        // below go on to -0.75, so they sink into the floor the gate stands on.
        AddBox(s, {-0.5f, -0.5f}, {0.5f, 5.5f}, Rgb(0.05f, 0.05f, 0.07f, 0.35f));
        for (int i = 0; i < 3; ++i) AddBox(s, {-0.42f + i * 0.34f, -0.5f}, {-0.32f + i * 0.34f, 5.5f}, Rgb(0.3f, 0.3f, 0.34f));
        for (int j = 0; j < 6; ++j) AddBox(s, {-0.5f, 0.2f + j * 0.9f}, {0.5f, 0.3f + j * 0.9f}, Rgb(0.25f, 0.25f, 0.3f));
        for (int i = 0; i < 3; ++i) AddPoly(s, {{-0.45f + i * 0.34f, -0.5f}, {-0.29f + i * 0.34f, -0.5f}, {-0.37f + i * 0.34f, -0.75f}}, Rgb(0.3f, 0.3f, 0.34f));
        out.push_back({"boss_gate", std::move(s)});
    }
    {
        Sprite s;  // a sealed stone wall with a glowing seal, one wide, six high
        // Takes up the same box as the gate, so both are placed by the same point.
        AddBox(s, {-0.5f, -0.5f}, {0.5f, 5.5f}, Rgb(0.12f, 0.1f, 0.12f));
        // A dark joint at the foot of every metre splits the slab into six blocks.
        for (int j = 0; j < 6; ++j) AddBox(s, {-0.5f, -0.5f + j}, {0.5f, -0.45f + j}, Rgb(0.05f, 0.04f, 0.05f));
        AddStar(s, {0, 2.5f}, 0.4f, 0.18f, 6, Rgb(0.9f, 0.4f, 0.2f));
        AddDisc(s, {0, 2.5f}, 0.12f, Rgb(1, 0.85f, 0.5f));
        out.push_back({"boss_wall", std::move(s)});
    }
    for (int f = 0; f < 2; ++f) {
        Sprite s;  // the veiled sorcerer of the movie, gliding with his cloak streaming behind
        float flow = Wave(f * 0.5f) * 0.15f;
        // The cloak streams towards -x, so the figure reads as flying towards +x.
        AddPoly(s, {{-0.2f, 0.8f}, {-2.2f, 0.3f + flow}, {-2.6f, -0.3f - flow}, {-0.3f, -0.9f}}, Rgb(0.08f, 0.05f, 0.12f, 0.92f));
        AddPoly(s, {{-0.5f, -1.1f}, {0.5f, -1.1f}, {0.35f, 0.6f}, {-0.35f, 0.6f}}, kInk);
        AddPoly(s, {{-0.35f, 0.55f}, {0.4f, 0.55f}, {0.3f, 1.1f}, {-0.1f, 1.35f}, {-0.4f, 1.05f}}, kInk);
        AddPoly(s, {{0.0f, 0.55f}, {0.38f, 0.55f}, {0.3f, 0.1f}, {0.05f, 0.05f}}, Rgb(0.3f, 0.12f, 0.4f, 0.9f));
        AddDisc(s, {0.15f, 0.8f}, 0.06f, Rgb(0.8f, 0.45f, 1));
        AddDisc(s, {0.3f, 0.79f}, 0.05f, Rgb(0.8f, 0.45f, 1));
        AddCapsule(s, {0.2f, 0.3f}, {0.9f, 0.55f}, 0.2f, kInk);
        AddDisc(s, {1.0f, 0.6f}, 0.16f + 0.04f * f, Rgb(0.85f, 0.6f, 1, 0.9f));
        out.push_back({"evil_mage_" + std::to_string(f), std::move(s)});
    }
    {
        Sprite s;  // a castle on a crag, against the sky of the movie
        AddPoly(s, {{-6, -3}, {6, -3}, {3.5f, -0.5f}, {1, 0}, {-1.5f, -0.6f}, {-4, -1.5f}}, Rgb(0.04f, 0.03f, 0.06f));
        AddBox(s, {-1.6f, -0.8f}, {1.6f, 1.2f}, Rgb(0.05f, 0.04f, 0.07f));
        for (float x : {-1.9f, -0.4f, 1.2f}) {
            // The tower right of the centre is higher than the other two: its walls end at 3.2
            // instead of 2.6 and its roof at 4.4 instead of 3.6.
            AddBox(s, {x, -0.5f}, {x + 0.7f, 2.6f + (x > 0 ? 0.6f : 0)}, Rgb(0.05f, 0.04f, 0.07f));
            AddPoly(s, {{x - 0.1f, 2.6f + (x > 0 ? 0.6f : 0)}, {x + 0.8f, 2.6f + (x > 0 ? 0.6f : 0)}, {x + 0.35f, 3.6f + (x > 0 ? 0.8f : 0)}},
                    Rgb(0.05f, 0.04f, 0.07f));
            AddBox(s, {x + 0.25f, 1.6f}, {x + 0.45f, 1.9f}, Rgb(1, 0.75f, 0.3f));
        }
        out.push_back({"movie_castle", std::move(s)});
    }
    {
        Sprite s;  // a pale moon with a veil of cloud
        AddDisc(s, {0, 0}, 1.2f, Rgb(0.92f, 0.9f, 0.8f));
        AddDisc(s, {0.35f, 0.25f}, 0.25f, Rgb(0.82f, 0.8f, 0.72f));
        AddDisc(s, {-0.4f, -0.3f}, 0.18f, Rgb(0.82f, 0.8f, 0.72f));
        // The cloud goes on after the disc and its craters so that it drifts across the face of
        // the moon.
        AddPoly(s, {{-1.8f, -0.35f}, {1.6f, -0.1f}, {1.7f, 0.1f}, {-1.7f, -0.1f}}, Rgb(0.3f, 0.25f, 0.4f, 0.7f));
        out.push_back({"movie_moon", std::move(s)});
    }
}

}  // namespace

// The spans refer to constant tables that last for the whole program, so a caller may keep them.
// Any act other than 1 or 2 gets the table of act 3.
std::span<const BossPose> BossPoses(int act) {
    if (act == 1) return kAct1;
    if (act == 2) return kAct2;
    return kAct3;
}

// Act 1, pose "jump" and frame 2 give "boss1_jump_2"; frames count from 0. Registration uses this
// function, so a lookup that builds its name here cannot drift from it.
std::string BossSpriteName(int act, const char* pose, int frame) {
    return "boss" + std::to_string(act) + "_" + pose + "_" + std::to_string(frame);
}

void RegisterBossArt() {
    auto& lib = SpriteLibrary::Get();
    // "boss_gate" belongs to the last batch registered, so its presence means that an earlier call
    // got past the bosses and summons. A repeated call then returns at once. If that sprite is
    // renamed, this test must change with it, or each call will draw everything again.
    if (lib.Has("boss_gate")) return;
    for (int act = 1; act <= 3; ++act)
        for (const BossPose& pose : BossPoses(act))
            for (int f = 0; f < pose.frames; ++f) {
                Sprite s;
                if (act == 1) Act1(s, pose.name, f);
                else if (act == 2) Act2(s, pose.name, f);
                else Act3(s, pose.name, f);
                // Needed after the last shape and before the move, which hands the contents of s
                // to the library.
                s.ComputeBounds();
                lib.Register(BossSpriteName(act, pose.name, f), std::move(s));
            }
    // Both summons share these pose names and two frames each, giving names such as
    // "summon_fly_cast_1".
    for (const char* pose : {"appear", "cast", "vanish"})
        for (int f = 0; f < 2; ++f) {
            Sprite fly, land;
            FlySummon(fly, pose, f);
            LandSummon(land, pose, f);
            fly.ComputeBounds();
            land.ComputeBounds();
            lib.Register(std::string("summon_fly_") + pose + "_" + std::to_string(f), std::move(fly));
            lib.Register(std::string("summon_land_") + pose + "_" + std::to_string(f), std::move(land));
        }
    std::vector<NamedSprite> extra;
    Spells(extra);
    Props(extra);
    for (auto& n : extra) {
        // Spells and Props leave the bounds unset, so they are computed here for all the extras in
        // one place.
        n.sprite.ComputeBounds();
        lib.Register(n.name, std::move(n.sprite));
    }
}

}  // namespace vb
