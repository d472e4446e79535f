#include "enemies/enemy_art.hpp"

#include <cctype>
#include <cmath>
#include <functional>
#include <map>

#include "art/art.hpp"
#include "enemies/melee_roster.hpp"
#include "platform/render.hpp"

namespace vb {

using namespace art;

namespace {

const EnemyPose kPoses[] = {{"idle", 2},   {"move", 4},          {"playerDetected", 1}, {"charge", 2},
                            {"lookForPlayer", 1}, {"meleeAttack", 3}, {"dead", 1}};

constexpr Color kBody = Rgb(0.07f, 0.07f, 0.09f);
constexpr Color kBody2 = Rgb(0.13f, 0.12f, 0.15f);

// What a pose asks of a body: a breathing bob, a walk phase, how far a strike has come
// (0 wound up, 1 struck through), a forward lean for a charge, and whether the eyes are
// wide (alert) or turned back (looking around).
struct Pose {
    float bob = 0, step = 0, strike = -1, lean = 0;
    bool alert = false, lookBack = false;
};

Pose PoseOf(const std::string& pose, int frame) {
    Pose p;
    float f = static_cast<float>(frame);
    if (pose == "idle") p.bob = frame == 0 ? 0.f : 0.03f;
    else if (pose == "move") p.step = f / 4.f;
    else if (pose == "playerDetected") p.alert = true;
    else if (pose == "charge") { p.lean = 1; p.step = f / 2.f; p.alert = true; }
    else if (pose == "lookForPlayer") p.lookBack = true;
    else if (pose == "meleeAttack") { p.strike = f / 2.f; p.alert = true; }
    return p;
}

float Swing(float phase) { return std::sin(phase * 2 * kPi); }

void Eye(Sprite& s, Vec2 c, float r, Color accent, const Pose& p) {
    AddDisc(s, c, r * (p.alert ? 1.25f : 1.f), accent);
    AddDisc(s, c + Vec2{p.lookBack ? -r * 0.4f : r * 0.4f, 0}, r * 0.45f, Rgb(1, 1, 0.95f));
}

void Legs(Sprite& s, Vec2 hip, float len, float spread, float width, const Pose& p, Color c = kBody) {
    float a = Swing(p.step) * 0.35f;
    AddCapsule(s, hip + Vec2{spread, 0}, hip + Vec2{spread + len * std::sin(a), -len * std::cos(a)}, width, c);
    AddCapsule(s, hip - Vec2{spread, 0}, hip + Vec2{-spread - len * std::sin(a), -len * std::cos(a)}, width, c);
}

// Slime: a soft dome that squashes as it moves. Radius sets the kind's size.
void Slime(Sprite& s, const Pose& p, float r, Color accent) {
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
    if (p.strike >= 0) AddPoly(s, {{r * 0.9f, -r * 0.5f}, {r * (1.2f + 0.5f * p.strike), -r * 0.3f}, {r * 0.9f, 0}}, accent);
}

void Frog(Sprite& s, const Pose& p, Color accent) {
    float hop = 0.08f * std::fabs(Swing(p.step));
    AddPoly(s, RegularPolygon({0, -0.05f + hop}, 0.38f, 7, 90), kBody);
    AddPoly(s, {{-0.42f, -0.4f + hop}, {0.3f, -0.4f + hop}, {0.45f, -0.05f + hop}, {-0.3f, 0.1f + hop}}, kBody);
    AddCapsule(s, {-0.3f, -0.2f + hop}, {-0.45f, -0.4f}, 0.16f, kBody2);
    AddCapsule(s, {0.2f, -0.25f + hop}, {0.3f, -0.4f}, 0.1f, kBody2);
    Eye(s, {0.12f, 0.28f + hop}, 0.09f, accent, p);
    Eye(s, {0.32f, 0.25f + hop}, 0.08f, accent, p);
    if (p.strike >= 0) AddCapsule(s, {0.4f, 0.0f + hop}, {0.45f + 0.6f * p.strike, 0.02f + hop}, 0.06f, Rgb(0.95f, 0.4f, 0.5f));
}

void MandrakeArt(Sprite& s, const Pose& p, Color accent) {
    AddPoly(s, {{-0.28f, -0.5f}, {0.28f, -0.5f}, {0.22f, 0.15f}, {0, 0.25f}, {-0.22f, 0.15f}}, kBody);
    for (int i = 0; i < 3; ++i) {
        float a = 70 + i * 20 + 6 * Swing(p.step + i * 0.3f);
        Vec2 base{0, 0.22f};
        AddPoly(s, {base, base + Heading(a - 10) * 0.35f, base + Heading(a) * 0.5f, base + Heading(a + 10) * 0.35f},
                i == 1 ? accent : Shade(accent, 0.6f));
    }
    Legs(s, {0, -0.45f}, 0.08f, 0.1f, 0.07f, p);
    Eye(s, {0.05f, 0.0f}, 0.05f, Rgb(1, 0.9f, 0.3f), p);
    Eye(s, {0.17f, 0.0f}, 0.05f, Rgb(1, 0.9f, 0.3f), p);
    AddPoly(s, {{0.02f, -0.14f}, {0.2f, -0.14f}, {0.11f, p.alert || p.strike >= 0 ? -0.28f : -0.18f}}, Rgb(0.9f, 0.2f, 0.2f));
    if (p.strike >= 0) AddCapsule(s, {0.2f, -0.1f}, {0.3f + 0.35f * p.strike, -0.05f}, 0.08f, kBody2);
}

void SnakeArt(Sprite& s, const Pose& p, Color accent) {
    float w = Swing(p.step) * 0.05f;
    for (int i = 0; i < 5; ++i) {
        float x = -0.6f + i * 0.22f;
        AddDisc(s, {x, -0.12f + (i % 2 ? w : -w)}, 0.13f - 0.01f * (4 - i) * 0.5f, kBody);
    }
    float rise = p.strike >= 0 ? 0.15f * p.strike : (p.alert ? 0.1f : 0);
    AddCapsule(s, {0.35f, -0.1f}, {0.5f, 0.1f + rise}, 0.16f, kBody);
    AddPoly(s, {{0.42f, 0.05f + rise}, {0.78f + 0.2f * std::max(0.f, p.strike), 0.12f + rise}, {0.45f, 0.25f + rise}}, kBody);
    Eye(s, {0.58f, 0.16f + rise}, 0.04f, accent, p);
    if (p.strike >= 0 || p.alert) AddLine(s, {0.8f, 0.12f + rise}, {0.92f, 0.1f + rise}, 0.02f, Rgb(0.9f, 0.2f, 0.3f));
    AddPoly(s, {{-0.75f, -0.2f}, {-0.6f, -0.05f}, {-0.95f, -0.15f}}, kBody);
}

void WaspArt(Sprite& s, const Pose& p, Color accent) {
    float hover = 0.05f * Swing(p.step + p.bob * 10);
    AddPoly(s, RegularPolygon({-0.2f, 0.05f + hover}, 0.22f, 8, 0), kBody);
    for (int i = 0; i < 2; ++i) AddBox(s, {-0.33f + i * 0.14f, -0.1f + hover}, {-0.27f + i * 0.14f, 0.2f + hover}, accent);
    AddPoly(s, RegularPolygon({0.15f, 0.1f + hover}, 0.13f, 7, 0), kBody);
    AddPoly(s, RegularPolygon({0.33f, 0.15f + hover}, 0.11f, 6, 0), kBody);
    Eye(s, {0.38f, 0.18f + hover}, 0.05f, Rgb(1, 0.3f, 0.2f), p);
    float flap = p.step * 4 + p.bob * 20;
    float a = 100 + 25 * Swing(flap);
    Vec2 root{0.1f, 0.2f + hover};
    AddPoly(s, {root, root + Heading(a - 15) * 0.4f, root + Heading(a + 15) * 0.42f}, Rgb(0.75f, 0.85f, 1, 0.55f));
    float sting = p.strike >= 0 ? 0.25f * p.strike : 0;
    AddPoly(s, {{-0.38f, 0.02f + hover}, {-0.6f - sting, -0.12f + hover - sting}, {-0.35f, -0.08f + hover}}, accent);
    Legs(s, {0.1f, -0.02f + hover}, 0.18f, 0.06f, 0.03f, p);
    AddBox(s, {-0.3f, -0.5f}, {0.3f, -0.48f}, Rgb(0, 0, 0, 0.01f));
}

void Humanoid(Sprite& s, const Pose& p, float h, float hunch, Color accent, Color body, bool bones) {
    float hip = -h / 2 + h * 0.45f;
    Legs(s, {0, hip}, h * 0.45f, h * 0.06f, h * 0.09f, p, body);
    float lean = 0.12f * p.lean + hunch;
    Vec2 chest{lean * h * 0.5f, hip + h * 0.3f};
    AddPoly(s, {{-h * 0.13f, hip}, {h * 0.13f, hip}, chest + Vec2{h * 0.16f, 0}, chest + Vec2{-h * 0.16f, 0}}, body);
    AddPoly(s, {chest + Vec2{-h * 0.16f, 0}, chest + Vec2{h * 0.16f, 0}, chest + Vec2{h * 0.12f, h * 0.06f},
                chest + Vec2{-h * 0.12f, h * 0.06f}}, body);
    Vec2 head = chest + Vec2{h * 0.05f + hunch * h * 0.3f, h * 0.13f};
    AddDisc(s, head, h * 0.09f, body);
    if (bones)
        for (int i = 0; i < 3; ++i)
            AddLine(s, {-h * 0.1f + lean * h * 0.2f, hip + h * (0.08f + i * 0.07f)}, {h * 0.1f + lean * h * 0.2f, hip + h * (0.08f + i * 0.07f)},
                    h * 0.015f, Shade(accent, 0.5f));
    Eye(s, head + Vec2{h * 0.04f, h * 0.015f}, h * 0.022f, accent, p);
    Eye(s, head + Vec2{h * 0.075f, h * 0.01f}, h * 0.018f, accent, p);
}

Vec2 HandOf(float h, float hunch, const Pose& p) {
    float hip = -h / 2 + h * 0.45f;
    return {h * (0.2f + hunch * 0.4f + 0.06f * p.lean), hip + h * 0.22f};
}

float StrikeAngle(const Pose& p, float rest) { return p.strike >= 0 ? 110 - 150 * p.strike : rest; }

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
    Vec2 shoulder = hand - Vec2{0.1f, -0.15f};
    AddCapsule(s, shoulder, hand + Heading(a) * 0.15f, 0.1f, second ? kBody2 : kBody);
    Claws(s, hand + Heading(a) * 0.15f, a, second ? 0.35f : 0.25f, accent);
    if (second) AddStar(s, {0, -h / 2 + h * 0.78f}, 0.12f, 0.06f, 5, Shade(accent, 0.7f));
}

void GoblinArt(Sprite& s, const Pose& p, Color accent) {
    float h = 1.15f;
    Humanoid(s, p, h, 0.1f, accent, kBody, false);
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
        AddCapsule(s, {x, -0.05f + float_}, {x + sway, -0.58f}, 0.08f, kBody2);
    }
    AddPoly(s, RegularPolygon({0, 0.15f + float_}, 0.42f, 12, 0), kBody);
    AddDisc(s, {0.08f, 0.17f + float_}, p.alert ? 0.26f : 0.22f, Rgb(0.95f, 0.92f, 0.85f));
    float pupil = p.lookBack ? -0.1f : 0.12f;
    AddDisc(s, {pupil + 0.08f, 0.17f + float_}, 0.12f, accent);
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
    AddCapsule(s, {-0.33f, -0.05f + run}, {-0.75f, -0.12f + 0.05f * Swing(p.step + 0.3f)}, 0.03f, kBody2);
    Legs(s, {0.05f, -0.15f + run}, 0.1f, 0.12f, 0.05f, p);
    if (p.strike >= 0) AddPoly(s, {{0.5f, -0.04f}, {0.56f + 0.1f * p.strike, -0.1f}, {0.48f, -0.09f}}, Rgb(1, 1, 0.9f));
}

