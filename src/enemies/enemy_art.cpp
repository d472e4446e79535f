/*
 * Draws enemies, shots and effects as layered flat shapes and registers each picture by name in
 * the sprite library. RegisterEnemyArt walks the kinds, their poses and frames; PoseOf turns a
 * pose name and frame into a few numbers, and Draw hands those to the kind's drawing function.
 * Bats skip PoseOf and go to BatArt with a flap phase instead. An enemy frame then gets a rim in
 * its kind's colour, has its bounds computed and is moved into the library, in that order. Figures
 * face +x with y up.
 */
#include "enemies/enemy_art.hpp"

#include <cctype>
#include <cmath>
#include <functional>
#include <map>

#include "art/art.hpp"
#include "enemies/melee_roster.hpp"
#include "enemies/ranged_roster.hpp"
#include "platform/render.hpp"

namespace vb {

using namespace art;

namespace {

// The art's shading, not the enemy kind of the same name.
using art::Shade;

// The frame counts go with the divisors in PoseOf: four move frames give steps 0, 0.25, 0.5 and
// 0.75, three attack frames give strikes 0, 0.5 and 1. Change a count here and the divisor there
// together. The names also become part of the sprite names.
const EnemyPose kPoses[] = {{"idle", 2},   {"move", 4},          {"playerDetected", 1}, {"charge", 2},
                            {"lookForPlayer", 1}, {"meleeAttack", 3}, {"dead", 1}};

// Bodies are nearly black, so the accent colour and the rim carry the shape. The slightly lighter
// second tone sets limbs and overlapping parts off from the body.
constexpr Color kBody = Rgb(0.07f, 0.07f, 0.09f);
constexpr Color kBody2 = Rgb(0.13f, 0.12f, 0.15f);

// What a pose asks of a body: a breathing bob, a walk phase, how far a strike has come
// (0 wound up, 1 struck through), a forward lean for a charge, and whether the eyes are
// wide (alert) or turned back (looking around).
struct Pose {
    // A strike of -1 means none, since 0 is already the wound-up frame. Drawing code therefore
    // tests for strike >= 0, and aim follows the same rule.
    float bob = 0, step = 0, strike = -1, lean = 0;
    bool alert = false, lookBack = false;
    // A shot: -1 none, 0 drawing back, 0.5 the release (the muzzle flares), 1 recovered.
    float aim = -1;
    // Only ThornFlower reads this. The other drawing functions show their resting figure for the
    // dead pose.
    bool dead = false;
};

// A name that matches nothing yields the resting pose, not an error. Fields a pose does not set
// keep their defaults, so a melee frame has no step and a walking frame has no strike.
Pose PoseOf(const std::string& pose, int frame) {
    Pose p;
    float f = static_cast<float>(frame);
    if (pose == "idle") p.bob = frame == 0 ? 0.f : 0.03f;
    else if (pose == "move") p.step = f / 4.f;
    else if (pose == "playerDetected") p.alert = true;
    else if (pose == "charge") { p.lean = 1; p.step = f / 2.f; p.alert = true; }
    else if (pose == "lookForPlayer") p.lookBack = true;
    else if (pose == "meleeAttack") { p.strike = f / 2.f; p.alert = true; }
    else if (pose == "rangeAttack") { p.aim = f / 2.f; p.alert = true; }
    else if (pose == "dead") p.dead = true;
    return p;
}

// The phase is counted in whole turns: 0, 0.25, 0.5 and 0.75 give 0, 1, 0 and -1, which are the
// four frames of a walk.
float Swing(float phase) { return std::sin(phase * 2 * kPi); }

// Alertness widens only the coloured disc; the pale glint keeps its size. The glint sits 0.4 of
// the radius towards +x, or as far the other way when looking back, which is what shows the gaze.
void Eye(Sprite& s, Vec2 c, float r, Color accent, const Pose& p) {
    AddDisc(s, c, r * (p.alert ? 1.25f : 1.f), accent);
    AddDisc(s, c + Vec2{p.lookBack ? -r * 0.4f : r * 0.4f, 0}, r * 0.45f, Rgb(1, 1, 0.95f));
}

void Legs(Sprite& s, Vec2 hip, float len, float spread, float width, const Pose& p, Color c = kBody) {
    // The legs swing by the same angle in opposite directions, at most 0.35 radians or about 20
    // degrees. The foot's height follows the cosine, so a leg keeps its length and the foot lifts
    // a little at full stride.
    float a = Swing(p.step) * 0.35f;
    AddCapsule(s, hip + Vec2{spread, 0}, hip + Vec2{spread + len * std::sin(a), -len * std::cos(a)}, width, c);
    AddCapsule(s, hip - Vec2{spread, 0}, hip + Vec2{-spread - len * std::sin(a), -len * std::cos(a)}, width, c);
}

// Slime: a soft dome that squashes as it moves. Radius sets the kind's size.
void Slime(Sprite& s, const Pose& p, float r, Color accent) {
    // Squash scales only the height above the base line at -0.9 r, so the slime stays on the
    // ground. At rest the top is at 0.6 r; at a quarter step squash is 1.12 and the top rises to
    // 0.78 r.
    float squash = 1 + 0.12f * Swing(p.step) + p.bob;
    std::vector<Vec2> dome;
    for (int i = 0; i <= 12; ++i) {
        float a = kPi * i / 12.f;
        dome.push_back({std::cos(a) * r * (1.1f + 0.1f * p.lean), -r * 0.9f + std::sin(a) * r * 1.5f * squash});
    }
    AddPoly(s, dome, kBody);
    AddBox(s, {-r * 1.1f, -r}, {r * 1.1f, -r * 0.9f}, kBody);
    AddDisc(s, {r * 0.45f, -r * 0.2f}, r * 0.3f, Shade(accent, 0.35f));
    Eye(s, {r * 0.35f, r * 0.1f}, r * 0.14f, accent, p);
    Eye(s, {r * 0.75f, r * 0.08f}, r * 0.11f, accent, p);
    // The spike's tip goes from 1.2 r at the wind-up to 1.7 r at the full strike, while its root
    // stays on the body.
    if (p.strike >= 0) AddPoly(s, {{r * 0.9f, -r * 0.5f}, {r * (1.2f + 0.5f * p.strike), -r * 0.3f}, {r * 0.9f, 0}}, accent);
}

void Frog(Sprite& s, const Pose& p, Color accent) {
    // The absolute value turns one walk cycle into two hops: the four frames rise 0, 0.08, 0 and
    // 0.08, and the body never sinks below its rest height.
    float hop = 0.08f * std::fabs(Swing(p.step));
    AddPoly(s, RegularPolygon({0, -0.05f + hop}, 0.38f, 7, 90), kBody);
    AddPoly(s, {{-0.42f, -0.4f + hop}, {0.3f, -0.4f + hop}, {0.45f, -0.05f + hop}, {-0.3f, 0.1f + hop}}, kBody);
    // The upper end of each leg rides with the hop but the foot stays at -0.4, so the legs stretch
    // as the body leaves the ground.
    AddCapsule(s, {-0.3f, -0.2f + hop}, {-0.45f, -0.4f}, 0.16f, kBody2);
    AddCapsule(s, {0.2f, -0.25f + hop}, {0.3f, -0.4f}, 0.1f, kBody2);
    Eye(s, {0.12f, 0.28f + hop}, 0.09f, accent, p);
    Eye(s, {0.32f, 0.25f + hop}, 0.08f, accent, p);
    // The tongue reaches from x 0.45 at the wind-up to 1.05 at the full strike.
    if (p.strike >= 0) AddCapsule(s, {0.4f, 0.0f + hop}, {0.45f + 0.6f * p.strike, 0.02f + hop}, 0.06f, Rgb(0.95f, 0.4f, 0.5f));
}

void MandrakeArt(Sprite& s, const Pose& p, Color accent) {
    AddPoly(s, {{-0.28f, -0.5f}, {0.28f, -0.5f}, {0.22f, 0.15f}, {0, 0.25f}, {-0.22f, 0.15f}}, kBody);
    for (int i = 0; i < 3; ++i) {
        // Heading takes degrees while Swing takes turns. The leaves stand at 70, 90 and 110
        // degrees and sway by 6, each 0.3 of a turn after the one before, so they don't move as
        // one piece.
        float a = 70 + i * 20 + 6 * Swing(p.step + i * 0.3f);
        Vec2 base{0, 0.22f};
        AddPoly(s, {base, base + Heading(a - 10) * 0.35f, base + Heading(a) * 0.5f, base + Heading(a + 10) * 0.35f},
                i == 1 ? accent : Shade(accent, 0.6f));
    }
    Legs(s, {0, -0.45f}, 0.08f, 0.1f, 0.07f, p);
    Eye(s, {0.05f, 0.0f}, 0.05f, Rgb(1, 0.9f, 0.3f), p);
    Eye(s, {0.17f, 0.0f}, 0.05f, Rgb(1, 0.9f, 0.3f), p);
    // The lower corner of the mouth drops from -0.18 to -0.28 when the creature is alert or
    // striking, which opens it.
    AddPoly(s, {{0.02f, -0.14f}, {0.2f, -0.14f}, {0.11f, p.alert || p.strike >= 0 ? -0.28f : -0.18f}}, Rgb(0.9f, 0.2f, 0.2f));
    if (p.strike >= 0) AddCapsule(s, {0.2f, -0.1f}, {0.3f + 0.35f * p.strike, -0.05f}, 0.08f, kBody2);
}

void SnakeArt(Sprite& s, const Pose& p, Color accent) {
    float w = Swing(p.step) * 0.05f;
    for (int i = 0; i < 5; ++i) {
        float x = -0.6f + i * 0.22f;
        // Neighbouring discs move in opposite directions, which makes the body ripple. The radius
        // grows from 0.11 at the tail to 0.13 next to the neck.
        AddDisc(s, {x, -0.12f + (i % 2 ? w : -w)}, 0.13f - 0.01f * (4 - i) * 0.5f, kBody);
    }
    // The strike is tested first because an attack pose is alert as well. Its head climbs 0, 0.075
    // and 0.15 over the three frames, while an alert snake that isn't striking holds 0.1.
    float rise = p.strike >= 0 ? 0.15f * p.strike : (p.alert ? 0.1f : 0);
    AddCapsule(s, {0.35f, -0.1f}, {0.5f, 0.1f + rise}, 0.16f, kBody);
    // The clamp matters because strike is -1 outside an attack; without it the snout would be
    // drawn 0.2 shorter in the other poses.
    AddPoly(s, {{0.42f, 0.05f + rise}, {0.78f + 0.2f * std::max(0.f, p.strike), 0.12f + rise}, {0.45f, 0.25f + rise}}, kBody);
    Eye(s, {0.58f, 0.16f + rise}, 0.04f, accent, p);
    if (p.strike >= 0 || p.alert) AddLine(s, {0.8f, 0.12f + rise}, {0.92f, 0.1f + rise}, 0.02f, Rgb(0.9f, 0.2f, 0.3f));
    AddPoly(s, {{-0.75f, -0.2f}, {-0.6f, -0.05f}, {-0.95f, -0.15f}}, kBody);
}

void WaspArt(Sprite& s, const Pose& p, Color accent) {
    // The idle bob is multiplied into a phase so that a wasp standing by still moves: a bob of
    // 0.03 becomes 0.3 of a turn and lifts it by nearly the full 0.05.
    float hover = 0.05f * Swing(p.step + p.bob * 10);
    AddPoly(s, RegularPolygon({-0.2f, 0.05f + hover}, 0.22f, 8, 0), kBody);
    for (int i = 0; i < 2; ++i) AddBox(s, {-0.33f + i * 0.14f, -0.1f + hover}, {-0.27f + i * 0.14f, 0.2f + hover}, accent);
    AddPoly(s, RegularPolygon({0.15f, 0.1f + hover}, 0.13f, 7, 0), kBody);
    AddPoly(s, RegularPolygon({0.33f, 0.15f + hover}, 0.11f, 6, 0), kBody);
    Eye(s, {0.38f, 0.18f + hover}, 0.05f, Rgb(1, 0.3f, 0.2f), p);
    // The wing runs on a faster phase than the body. In the second idle frame it is 0.6 of a turn,
    // which brings the wing from 100 degrees to about 85.
    float flap = p.step * 4 + p.bob * 20;
    float a = 100 + 25 * Swing(flap);
    Vec2 root{0.1f, 0.2f + hover};
    AddPoly(s, {root, root + Heading(a - 15) * 0.4f, root + Heading(a + 15) * 0.42f}, Rgb(0.75f, 0.85f, 1, 0.55f));
    // The sting thrusts backwards and down by the same amount, up to 0.25, since it sits at the
    // tail and not in front.
    float sting = p.strike >= 0 ? 0.25f * p.strike : 0;
    AddPoly(s, {{-0.38f, 0.02f + hover}, {-0.6f - sting, -0.12f + hover - sting}, {-0.35f, -0.08f + hover}}, accent);
    Legs(s, {0.1f, -0.02f + hover}, 0.18f, 0.06f, 0.03f, p);
    AddBox(s, {-0.3f, -0.5f}, {0.3f, -0.48f}, Rgb(0, 0, 0, 0.01f));
}

void Humanoid(Sprite& s, const Pose& p, float h, float hunch, Color accent, Color body, bool bones) {
    // The figure is centred on 0. The hip is 0.45 h above the feet and the legs are 0.45 h long,
    // so the soles rest at -h/2: for h = 1.8 the hip is at -0.09 and the feet at -0.9. HandOf
    // repeats this formula, so both must change together.
    float hip = -h / 2 + h * 0.45f;
    Legs(s, {0, hip}, h * 0.45f, h * 0.06f, h * 0.09f, p, body);
    // Lean moves the chest and what is built on it, while the hip stays over the feet. A charging
    // figure with hunch 0.18 gets 0.3, which at h = 1.65 puts the chest about 0.25 forward.
    float lean = 0.12f * p.lean + hunch;
    Vec2 chest{lean * h * 0.5f, hip + h * 0.3f};
    AddPoly(s, {{-h * 0.13f, hip}, {h * 0.13f, hip}, chest + Vec2{h * 0.16f, 0}, chest + Vec2{-h * 0.16f, 0}}, body);
    AddPoly(s, {chest + Vec2{-h * 0.16f, 0}, chest + Vec2{h * 0.16f, 0}, chest + Vec2{h * 0.12f, h * 0.06f},
                chest + Vec2{-h * 0.12f, h * 0.06f}}, body);
    Vec2 head = chest + Vec2{h * 0.05f + hunch * h * 0.3f, h * 0.13f};
    AddDisc(s, head, h * 0.09f, body);
    // Ribs are drawn after the torso, as they would be hidden under it otherwise, and they shift
    // with part of the lean to stay on the chest.
    if (bones)
        for (int i = 0; i < 3; ++i)
            AddLine(s, {-h * 0.1f + lean * h * 0.2f, hip + h * (0.08f + i * 0.07f)}, {h * 0.1f + lean * h * 0.2f, hip + h * (0.08f + i * 0.07f)},
                    h * 0.015f, Shade(accent, 0.5f));
    Eye(s, head + Vec2{h * 0.04f, h * 0.015f}, h * 0.022f, accent, p);
    Eye(s, head + Vec2{h * 0.075f, h * 0.01f}, h * 0.018f, accent, p);
}

// Finds the front hand of a figure drawn by Humanoid. It needs the same height and hunch as that
// call, or the weapon floats away from the body: h = 1.15 and hunch 0.1 put it at about (0.28,
// 0.2).
Vec2 HandOf(float h, float hunch, const Pose& p) {
    float hip = -h / 2 + h * 0.45f;
    return {h * (0.2f + hunch * 0.4f + 0.06f * p.lean), hip + h * 0.22f};
}

// A strike sweeps from 110 degrees, raised behind, through 35 to -40, forward and down. Outside an
// attack the caller's resting angle is used, so each weapon has its own carry.
float StrikeAngle(const Pose& p, float rest) { return p.strike >= 0 ? 110 - 150 * p.strike : rest; }

// Three claws fan out at 12 degrees to either side of the given angle. Each is a thin triangle
// whose base, 0.06 wide, is set square across its direction.
void Claws(Sprite& s, Vec2 hand, float angle, float len, Color accent) {
    for (int i = -1; i <= 1; ++i) {
        float a = angle + i * 12;
        AddPoly(s, {hand + Heading(a + 90) * 0.03f, hand + Heading(a) * len, hand + Heading(a - 90) * 0.03f}, accent);
    }
}

void GhoulArt(Sprite& s, const Pose& p, bool second) {
    float h = second ? 1.8f : 1.65f;
    float hunch = second ? 0.05f : 0.18f;
    Color accent = second ? Rgb(0.95f, 0.55f, 0.15f) : Rgb(0.5f, 1, 0.45f);
    Humanoid(s, p, h, hunch, accent, second ? kBody2 : kBody, false);
    Vec2 hand = HandOf(h, hunch, p);
    float a = StrikeAngle(p, -60);
    // Subtracting a negative y puts the shoulder above and behind the hand. The arm then runs past
    // the hand by 0.15 along the strike angle, and the claws start from that end.
    Vec2 shoulder = hand - Vec2{0.1f, -0.15f};
    AddCapsule(s, shoulder, hand + Heading(a) * 0.15f, 0.1f, second ? kBody2 : kBody);
    Claws(s, hand + Heading(a) * 0.15f, a, second ? 0.35f : 0.25f, accent);
    if (second) AddStar(s, {0, -h / 2 + h * 0.78f}, 0.12f, 0.06f, 5, Shade(accent, 0.7f));
}

void GoblinArt(Sprite& s, const Pose& p, Color accent) {
    float h = 1.15f;
    Humanoid(s, p, h, 0.1f, accent, kBody, false);
    // This is a fixed point close to where Humanoid draws the head at this height and hunch. The
    // ears hang on it, so a change to Humanoid's proportions has to be repeated here.
    Vec2 head{h * 0.16f, -h / 2 + h * 0.9f};
    AddPoly(s, {head + Vec2{-0.05f, 0.02f}, head + Vec2{-0.28f, 0.1f}, head + Vec2{-0.05f, 0.08f}}, kBody);
    AddPoly(s, {head + Vec2{0.05f, 0.06f}, head + Vec2{0.2f, 0.16f}, head + Vec2{0.09f, 0.02f}}, kBody);
    Vec2 hand = HandOf(h, 0.1f, p);
    AddBlade(s, hand, StrikeAngle(p, 40), 0.42f, 0.07f, Rgb(0.85f, 0.9f, 0.95f), accent, kBody2);
}

void EyeCreature(Sprite& s, const Pose& p, Color accent) {
    float float_ = 0.05f * Swing(p.step + p.bob * 8);
    for (int i = 0; i < 4; ++i) {
        float x = -0.3f + i * 0.2f;
        float sway = 0.1f * Swing(p.step + i * 0.25f);
        // The upper ends follow the floating body but the tips stay at -0.58. Each tentacle sways
        // a quarter turn after its neighbour, so they wave in sequence.
        AddCapsule(s, {x, -0.05f + float_}, {x + sway, -0.58f}, 0.08f, kBody2);
    }
    AddPoly(s, RegularPolygon({0, 0.15f + float_}, 0.42f, 12, 0), kBody);
    AddDisc(s, {0.08f, 0.17f + float_}, p.alert ? 0.26f : 0.22f, Rgb(0.95f, 0.92f, 0.85f));
    // Looking back moves the iris from x 0.2 to -0.02 within a white that stays where it is.
    float pupil = p.lookBack ? -0.1f : 0.12f;
    AddDisc(s, {pupil + 0.08f, 0.17f + float_}, 0.12f, accent);
    // The pupil narrows to 0.03 at the wind-up and opens to 0.07 as the strike lands; at rest it
    // is 0.06.
    AddDisc(s, {pupil + 0.1f, 0.17f + float_}, p.strike >= 0 ? 0.03f + 0.04f * p.strike : 0.06f, Rgb(0, 0, 0));
    for (int i = 0; i < 3; ++i) {
        float a = 60 + i * 30;
        Vec2 b = Vec2{0, 0.15f + float_} + Heading(a) * 0.4f;
        AddPoly(s, {b + Heading(a + 90) * 0.05f, b + Heading(a) * 0.14f, b + Heading(a - 90) * 0.05f}, kBody);
    }
    if (p.strike >= 0) AddCapsule(s, {0.35f, 0.1f + float_}, {0.4f + 0.5f * p.strike, 0.0f}, 0.06f, accent);
}

void RatArt(Sprite& s, const Pose& p, Color accent) {
    float run = 0.03f * Swing(p.step);
    AddPoly(s, {{-0.35f, -0.15f + run}, {0.15f, -0.17f + run}, {0.35f, -0.02f + run}, {0.1f, 0.12f + run}, {-0.28f, 0.06f + run}}, kBody);
    AddPoly(s, {{0.25f, -0.1f + run}, {0.52f, -0.04f + run}, {0.28f, 0.08f + run}}, kBody);
    AddDisc(s, {0.18f, 0.1f + run}, 0.06f, kBody2);
    Eye(s, {0.36f, 0.0f + run}, 0.03f, accent, p);
    // The tail's root bobs with the body, while its tip runs 0.3 of a turn ahead and trails in a
    // wave of its own.
    AddCapsule(s, {-0.33f, -0.05f + run}, {-0.75f, -0.12f + 0.05f * Swing(p.step + 0.3f)}, 0.03f, kBody2);
    Legs(s, {0.05f, -0.15f + run}, 0.1f, 0.12f, 0.05f, p);
    // The fang leaves out the run offset, which is right as long as attack poses have no step and
    // the offset is therefore 0.
    if (p.strike >= 0) AddPoly(s, {{0.5f, -0.04f}, {0.56f + 0.1f * p.strike, -0.1f}, {0.48f, -0.09f}}, Rgb(1, 1, 0.9f));
}

void SkeletonArt(Sprite& s, const Pose& p, int variant) {
    // 0 bone skeleton with a sword, 1 black skeleton with a violet blade, 2 armoured with a shield.
    float h = variant == 2 ? 1.9f : 1.8f;
    Color bone = variant == 1 ? Rgb(0.04f, 0.03f, 0.06f) : Rgb(0.16f, 0.15f, 0.14f);
    Color accent = variant == 0 ? Rgb(0.4f, 0.8f, 1) : variant == 1 ? Rgb(0.75f, 0.35f, 1) : Rgb(1, 0.75f, 0.25f);
    Humanoid(s, p, h, 0.02f, accent, bone, true);
    // Breastplate, helmet crest and shield go over the bones and before the sword, so the blade is
    // drawn in front of them. The crest is placed from h/2 and rises above the figure's nominal
    // height.
    if (variant == 2) {
        Vec2 chest{0, -h / 2 + h * 0.62f};
        AddBox(s, chest + Vec2{-0.2f, -0.12f}, chest + Vec2{0.22f, 0.2f}, Rgb(0.25f, 0.24f, 0.28f));
        AddPoly(s, {{-0.1f, h / 2 - 0.1f}, {0.22f, h / 2 - 0.1f}, {0.06f, h / 2 + 0.12f}}, Rgb(0.25f, 0.24f, 0.28f));
        AddPoly(s, RegularPolygon({0.28f, -0.05f}, 0.28f, 6, 90), Rgb(0.2f, 0.19f, 0.22f));
        AddDisc(s, {0.28f, -0.05f}, 0.08f, accent);
    }
    Vec2 hand = HandOf(h, 0.02f, p);
    float len = variant == 1 ? 0.9f : 0.75f;
    AddBlade(s, hand, StrikeAngle(p, 60), len, 0.09f, variant == 1 ? accent : Rgb(0.85f, 0.88f, 0.9f), accent, bone);
}

void ReaperArt(Sprite& s, const Pose& p, Color accent) {
    float h = 2.0f;
    float sway = 0.05f * Swing(p.step);
    // Only the hem sways. The upper corners stay at y 0.45, where the hood's lower edge meets
    // them, so no gap opens between the two.
    AddPoly(s, {{-0.45f + sway, -h / 2}, {0.4f + sway, -h / 2}, {0.25f, 0.45f}, {-0.25f, 0.45f}}, kBody);
    AddPoly(s, {{-0.25f, 0.45f}, {0.25f, 0.45f}, {0.3f, 0.7f}, {0.05f, 0.95f}, {-0.25f, 0.75f}}, kBody);
    AddPoly(s, {{0.02f, 0.5f}, {0.24f, 0.52f}, {0.22f, 0.78f}, {0.05f, 0.8f}}, Rgb(0, 0, 0));
    Eye(s, {0.1f, 0.66f}, 0.035f, accent, p);
    Eye(s, {0.19f, 0.66f}, 0.03f, accent, p);
    // The scythe swings from 100 degrees through 30 to -40, and is carried almost upright at 95
    // otherwise.
    float a = p.strike >= 0 ? 100 - 140 * p.strike : 95;
    Vec2 hand{0.35f, 0.1f};
    Vec2 top = hand + Heading(a) * 0.9f;
    AddCapsule(s, hand - Heading(a) * 0.6f, top, 0.06f, Rgb(0.25f, 0.2f, 0.15f));
    // The blade stands square to the shaft. With the shaft at 95 degrees it points along 5, which
    // is forward, and it turns with the shaft through the swing.
    Vec2 dir = Heading(a - 90);
    AddPoly(s, {top, top + dir * 0.7f + Heading(a) * -0.15f, top + Heading(a) * -0.12f}, accent);
    AddCapsule(s, {0.1f, 0.3f}, hand, 0.1f, kBody);
}

// --- the shooters ---------------------------------------------------------------------

// A burst of light at a muzzle: the moment a shot leaves.
void Flare(Sprite& s, Vec2 at, float r, Color accent) {
    // The star takes the shot's accent, a third of the way to white, and a nearly white disc
    // covers its middle, so the burst looks hottest at the centre.
    AddStar(s, at, r, r * 0.45f, 6, Color::Lerp(accent, Color::White(), 0.35f));
    AddDisc(s, at, r * 0.4f, Rgb(1, 1, 0.92f));
}

// How far a shot pose has come: drawn back (0), released (0.5), recovered (1).
float Recoil(const Pose& p) { return p.aim < 0 ? 0.f : p.aim < 0.5f ? -1.f : p.aim < 1 ? 1.f : 0.3f; }
// Of the three shot frames, with aims 0, 0.5 and 1, only the middle one is a release. Recoil gives
// -1, 1 and 0.3 for the same three and 0 outside a shot, so its sign tells drawing back from
// letting go.
bool Releasing(const Pose& p) { return p.aim >= 0.5f && p.aim < 1.f; }

// A spitting slime: a low dome with spines down its back and a snout it spits from.
void AimSlime(Sprite& s, const Pose& p, Color accent) {
    float r = 0.34f;
    // Only drawing back flattens the dome, by 0.12: the clamp removes the positive recoil of the
    // release and the recovery.
    float squash = 1 + 0.1f * Swing(p.step) + p.bob - 0.12f * std::max(0.f, -Recoil(p));
    std::vector<Vec2> dome;
    for (int i = 0; i <= 12; ++i) {
        float a = kPi * i / 12.f;
        dome.push_back({std::cos(a) * r * 1.15f, -r * 0.85f + std::sin(a) * r * 1.35f * squash});
    }
    AddPoly(s, dome, kBody);
    AddBox(s, {-r * 1.15f, -r * 0.9f}, {r * 1.15f, -r * 0.8f}, kBody);
    for (int i = 0; i < 4; ++i) {
        float a = 150 - i * 22;
        // The angle is turned into radians for sin and cos, while Heading below takes it in
        // degrees. Using squash here keeps the spines on the dome's surface as it rises and
        // flattens.
        Vec2 b{std::cos(a * kPi / 180) * r * 1.1f, -r * 0.85f + std::sin(a * kPi / 180) * r * 1.3f * squash};
        AddPoly(s, {b + Heading(a + 90) * 0.05f, b + Heading(a) * (0.14f + 0.02f * i), b + Heading(a - 90) * 0.05f},
                Shade(accent, 0.55f));
    }
    // The snout shortens to 0.04 while drawing back, shoots out to 0.16 at the release and settles
    // near 0.12; at rest it is 0.1. The flare is placed from the mouth, so it follows.
    float snout = 0.1f + 0.06f * Recoil(p);
    Vec2 mouth{r * 1.1f + snout, -r * 0.25f};
    AddPoly(s, {{r * 0.7f, -r * 0.55f}, mouth + Vec2{0, -0.06f}, mouth + Vec2{0, 0.06f}, {r * 0.7f, 0.05f}}, kBody2);
    AddDisc(s, mouth, 0.05f, Shade(accent, 0.8f));
    Eye(s, {r * 0.3f, r * 0.25f}, r * 0.13f, accent, p);
    if (Releasing(p)) Flare(s, mouth + Vec2{0.06f, 0}, 0.16f, accent);
    if (p.strike >= 0) AddPoly(s, {{r, -r * 0.6f}, {r * (1.3f + 0.5f * p.strike), -r * 0.45f}, {r, -r * 0.2f}}, accent);
}

// An imp: a small horned devil with bat wings and a tail, throwing fire by hand.
void ImpArt(Sprite& s, const Pose& p, Color accent) {
    float h = 0.9f;
    // Legs 0.3 long below this hip put the feet at -h/2, the same ground line that Humanoid uses.
    float hip = -h / 2 + 0.3f;
    Legs(s, {0, hip}, 0.3f, 0.07f, 0.08f, p);
    Vec2 belly{0.02f, hip + 0.18f};
    AddPoly(s, RegularPolygon(belly, 0.2f, 9, 0), kBody);
    Vec2 head{0.07f, hip + 0.42f};
    AddDisc(s, head, 0.14f, kBody);
    AddPoly(s, {head + Vec2{-0.09f, 0.08f}, head + Vec2{-0.2f, 0.3f}, head + Vec2{-0.02f, 0.12f}}, kBody);
    AddPoly(s, {head + Vec2{0.05f, 0.1f}, head + Vec2{0.12f, 0.32f}, head + Vec2{0.12f, 0.08f}}, kBody);
    Eye(s, head + Vec2{0.07f, 0.01f}, 0.035f, accent, p);
    Eye(s, head + Vec2{0.12f, 0.0f}, 0.03f, accent, p);
    // Wings fold and spread with the walk.
    float a = 120 + 12 * Swing(p.step + 0.25f);
    // The quarter-turn offset above makes the resting wing angle 132 degrees, the top of its
    // swing, and the walk folds it from there.
    Vec2 root{-0.08f, hip + 0.27f};
    AddPoly(s, {root, root + Heading(a) * 0.42f, root + Heading(a + 35) * 0.3f, root + Heading(a + 70) * 0.2f},
            Shade(accent, 0.35f));
    // The tail ends in a barb.
    Vec2 t0{-0.15f, hip + 0.05f}, t1{-0.38f, hip - 0.02f + 0.04f * Swing(p.step)};
    AddCapsule(s, t0, t1, 0.03f, kBody);
    AddPoly(s, {t1 + Vec2{0, 0.06f}, t1 + Vec2{-0.1f, 0}, t1 + Vec2{0, -0.06f}}, kBody);
    // The throwing arm: raised behind the head while drawing back, flung forward after.
    float arm = p.aim < 0 ? -40 : p.aim < 0.5f ? 130 : p.aim < 1 ? 10 : -20;
    // A melee strike replaces the throwing angle, so one arm serves both attacks.
    if (p.strike >= 0) arm = StrikeAngle(p, -40);
    Vec2 shoulder{0.08f, hip + 0.28f};
    Vec2 hand = shoulder + Heading(arm) * 0.22f;
    AddCapsule(s, shoulder, hand, 0.06f, kBody);
    // The flame is in the hand only while drawing back. On the next frame it is gone and the flare
    // takes its place, which reads as the fire leaving the hand.
    if (p.aim >= 0 && p.aim < 0.5f) AddFlame(s, hand + Vec2{0, -0.04f}, 0.12f, 0.2f, 0.02f, accent);
    if (Releasing(p)) Flare(s, hand + Vec2{0.1f, 0}, 0.15f, accent);
    if (p.strike >= 0) Claws(s, hand, arm, 0.16f, accent);
}

// A shade: a hooded wraith with a frayed hem and a glowing orb between its hands.
void ShadeArt(Sprite& s, const Pose& p, Color accent) {
    float h = 1.6f;
    float sway = 0.04f * Swing(p.step + p.bob * 6);
    std::vector<Vec2> robe{{-0.3f + sway, -h / 2 + 0.15f}, {0.3f + sway, -h / 2 + 0.15f}, {0.2f, 0.35f}, {-0.22f, 0.35f}};
    AddPoly(s, robe, kBody);
    for (int i = 0; i < 3; ++i) {
        float x = -0.3f + sway + i * 0.2f;
        // Three tatters of width 0.2 fill the hem from -0.3 to 0.3. Their tips reach -h/2 and sway
        // out of step, while the upper edges move with the robe.
        AddPoly(s, {{x, -h / 2 + 0.16f}, {x + 0.2f, -h / 2 + 0.16f}, {x + 0.08f + 0.03f * Swing(p.step + i * 0.3f), -h / 2}}, kBody);
    }
    AddPoly(s, {{-0.24f, 0.3f}, {0.22f, 0.3f}, {0.26f, 0.58f}, {0.02f, 0.8f}, {-0.2f, 0.62f}}, kBody2);
    AddPoly(s, {{0.0f, 0.38f}, {0.2f, 0.4f}, {0.2f, 0.6f}, {0.04f, 0.64f}}, Rgb(0, 0, 0));
    Eye(s, {0.09f, 0.52f}, 0.03f, accent, p);
    Eye(s, {0.16f, 0.52f}, 0.026f, accent, p);
    // The hands draw in by 0.05, push out to 0.14 at the release and rest at 0.05. A melee strike
    // overrides this and reaches 0.1 to 0.3.
    float reach = p.aim < 0 ? 0 : p.aim < 0.5f ? -0.05f : p.aim < 1 ? 0.14f : 0.05f;
    if (p.strike >= 0) reach = 0.1f + 0.2f * p.strike;
    Vec2 hands{0.3f + reach, 0.02f};
    AddCapsule(s, {0.05f, 0.25f}, hands + Vec2{0, 0.06f}, 0.08f, kBody);
    AddCapsule(s, {0.0f, 0.15f}, hands - Vec2{0, 0.06f}, 0.08f, kBody);
    // The orb swells from 0.065 to 0.1 for the whole shot. Its halo is 1.6 times as wide and is
    // drawn first, so the solid orb stays on top.
    float orb = p.aim >= 0 ? 0.1f : 0.065f;
    AddDisc(s, hands + Vec2{0.08f, 0}, orb * 1.6f, Shade(accent, 0.35f).WithAlpha(0.6f));
    AddDisc(s, hands + Vec2{0.08f, 0}, orb, accent);
    if (Releasing(p)) Flare(s, hands + Vec2{0.16f, 0}, 0.2f, accent);
    if (p.strike >= 0) Claws(s, hands + Vec2{0.05f, 0}, 0, 0.2f, accent);
}

// A skeleton archer: bones, a hood of rags, and a bow it draws to shoot.
void SkeletonArcher(Sprite& s, const Pose& p, Color accent) {
    float h = 1.7f;
    Color bone = Rgb(0.2f, 0.19f, 0.17f);
    Humanoid(s, p, h, 0.04f, accent, bone, true);
    // Rebuilds the head's place from Humanoid's proportions, 0.45, 0.3 and 0.13 of the height, so
    // the hood needs the same change if those move.
    Vec2 head{h * 0.05f + 0.04f * h * 0.3f + 0.0f, -h / 2 + h * 0.45f + h * 0.3f + h * 0.13f};
    AddPoly(s, {head + Vec2{-0.16f, -0.02f}, head + Vec2{0.1f, 0.12f}, head + Vec2{-0.05f, 0.2f}, head + Vec2{-0.2f, 0.1f}},
            Shade(accent, 0.3f));
    Vec2 hand = HandOf(h, 0.04f, p) + Vec2{0.05f, 0.05f};
    // Up close the archer uses a short blade, and the early return keeps the bow out of those
    // frames.
    if (p.strike >= 0) {
        AddBlade(s, hand, StrikeAngle(p, 60), 0.45f, 0.06f, Rgb(0.85f, 0.85f, 0.8f), accent, bone);
        return;
    }
    // The bow stands upright in the front hand; the string comes back to the chest
    // while drawing.
    float pull = p.aim < 0 ? 0.f : p.aim < 0.5f ? 0.22f : 0.f;
    Vec2 top = hand + Vec2{0.02f, 0.38f}, bottom = hand + Vec2{0.02f, -0.38f};
    for (int i = 0; i < 6; ++i) {
        float t0 = i / 6.f, t1 = (i + 1) / 6.f;
        // The bow is a straight line from tip to tip pushed forward by a half sine wave: 0.12 at
        // the middle and nothing at the ends, so the string, drawn from top and bottom, meets the
        // tips. Six short segments stand in for the curve.
        auto at = [&](float t) { return bottom + (top - bottom) * t + Vec2{0.12f * std::sin(t * kPi), 0}; };
        AddLine(s, at(t0), at(t1), 0.045f, Rgb(0.35f, 0.25f, 0.15f));
    }
    // The string runs through this point in two halves. It is 0.22 behind the hand while drawing
    // and at the hand otherwise, where the string looks almost straight.
    Vec2 nock = hand + Vec2{-pull, 0};
    AddLine(s, top, nock, 0.012f, Rgb(0.85f, 0.85f, 0.8f));
    AddLine(s, nock, bottom, 0.012f, Rgb(0.85f, 0.85f, 0.8f));
    AddCapsule(s, hand - Vec2{0.25f, -0.02f}, hand, 0.07f, bone);
    // The arrow lies on the string only while it is drawn; at the release it gives way to the
    // flare.
    if (p.aim >= 0 && p.aim < 0.5f) {
        AddLine(s, nock, hand + Vec2{0.3f, 0}, 0.02f, Rgb(0.9f, 0.88f, 0.8f));
        AddPoly(s, {hand + Vec2{0.3f, 0.04f}, hand + Vec2{0.4f, 0}, hand + Vec2{0.3f, -0.04f}}, accent);
    }
    if (Releasing(p)) Flare(s, hand + Vec2{0.3f, 0}, 0.14f, accent);
}

// A stone idol on a pedestal, spitting from a carved mouth. Its two parts are also the
// pieces it breaks into.
void IdolHead(Sprite& s, Vec2 c, Color accent, const Pose& p, bool lit) {
    // Everything is placed from c, so the same code draws the head on its pedestal and, at the
    // origin, the loose piece after the idol breaks.
    AddPoly(s, RegularPolygon(c, 0.3f, 8, 22.5f), Rgb(0.17f, 0.17f, 0.19f));
    AddPoly(s, {c + Vec2{-0.3f, 0.12f}, c + Vec2{-0.1f, 0.36f}, c + Vec2{0.2f, 0.3f}, c + Vec2{0.0f, 0.14f}}, Rgb(0.22f, 0.22f, 0.24f));
    // The jaw drops further at the release and stays open through the recovery, since both have a
    // positive recoil.
    float open = Recoil(p) > 0 ? 0.1f : 0.05f;
    AddPoly(s, {c + Vec2{0.12f, -0.02f - open}, c + Vec2{0.38f, -0.05f - open}, c + Vec2{0.38f, 0.03f + open * 0.3f},
                c + Vec2{0.12f, 0.04f}},
            Rgb(0.1f, 0.1f, 0.11f));
    // An unlit head has no glow in its mouth and only a dim eye; that is how the broken piece is
    // drawn.
    if (lit) AddDisc(s, c + Vec2{0.3f, -0.02f}, 0.05f, Shade(accent, 0.9f));
    Eye(s, c + Vec2{0.08f, 0.12f}, 0.05f, lit ? accent : Shade(accent, 0.3f), p);
    AddLine(s, c + Vec2{-0.15f, -0.2f}, c + Vec2{0.05f, -0.24f}, 0.02f, Rgb(0.1f, 0.1f, 0.1f));
}
void IdolBase(Sprite& s, Vec2 c) {
    AddPoly(s, {c + Vec2{-0.4f, -0.25f}, c + Vec2{0.4f, -0.25f}, c + Vec2{0.28f, 0.2f}, c + Vec2{-0.28f, 0.2f}},
            Rgb(0.14f, 0.14f, 0.16f));
    AddBox(s, c + Vec2{-0.45f, -0.28f}, c + Vec2{0.45f, -0.2f}, Rgb(0.2f, 0.2f, 0.22f));
    AddLine(s, c + Vec2{-0.2f, -0.05f}, c + Vec2{0.1f, 0.1f}, 0.02f, Rgb(0.08f, 0.08f, 0.09f));
}
void IdolArt(Sprite& s, const Pose& p, Color accent) {
    IdolBase(s, {0, -0.3f});
    // Only the head moves: up 0.03 while drawing back, down 0.03 at the release. The pedestal
    // stays still, and the flare uses the same lift to stay at the mouth.
    float lift = p.bob * 0.5f + (p.aim >= 0 ? 0.03f * -Recoil(p) : 0);
    IdolHead(s, {0, 0.22f + lift}, accent, p, true);
    if (Releasing(p)) Flare(s, {0.48f, 0.2f + lift}, 0.18f, accent);
}

// A thorn flower: a stem from a root ball, leaves, and a bulb with jaws that spits seeds;
// dead, it wilts.
void ThornFlower(Sprite& s, const Pose& p, Color accent) {
    AddPoly(s, RegularPolygon({0, -0.4f}, 0.16f, 7, 0), kBody);
    // One number wilts the whole plant. At 1 the stem's top falls from y 0.15 to -0.3 and leans
    // 0.2 further forward, and each leaf drops by 30 degrees.
    float droop = p.dead ? 1 : 0;
    float sway = 0.04f * Swing(p.bob * 10) - 0.06f * std::max(0.f, -Recoil(p));
    Vec2 top{0.05f + sway + 0.2f * droop, 0.15f - 0.45f * droop};
    for (int i = 0; i < 5; ++i) {
        float t0 = i / 5.f, t1 = (i + 1) / 5.f;
        // The stem's bend is a half sine that vanishes at both ends, so it starts in the root ball
        // and ends under the bulb however far the top has moved.
        auto at = [&](float t) { return Vec2{0, -0.35f} + (top - Vec2{0, -0.35f}) * t + Vec2{0.06f * std::sin(t * kPi), 0}; };
        AddLine(s, at(t0), at(t1), 0.07f, kBody);
    }
    for (int side : {-1, 1}) {
        Vec2 b{0.02f, -0.15f};
        float a = side > 0 ? 25 - 30 * droop : 155 + 30 * droop;
        AddPoly(s, {b, b + Heading(a + 15) * 0.2f, b + Heading(a) * 0.32f, b + Heading(a - 15) * 0.2f}, kBody2);
    }
    Vec2 bulb = top + Vec2{0.02f, 0.14f};
    AddPoly(s, RegularPolygon(bulb, 0.2f, 9, 0), kBody);
    float jaw = p.dead ? 0.02f : Recoil(p) > 0 ? 0.12f : 0.06f;
    // A dead flower hangs its head at -60 degrees. Both jaws and the thorns turn by this angle
    // about the bulb, so the parts keep their places relative to each other.
    float face = p.dead ? -60 : 0;
    Vec2 m = bulb + Heading(face) * 0.16f;
    AddPoly(s, {m + Rotate({0, jaw}, face), m + Rotate({0.2f, jaw + 0.04f}, face), m + Rotate({0.05f, 0.01f}, face)},
            Shade(accent, 0.85f));
    AddPoly(s, {m + Rotate({0, -jaw}, face), m + Rotate({0.05f, -0.01f}, face), m + Rotate({0.2f, -jaw - 0.04f}, face)},
            Shade(accent, 0.85f));
    // The thorns stand at 90, 135, 180, 225 and 270 degrees, around the back of the bulb, which
    // leaves the front free for the jaws.
    for (int i = 0; i < 5; ++i) {
        float a = 90 + i * 45 + face;
        Vec2 b = bulb + Heading(a) * 0.19f;
        AddPoly(s, {b + Heading(a + 90) * 0.03f, b + Heading(a) * 0.09f, b + Heading(a - 90) * 0.03f}, kBody);
    }
    if (!p.dead) Eye(s, bulb + Vec2{-0.02f, 0.06f}, 0.04f, accent, p);
    if (Releasing(p)) Flare(s, m + Vec2{0.22f, 0}, 0.15f, accent);
}

// --- the bats ---------------------------------------------------------------------------

struct BatLook {
    // Multiplies the coordinates and line widths in BatArt, so a bat grows or shrinks as a whole.
    // The ear length is given before this scaling.
    float size;       // wing span scale
    Color eyes;
    float ears;       // ear length
    bool tuft;        // a pale chest tuft
};

// Wings up (flap 0) to down (0.5) and back; `hang` draws the bat asleep head down under
// a ceiling, wrapped in its wings.
void BatArt(Sprite& s, float flap, bool hang, const BatLook& k) {
    float z = k.size;
    if (hang) {
        AddLine(s, {-0.04f * z, 0.45f * z}, {-0.04f * z, 0.3f * z}, 0.025f * z, kBody2);
        AddLine(s, {0.04f * z, 0.45f * z}, {0.04f * z, 0.3f * z}, 0.025f * z, kBody2);
        AddPoly(s, {{-0.16f * z, 0.32f * z}, {0.16f * z, 0.32f * z}, {0.2f * z, 0.0f}, {0.1f * z, -0.22f * z}, {-0.1f * z, -0.22f * z},
                    {-0.2f * z, 0.0f}},
                kBody);
        // The head is at the lower end of the wrapped body and the ears point down from it, as the
        // bat hangs by its feet from y 0.45.
        Vec2 head{0, -0.26f * z};
        AddDisc(s, head, 0.11f * z, kBody);
        AddPoly(s, {head + Vec2{-0.08f, -0.05f} * z, head + Vec2{-0.12f, -0.05f - k.ears} * z, head + Vec2{-0.01f, -0.08f} * z}, kBody);
        AddPoly(s, {head + Vec2{0.08f, -0.05f} * z, head + Vec2{0.12f, -0.05f - k.ears} * z, head + Vec2{0.01f, -0.08f} * z}, kBody);
        // Shut eyes: two thin lids in the eye colour.
        AddLine(s, head + Vec2{-0.06f, 0.0f} * z, head + Vec2{-0.02f, 0.0f} * z, 0.012f * z, Shade(k.eyes, 0.7f));
        AddLine(s, head + Vec2{0.02f, 0.0f} * z, head + Vec2{0.06f, 0.0f} * z, 0.012f * z, Shade(k.eyes, 0.7f));
        AddLine(s, {-0.14f * z, 0.2f * z}, {-0.06f * z, -0.12f * z}, 0.015f * z, kBody2);
        AddLine(s, {0.14f * z, 0.2f * z}, {0.06f * z, -0.12f * z}, 0.015f * z, kBody2);
        return;
    }
    // Four flight frames with flaps 0, 0.25, 0.5 and 0.75 give 1, 0, -1 and 0: up, level, down,
    // level. The loop closes without a jump.
    float up = std::cos(flap * 2 * kPi);  // 1 wings up, -1 down
    for (int side : {-1, 1}) {
        float sx = static_cast<float>(side);
        Vec2 shoulder{0.06f * sx * z, 0.05f * z};
        // Each joint is placed from the one before and adds its own share of the beat, so the tip
        // travels furthest: 0.24 above the shoulder with wings up, 0.32 below it with wings down,
        // before scaling.
        Vec2 elbow = shoulder + Vec2{0.22f * sx, 0.12f * up} * z;
        Vec2 tip = elbow + Vec2{0.22f * sx, 0.16f * up - 0.04f} * z;
        Vec2 f1 = elbow + Vec2{0.14f * sx, -0.12f + 0.06f * up} * z;
        Vec2 f2 = shoulder + Vec2{0.12f * sx, -0.14f + 0.04f * up} * z;
        // The wing at the back is a little lighter than the one in front, which keeps the two
        // apart where they come close to the body.
        Color wing = side > 0 ? kBody : kBody2;
        AddPoly(s, {shoulder, elbow, tip, f1}, wing);
        AddPoly(s, {shoulder, f1, f2}, wing);
        AddLine(s, shoulder, elbow, 0.025f * z, kBody);
        AddLine(s, elbow, tip, 0.02f * z, kBody);
    }
    // Body and head are drawn after both wings to cover the shoulder joints.
    AddPoly(s, RegularPolygon({0, -0.02f * z}, 0.13f * z, 8, 0), kBody);
    Vec2 head{0.07f * z, 0.1f * z};
    AddDisc(s, head, 0.1f * z, kBody);
    AddPoly(s, {head + Vec2{-0.06f, 0.05f} * z, head + Vec2{-0.08f, 0.07f + k.ears} * z, head + Vec2{0.0f, 0.08f} * z}, kBody);
    AddPoly(s, {head + Vec2{0.02f, 0.07f} * z, head + Vec2{0.06f, 0.08f + k.ears} * z, head + Vec2{0.08f, 0.04f} * z}, kBody);
    if (k.tuft) AddPoly(s, RegularPolygon({0.04f * z, -0.04f * z}, 0.06f * z, 6, 0), Rgb(0.5f, 0.48f, 0.55f));
    AddDisc(s, head + Vec2{0.045f, 0.01f} * z, 0.03f * z, k.eyes);
    AddDisc(s, head + Vec2{0.09f, 0.005f} * z, 0.025f * z, k.eyes);
    AddPoly(s, {head + Vec2{0.05f, -0.06f} * z, head + Vec2{0.07f, -0.1f} * z, head + Vec2{0.09f, -0.06f} * z}, Rgb(0.95f, 0.95f, 0.9f));
}

// Kinds are matched by their exact names, and an unmatched name leaves the sprite empty. The
// accents given here and inside the ghoul and skeleton functions are repeated in kAccents, which
// supplies the rim, so a recoloured kind must be changed in both places.
void Draw(Sprite& s, const std::string& kind, const Pose& p) {
    if (kind == "Enemy_Aim") return AimSlime(s, p, Rgb(0.3f, 0.85f, 1));
    if (kind == "Imp") return ImpArt(s, p, Rgb(1, 0.55f, 0.1f));
    if (kind == "Shade") return ShadeArt(s, p, Rgb(0.7f, 0.4f, 1));
    if (kind == "Skeleton_Aim") return SkeletonArcher(s, p, Rgb(1, 0.35f, 0.55f));
    if (kind == "Enemy_StandAim") return IdolArt(s, p, Rgb(0.6f, 1, 0.2f));
    if (kind == "Enemy_StandAimNoBroken") {
        // Drawn a metre tall and grown to stand out beside the hero.
        ThornFlower(s, p, Rgb(1, 0.3f, 0.8f));
        return TransformShapes(s, [](Vec2 q) { return q * 1.25f; }, 1.25f);
    }

    if (kind == "Enemy1") Slime(s, p, 0.35f, Rgb(0.45f, 1, 0.4f));
    else if (kind == "SlimeRed") Slime(s, p, 0.45f, Rgb(1, 0.25f, 0.2f));
    else if (kind == "Frog1") Frog(s, p, Rgb(0.9f, 1, 0.3f));
    else if (kind == "Mandrake") MandrakeArt(s, p, Rgb(0.35f, 0.85f, 0.35f));
    else if (kind == "Snake") SnakeArt(s, p, Rgb(1, 0.85f, 0.1f));
    else if (kind == "Wasp") WaspArt(s, p, Rgb(1, 0.8f, 0.1f));
    else if (kind == "Ghoul") GhoulArt(s, p, false);
    else if (kind == "Ghoul2") GhoulArt(s, p, true);
    else if (kind == "Goblin") GoblinArt(s, p, Rgb(0.95f, 0.3f, 0.2f));
    else if (kind == "Oculothorax") EyeCreature(s, p, Rgb(0.8f, 0.2f, 0.9f));
    else if (kind == "Rat") RatArt(s, p, Rgb(1, 0.2f, 0.15f));
    else if (kind == "Skeleton") SkeletonArt(s, p, 0);
    else if (kind == "SkeletonBlack") SkeletonArt(s, p, 1);
    else if (kind == "SkeletonArmor") SkeletonArt(s, p, 2);
    else if (kind == "Reaper") ReaperArt(s, p, Rgb(0.3f, 1, 0.85f));
}

struct KindAccent {
    const char* kind;
    Color accent;
};
// The accents the kinds' eyes, blades and markings are drawn in.
constexpr KindAccent kAccents[] = {
    {"Enemy1", Rgb(0.45f, 1, 0.4f)},     {"SlimeRed", Rgb(1, 0.25f, 0.2f)},   {"Frog1", Rgb(0.9f, 1, 0.3f)},
    {"Mandrake", Rgb(0.35f, 0.85f, 0.35f)}, {"Snake", Rgb(1, 0.85f, 0.1f)},  {"Wasp", Rgb(1, 0.8f, 0.1f)},
    {"Ghoul", Rgb(0.5f, 1, 0.45f)},      {"Ghoul2", Rgb(0.95f, 0.55f, 0.15f)}, {"Goblin", Rgb(0.95f, 0.3f, 0.2f)},
    {"Oculothorax", Rgb(0.8f, 0.2f, 0.9f)}, {"Rat", Rgb(1, 0.2f, 0.15f)},    {"Skeleton", Rgb(0.4f, 0.8f, 1)},
    {"SkeletonBlack", Rgb(0.75f, 0.35f, 1)}, {"SkeletonArmor", Rgb(1, 0.75f, 0.25f)}, {"Reaper", Rgb(0.3f, 1, 0.85f)},
    {"Enemy_Aim", Rgb(0.3f, 0.85f, 1)},  {"Imp", Rgb(1, 0.55f, 0.1f)},      {"Shade", Rgb(0.7f, 0.4f, 1)},
    {"Skeleton_Aim", Rgb(1, 0.35f, 0.55f)}, {"Enemy_StandAim", Rgb(0.6f, 1, 0.2f)}, {"Enemy_StandAimNoBroken", Rgb(1, 0.3f, 0.8f)},
    {"BatAI", Rgb(1, 0.2f, 0.15f)},      {"BatAISleep", Rgb(0.45f, 0.8f, 1)}, {"Bat_AB", Rgb(1, 0.85f, 0.2f)},
};

std::string Lower(std::string s) {
    // tolower is defined only for values of unsigned char and EOF, so the cast keeps a negative
    // char out of it.
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

const EnemyPose kShooterPoses[] = {{"idle", 2},          {"move", 4},        {"playerDetected", 1}, {"charge", 2},
                                   {"lookForPlayer", 1}, {"meleeAttack", 3}, {"dead", 1},           {"rangeAttack", 3}};
// The order counts: EnemyPosesOf gives Enemy_StandAim only the first two entries, so "dead" has to
// stay last.
const EnemyPose kStandPoses[] = {{"idle", 2}, {"rangeAttack", 3}, {"dead", 1}};
const EnemyPose kBatPoses[] = {{"fly", 4}};
const EnemyPose kSleepingBatPoses[] = {{"sleep", 2}, {"fly", 4}};

// The shots: each kind's own look, facing +x, and the burst it leaves where it lands
// (also the flare at the muzzle).
struct ShotLook {
    const char* name;
    Color accent;
};
// Each accent equals that of one shooter in kAccents, which ties a shot to the enemy that fires it
// by colour.
const ShotLook kShots[] = {{"slime_spit", Rgb(0.3f, 0.85f, 1)}, {"imp_fireball", Rgb(1, 0.55f, 0.1f)},
                           {"shade_orb", Rgb(0.7f, 0.4f, 1)},   {"bone_arrow", Rgb(1, 0.35f, 0.55f)},
                           {"stone_spit", Rgb(0.6f, 1, 0.2f)},  {"thorn_seed", Rgb(1, 0.3f, 0.8f)}};

// Tails and trails stretch towards -x behind the head of the shot. Shapes are laid from the back
// forward, as in the fireball: outer flame, inner flame, ball, bright core. A name with no branch
// here leaves the sprite empty.
void DrawShot(Sprite& s, const std::string& name, Color a) {
    if (name == "slime_spit") {
        AddDisc(s, {0.04f, 0}, 0.11f, a);
        AddDisc(s, {-0.1f, 0.02f}, 0.06f, Shade(a, 0.8f));
        AddDisc(s, {-0.19f, -0.01f}, 0.035f, Shade(a, 0.6f));
        AddDisc(s, {0.07f, 0.04f}, 0.035f, Rgb(1, 1, 1, 0.8f));
    } else if (name == "imp_fireball") {
        AddPoly(s, {{0.02f, 0.1f}, {-0.32f, 0.0f}, {0.02f, -0.1f}}, Shade(a, 0.85f));
        AddPoly(s, {{0.02f, 0.06f}, {-0.2f, 0.03f}, {0.02f, -0.05f}}, Rgb(1, 0.85f, 0.3f));
        AddDisc(s, {0.04f, 0}, 0.11f, a);
        AddDisc(s, {0.06f, 0}, 0.06f, Rgb(1, 0.95f, 0.6f));
    } else if (name == "shade_orb") {
        AddDisc(s, {0, 0}, 0.2f, Shade(a, 0.4f).WithAlpha(0.55f));
        AddDisc(s, {0, 0}, 0.12f, kBody);
        // The ring covers the edge of the dark disc of radius 0.12, so the orb has a glowing
        // outline and a black middle, with the faint halo behind it.
        AddArc(s, {0, 0}, 0.09f, 0.13f, 0, 360, a);
        AddDisc(s, {0.02f, 0.02f}, 0.04f, Color::Lerp(a, Color::White(), 0.5f));
        AddCapsule(s, {-0.15f, 0.05f}, {-0.32f, 0.08f}, 0.03f, Shade(a, 0.5f));
        AddCapsule(s, {-0.15f, -0.05f}, {-0.28f, -0.09f}, 0.025f, Shade(a, 0.5f));
    } else if (name == "bone_arrow") {
        AddLine(s, {-0.3f, 0}, {0.18f, 0}, 0.03f, Rgb(0.85f, 0.82f, 0.72f));
        AddPoly(s, {{0.16f, 0.05f}, {0.3f, 0}, {0.16f, -0.05f}}, Rgb(0.9f, 0.9f, 0.85f));
        AddPoly(s, {{-0.22f, 0}, {-0.32f, 0.07f}, {-0.28f, 0}}, a);
        AddPoly(s, {{-0.22f, 0}, {-0.28f, 0}, {-0.32f, -0.07f}}, a);
    } else if (name == "stone_spit") {
        AddPoly(s, {{-0.1f, -0.08f}, {0.06f, -0.11f}, {0.13f, 0.0f}, {0.05f, 0.1f}, {-0.09f, 0.08f}, {-0.14f, 0.0f}}, Rgb(0.3f, 0.3f, 0.32f));
        AddDisc(s, {0.02f, 0.0f}, 0.05f, a);
        AddPoly(s, {{-0.12f, 0.04f}, {-0.3f, 0.0f}, {-0.12f, -0.04f}}, Shade(a, 0.6f).WithAlpha(0.7f));
    } else if (name == "thorn_seed") {
        AddPoly(s, {{0.2f, 0}, {0.0f, 0.07f}, {-0.12f, 0}, {0.0f, -0.07f}}, Shade(a, 0.9f));
        AddPoly(s, {{0.2f, 0}, {0.05f, 0.03f}, {0.05f, -0.03f}}, Rgb(1, 0.85f, 0.95f));
        AddLine(s, {-0.12f, 0}, {-0.26f, 0.04f}, 0.015f, Shade(a, 0.6f));
    }
}

void DrawBurst(Sprite& s, Color a) {
    for (int i = 0; i < 8; ++i) {
        float ang = i * 45.f + 10;
        Vec2 d = Heading(ang);
        // Eight rays start at 10 degrees and stand 45 apart. The odd ones reach 0.33 and are
        // shaded, the even ones 0.28 in full colour, which makes the burst look uneven.
        AddPoly(s, {d * 0.08f + Heading(ang + 90) * 0.04f, d * (0.28f + 0.05f * (i % 2)), d * 0.08f + Heading(ang - 90) * 0.04f},
                i % 2 ? Shade(a, 0.8f) : a);
    }
    AddDisc(s, {0, 0}, 0.1f, Color::Lerp(a, Color::White(), 0.5f));
}

}  // namespace

std::span<const EnemyPose> EnemyPoses() { return kPoses; }

std::span<const EnemyPose> EnemyPosesOf(const std::string& kind) {
    if (kind == "Enemy_Aim" || kind == "Imp" || kind == "Shade" || kind == "Skeleton_Aim") return kShooterPoses;
    // The stone idol gets no "dead" frame, because it breaks into the two pieces registered
    // separately. The length 2 cuts kStandPoses just before that entry.
    if (kind == "Enemy_StandAim") return std::span<const EnemyPose>(kStandPoses, 2);
    if (kind == "Enemy_StandAimNoBroken") return kStandPoses;
    if (kind == "BatAI" || kind == "Bat_AB") return kBatPoses;
    if (kind == "BatAISleep") return kSleepingBatPoses;
    // Any other name gets the melee set, an unknown one included. The spans point at arrays that
    // last as long as the program, so callers may keep them.
    return kPoses;
}

namespace {
const std::map<std::string, BatLook>& BatLooks() {
    // Built at the first call and kept. The eye colours repeat the bats' entries in kAccents, so
    // eyes and rim match only while both are changed together.
    static const std::map<std::string, BatLook> looks = {
        {"BatAI", {1.f, Rgb(1, 0.2f, 0.15f), 0.1f, false}},
        {"BatAISleep", {1.15f, Rgb(0.45f, 0.8f, 1), 0.07f, true}},
        {"Bat_AB", {0.8f, Rgb(1, 0.85f, 0.2f), 0.16f, false}},
    };
    return looks;
}
}  // namespace

Color EnemyRimColour(const std::string& kind) {
    for (auto& k : kAccents)
        if (kind == k.kind) return Color::Lerp(art::Shade(k.accent, 0.8f), Rgb(0.7f, 0.7f, 0.7f), 0.3f);
    // A kind missing from kAccents still gets a visible rim, in a neutral grey.
    return Rgb(0.5f, 0.5f, 0.55f);
}

std::string EnemySpriteName(const std::string& kind, const char* pose, int frame) {
    // Only the kind is put in lower case; the pose keeps its capitals. Enemy_Aim with
    // "rangeAttack" and frame 1 becomes "enemy_aim_rangeAttack_1", and a lookup must spell it the
    // same way.
    return Lower(kind) + "_" + pose + "_" + std::to_string(frame);
}

void RegisterEnemyArt() {
    auto& lib = SpriteLibrary::Get();
    // One name stands for the whole set: if it is registered, nothing below runs again. The health
    // bar's fill must therefore keep being registered under this name.
    if (lib.Has("enemy_bar_fill")) return;
    std::vector<const char*> kinds = MeleeKindNames();
    for (const char* k : RangedKindNames()) kinds.push_back(k);
    for (const char* kind : kinds)
        for (const auto& pose : EnemyPosesOf(kind))
            for (int f = 0; f < pose.frames; ++f) {
                Sprite s;
                Draw(s, kind, PoseOf(pose.name, f));
                // The rim comes before the bounds so that they take it in. Registering comes last
                // because the sprite is moved away and must not be used afterwards.
                AddRim(s, kEnemyRimWidth, EnemyRimColour(kind));
                s.ComputeBounds();
                lib.Register(EnemySpriteName(kind, pose.name, f), std::move(s));
            }
    for (const auto& [kind, look] : BatLooks())
        for (const auto& pose : EnemyPosesOf(kind))
            for (int f = 0; f < pose.frames; ++f) {
                Sprite s;
                // The flap is the frame's share of the cycle, so it never reaches 1, which would
                // repeat frame 0. A sleeping bat ignores it, as BatArt returns before using it.
                BatArt(s, static_cast<float>(f) / static_cast<float>(pose.frames), std::string(pose.name) == "sleep", look);
                // The second sleeping frame is the first one made 4 percent wider, which shows as
                // slow breathing.
                if (std::string(pose.name) == "sleep" && f == 1) TransformShapes(s, [](Vec2 q) { return Vec2{q.x * 1.04f, q.y}; });
                AddRim(s, kEnemyRimWidth, EnemyRimColour(kind));
                s.ComputeBounds();
                lib.Register(EnemySpriteName(kind, pose.name, f), std::move(s));
            }
    for (const ShotLook& shot : kShots) {
        Sprite s, burst;
        DrawShot(s, shot.name, shot.accent);
        DrawBurst(burst, shot.accent);
        // Shots fly small and fast: drawn larger than their probe, so the eye finds them.
        TransformShapes(s, [](Vec2 q) { return q * 1.35f; }, 1.35f);
        // Bounds are computed after the enlargement, so they fit the shot as it is shown. The
        // burst keeps its drawn size, and neither gets a rim.
        s.ComputeBounds();
        burst.ComputeBounds();
        lib.Register(shot.name, std::move(s));
        lib.Register(std::string(shot.name) + "_burst", std::move(burst));
    }
    // The stone idol's two pieces: the head that flies and the pedestal that stays.
    Sprite head, base;
    // The dead pose has no bob and no recoil, so the head piece has its mouth nearly closed. Both
    // pieces are drawn about their own origin, which lets each be placed and turned by itself.
    IdolHead(head, {0, 0}, Rgb(0.6f, 1, 0.2f), PoseOf("dead", 0), false);
    IdolBase(base, {0, 0});
    AddRim(head, kEnemyRimWidth, EnemyRimColour("Enemy_StandAim"));
    AddRim(base, kEnemyRimWidth, EnemyRimColour("Enemy_StandAim"));
    head.ComputeBounds();
    base.ComputeBounds();
    lib.Register("enemy_standaim_broken", std::move(head));
    lib.Register("enemy_standaim_broken1", std::move(base));
    // A bat's end: a puff of dark tatters.
    Sprite tatters;
    for (int i = 0; i < 7; ++i) {
        // Seven shreds at steps of 51 degrees go almost exactly once round the circle. Each is a
        // slanted sliver, so the puff seems to whirl.
        float a = i * 51.f;
        AddPoly(tatters, {Heading(a) * 0.05f, Heading(a + 12) * 0.32f, Heading(a + 30) * 0.2f}, i % 2 ? kBody : kBody2);
    }
    AddDisc(tatters, {0, 0}, 0.07f, Rgb(0.7f, 0.15f, 0.15f));
    tatters.ComputeBounds();
    lib.Register("bat_burst", std::move(tatters));
    // The health bar: a dark frame and a unit-wide fill growing from its left end.
    Sprite back, fill;
    AddBox(back, {-0.54f, -0.08f}, {0.54f, 0.08f}, Rgb(0.05f, 0.05f, 0.06f, 0.85f));
    // The fill begins at x 0, so scaling its width shrinks it towards the left end. Placed at -0.5
    // it sits inside the frame with 0.04 to spare at either side.
    AddBox(fill, {0, -0.05f}, {1, 0.05f}, Color::White());
    back.ComputeBounds();
    fill.ComputeBounds();
    lib.Register("enemy_bar_back", std::move(back));
    lib.Register("enemy_bar_fill", std::move(fill));
    // The red slime's burst: spreading red drops.
    for (int f = 0; f < 3; ++f) {
        Sprite s;
        // Over the three frames the drops move out to 0.2, 0.45 and 0.7, shrink from 0.12 to 0.06
        // and fade from full to half opacity. They fan from 20 to 164 degrees, so they fly
        // upwards, and the puddle beneath stays the same.
        float r = 0.2f + 0.25f * f;
        for (int i = 0; i < 7; ++i) AddDisc(s, Heading(20 + i * 24) * r, 0.12f - 0.03f * f, Rgb(0.9f, 0.15f, 0.12f, 1 - 0.25f * f));
        AddPoly(s, {{-0.5f, -0.45f}, {0.5f, -0.45f}, {0.3f, -0.3f}, {-0.3f, -0.3f}}, Rgb(0.6f, 0.08f, 0.06f));
        s.ComputeBounds();
        lib.Register("slimered_remains_" + std::to_string(f), std::move(s));
    }
    // The placeholder of a hidden enemy: a mound with a sprout.
    Sprite mound;
    AddPoly(mound, {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.3f, -0.25f}, {-0.3f, -0.25f}}, kBody);
    // The sprout uses the same green as the Mandrake's accent.
    AddPoly(mound, {{0, -0.27f}, {0.12f, 0.0f}, {0.03f, -0.02f}}, Rgb(0.35f, 0.85f, 0.35f));
    mound.ComputeBounds();
    lib.Register("enemy_mound", std::move(mound));
}

}  // namespace vb