void SkeletonArt(Sprite& s, const Pose& p, int variant) {
    // 0 bone skeleton with a sword, 1 black skeleton with a violet blade, 2 armoured with a shield.
    float h = variant == 2 ? 1.9f : 1.8f;
    Color bone = variant == 1 ? Rgb(0.04f, 0.03f, 0.06f) : Rgb(0.16f, 0.15f, 0.14f);
    Color accent = variant == 0 ? Rgb(0.4f, 0.8f, 1) : variant == 1 ? Rgb(0.75f, 0.35f, 1) : Rgb(1, 0.75f, 0.25f);
    Humanoid(s, p, h, 0.02f, accent, bone, true);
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
    AddPoly(s, {{-0.45f + sway, -h / 2}, {0.4f + sway, -h / 2}, {0.25f, 0.45f}, {-0.25f, 0.45f}}, kBody);
    AddPoly(s, {{-0.25f, 0.45f}, {0.25f, 0.45f}, {0.3f, 0.7f}, {0.05f, 0.95f}, {-0.25f, 0.75f}}, kBody);
    AddPoly(s, {{0.02f, 0.5f}, {0.24f, 0.52f}, {0.22f, 0.78f}, {0.05f, 0.8f}}, Rgb(0, 0, 0));
    Eye(s, {0.1f, 0.66f}, 0.035f, accent, p);
    Eye(s, {0.19f, 0.66f}, 0.03f, accent, p);
    float a = p.strike >= 0 ? 100 - 140 * p.strike : 95;
    Vec2 hand{0.35f, 0.1f};
    Vec2 top = hand + Heading(a) * 0.9f;
    AddCapsule(s, hand - Heading(a) * 0.6f, top, 0.06f, Rgb(0.25f, 0.2f, 0.15f));
    Vec2 dir = Heading(a - 90);
    AddPoly(s, {top, top + dir * 0.7f + Heading(a) * -0.15f, top + Heading(a) * -0.12f}, accent);
    AddCapsule(s, {0.1f, 0.3f}, hand, 0.1f, kBody);
}

void Draw(Sprite& s, const std::string& kind, const Pose& p) {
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
};

std::string Lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

std::span<const EnemyPose> EnemyPoses() { return kPoses; }

Color EnemyRimColour(const std::string& kind) {
    for (auto& k : kAccents)
        if (kind == k.kind) return Color::Lerp(Shade(k.accent, 0.8f), Rgb(0.7f, 0.7f, 0.7f), 0.3f);
    return Rgb(0.5f, 0.5f, 0.55f);
}

std::string EnemySpriteName(const std::string& kind, const char* pose, int frame) {
    return Lower(kind) + "_" + pose + "_" + std::to_string(frame);
}

void RegisterEnemyArt() {
    auto& lib = SpriteLibrary::Get();
    if (lib.Has("enemy_bar_fill")) return;
    for (const char* kind : MeleeKindNames())
        for (const auto& pose : kPoses)
            for (int f = 0; f < pose.frames; ++f) {
                Sprite s;
                Draw(s, kind, PoseOf(pose.name, f));
                AddRim(s, kEnemyRimWidth, EnemyRimColour(kind));
                s.ComputeBounds();
                lib.Register(EnemySpriteName(kind, pose.name, f), std::move(s));
            }
    // The health bar: a dark frame and a unit-wide fill growing from its left end.
    Sprite back, fill;
    AddBox(back, {-0.54f, -0.08f}, {0.54f, 0.08f}, Rgb(0.05f, 0.05f, 0.06f, 0.85f));
    AddBox(fill, {0, -0.05f}, {1, 0.05f}, Color::White());
    back.ComputeBounds();
    fill.ComputeBounds();
    lib.Register("enemy_bar_back", std::move(back));
    lib.Register("enemy_bar_fill", std::move(fill));
    // The red slime's burst: spreading red drops.
    for (int f = 0; f < 3; ++f) {
        Sprite s;
        float r = 0.2f + 0.25f * f;
        for (int i = 0; i < 7; ++i) AddDisc(s, Heading(20 + i * 24) * r, 0.12f - 0.03f * f, Rgb(0.9f, 0.15f, 0.12f, 1 - 0.25f * f));
        AddPoly(s, {{-0.5f, -0.45f}, {0.5f, -0.45f}, {0.3f, -0.3f}, {-0.3f, -0.3f}}, Rgb(0.6f, 0.08f, 0.06f));
        s.ComputeBounds();
        lib.Register("slimered_remains_" + std::to_string(f), std::move(s));
    }
    // The placeholder of a hidden enemy: a mound with a sprout.
    Sprite mound;
    AddPoly(mound, {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.3f, -0.25f}, {-0.3f, -0.25f}}, kBody);
    AddPoly(mound, {{0, -0.27f}, {0.12f, 0.0f}, {0.03f, -0.02f}}, Rgb(0.35f, 0.85f, 0.35f));
    mound.ComputeBounds();
    lib.Register("enemy_mound", std::move(mound));
}

}  // namespace vb
