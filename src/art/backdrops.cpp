// Parallax backdrops. Each layer is a silhouette under a height outline (and, for caves,
// above a ceiling outline). Outlines are built only from sines with a whole number of
// cycles across the layer and from features placed by wrapped distance, so they are
// periodic in the layer width and copies placed side by side join without a seam.
#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "art/art.hpp"

namespace vb::art {

namespace {

constexpr float kWidth = 60.f;
constexpr float kNone = -std::numeric_limits<float>::infinity();

// Signed distance from the feature at `c`, taken around the layer's wrap.
float Wrapped(float x, float c) {
    float d = x - c;
    return d - kWidth * std::round(d / kWidth);
}

float Wave(float x, int cycles, float phase) { return std::sin(2 * kPi * cycles * x / kWidth + phase); }

struct Peak {
    float c, height, slope;
};
struct Pine {
    float c, height, half;
};
struct Spike {
    float c, length, half;
};
struct Tower {
    float c, half, height, roof;  // roof > 0: a spire that tall; 0: battlements
};
struct Wall {
    float c, half, height, broken;  // broken: how far the top falls toward its right end
};

float Triangle(float x, float c, float h, float half) {
    float d = std::fabs(Wrapped(x, c));
    return d < half ? h * (1 - d / half) : kNone;
}

// A pine: stacked tiers widening downward over a short trunk.
float PineAt(float x, float ground, const Pine& t) {
    float d = std::fabs(Wrapped(x, t.c));
    if (d > t.half) return kNone;
    constexpr int kTiers = 4;
    float top = ground + t.height, trunkTop = ground + t.height * 0.22f;
    float tier = (top - trunkTop) / (0.7f * (kTiers - 1) + 1);
    float y = d < 0.16f ? trunkTop + 0.2f : kNone;
    for (int j = 0; j < kTiers; ++j) {
        float apex = top - j * tier * 0.7f;
        float half = t.half * (0.35f + 0.65f * (j + 1) / kTiers);
        if (d < half) y = std::max(y, apex - d * tier / half);
    }
    return y;
}

// ---- Act 1: dusk forest. ----
constexpr Peak kMountains[] = {{-22, 6.5f, 0.72f}, {-10, 3.6f, 0.95f}, {2, 8.2f, 0.68f}, {15, 5.2f, 0.8f}, {26, 3.4f, 1.05f}};
constexpr Pine kPines[] = {{-27, 8.4f, 1.9f}, {-21.5f, 6.0f, 1.5f}, {-16, 10.5f, 2.3f}, {-9, 7.0f, 1.7f}, {-4.5f, 5.2f, 1.3f},
                           {2, 9.4f, 2.1f},   {8.5f, 6.6f, 1.6f},  {13, 11.0f, 2.4f},  {19.5f, 7.6f, 1.8f}, {25, 5.6f, 1.4f}};

float Act1Far(float x) {
    float y = -4 + 1.2f * Wave(x, 2, 0.4f) + 0.6f * Wave(x, 5, 1.7f);
    for (auto& p : kMountains) {
        float d = std::fabs(Wrapped(x, p.c));
        y = std::max(y, -4 + p.height - d * p.slope);
    }
    return y + 0.25f * Wave(x, 23, 0.9f) + 0.12f * Wave(x, 41, 2.1f);
}

float Act1Near(float x) {
    float ground = -5.4f + 0.35f * Wave(x, 3, 0.3f) + 0.2f * Wave(x, 7, 1.1f);
    float y = ground;
    for (auto& t : kPines) y = std::max(y, PineAt(x, -5.4f, t));
    return y;
}

// ---- Act 2: violet caves. ----
struct Pillar {
    float c, half;
};
constexpr Pillar kPillars[] = {{-17, 1.3f}, {9, 1.8f}};
constexpr Spike kStalactitesFar[] = {{-25, 3.0f, 0.8f}, {-8, 4.2f, 1.0f}, {-2, 2.4f, 0.6f}, {19, 3.6f, 0.9f}, {24, 2.0f, 0.6f}};
constexpr Spike kStalagmites[] = {{-26, 4.5f, 0.9f}, {-20, 2.6f, 0.6f}, {-12, 6.2f, 1.1f}, {-5, 3.4f, 0.7f},
                                  {3, 5.0f, 1.0f},   {10, 2.8f, 0.6f},  {17, 7.0f, 1.2f},  {24, 3.8f, 0.8f}};
constexpr Spike kStalactitesNear[] = {{-23, 3.6f, 0.8f}, {-14, 2.2f, 0.5f}, {-1, 4.4f, 0.9f}, {7, 2.6f, 0.6f}, {21, 3.2f, 0.7f}};

// Pillars flare into mounds where they meet the floor and the roof.
float Flare(float x, const Pillar& p) {
    float d = std::fabs(Wrapped(x, p.c)), reach = p.half * 3.5f;
    if (d >= reach) return 0;
    float k = 1 - d / reach;
    return 2.6f * k * k;
}

float Act2FarGround(float x) {
    float y = -6 + 0.9f * Wave(x, 2, 1.3f) + 0.45f * Wave(x, 5, 0.2f) + 0.15f * Wave(x, 19, 0.7f);
    for (auto& p : kPillars) y += Flare(x, p);
    return y;
}

float Act2FarCeiling(float x) {
    float hang = 1.6f + 0.7f * Wave(x, 3, 2.2f) + 0.35f * Wave(x, 8, 0.5f);
    for (auto& s : kStalactitesFar) hang = std::max(hang, 1.4f + Triangle(x, s.c, s.length, s.half));
    for (auto& p : kPillars) {
        hang += Flare(x, p);
        if (std::fabs(Wrapped(x, p.c)) < p.half) return -10;
    }
    return 10 - hang;
}

float Act2NearGround(float x) {
    float y = -5.6f + 0.4f * Wave(x, 3, 0.9f) + 0.2f * Wave(x, 11, 1.6f);
    for (auto& s : kStalagmites) y = std::max(y, -5.8f + Triangle(x, s.c, s.length, s.half));
    return y;
}

float Act2NearCeiling(float x) {
    float hang = 0.8f + 0.4f * Wave(x, 4, 0.1f) + 0.2f * Wave(x, 9, 2.4f);
    for (auto& s : kStalactitesNear) hang = std::max(hang, 0.6f + Triangle(x, s.c, s.length, s.half));
    return 7 - hang;
}

// ---- Act 3: the burning citadel. ----
constexpr Tower kTowers[] = {{-24, 1.3f, 7.0f, 2.6f}, {-18, 2.4f, 5.0f, 0}, {-11, 1.0f, 9.5f, 3.2f}, {-4, 3.2f, 6.2f, 0},
                             {1, 1.2f, 10.0f, 3.4f},  {6, 2.6f, 7.4f, 0},   {13, 1.1f, 8.6f, 3.0f}, {20, 2.2f, 4.6f, 0},
                             {26, 1.0f, 6.4f, 2.2f}};
constexpr Wall kWalls[] = {{-23, 3.5f, 6.5f, 3.0f}, {-11, 2.6f, 4.2f, 1.6f}, {-1, 4.0f, 8.0f, 4.5f}, {12, 3.0f, 5.2f, 2.2f}, {22, 2.5f, 3.6f, 1.4f}};

float TowerAt(float x, float base, const Tower& t) {
    float w = Wrapped(x, t.c), d = std::fabs(w);
    if (t.roof > 0) {
        // A spire's roof overhangs the shaft a little.
        if (d < t.half * 1.25f && d >= t.half) return base + t.height - 0.3f;
        if (d < t.half) return base + t.height + std::max(0.f, t.roof * (1 - d / (t.half * 1.25f)) - 0.3f);
        return kNone;
    }
    if (d >= t.half) return kNone;
    // Battlements: merlons every 0.8 m along the top.
    float m = std::fmod(w + t.half, 0.8f);
    return base + t.height + (m < 0.45f ? 0.55f : 0.f);
}

float Act3Far(float x) {
    float base = -5 + 0.7f * Wave(x, 2, 2.0f) + 0.35f * Wave(x, 6, 0.4f);
    float y = base;
    for (auto& t : kTowers) y = std::max(y, TowerAt(x, -5, t));
    return y;
}

float Act3Near(float x) {
    float base = -5.8f + 0.3f * Wave(x, 4, 1.2f) + 0.25f * Wave(x, 13, 0.6f);
    float y = base + 0.5f * std::max(0.f, Wave(x, 29, 0.3f));  // rubble
    for (auto& w : kWalls) {
        float d = Wrapped(x, w.c);
        if (std::fabs(d) >= w.half) continue;
        float t = (d / w.half + 1) * 0.5f;  // 0 at the left end, 1 at the right
        float top = -5.8f + w.height - w.broken * t * t + 0.35f * Wave(x, 47, 0.0f) * t;
        y = std::max(y, top);
    }
    return y;
}

// ---- Act 1, under the wood: the hollow, a cave of earth and roots. ----
struct Boulder {
    float c, half, height;
};
constexpr Boulder kHollowMounds[] = {{-24, 4.0f, 2.6f}, {-13, 5.5f, 3.8f}, {-2, 3.2f, 2.0f}, {8, 6.0f, 4.4f}, {20, 4.4f, 2.9f}};
constexpr Spike kHollowRootsFar[] = {{-27, 3.4f, 0.35f}, {-19, 2.2f, 0.3f}, {-15.5f, 4.6f, 0.4f}, {-6, 3.0f, 0.3f},
                                     {1, 5.2f, 0.45f},   {5.5f, 2.4f, 0.3f}, {13, 3.8f, 0.35f},  {23, 4.4f, 0.4f}};
constexpr Boulder kHollowStones[] = {{-25, 2.2f, 1.9f}, {-16, 1.4f, 1.2f}, {-7, 2.8f, 2.4f}, {4, 1.8f, 1.5f}, {14, 3.0f, 2.2f}, {24, 1.5f, 1.4f}};
constexpr Spike kHollowRootsNear[] = {{-22, 2.8f, 0.3f}, {-17.5f, 1.6f, 0.22f}, {-9, 3.4f, 0.32f}, {-3.5f, 2.0f, 0.25f},
                                      {6, 3.0f, 0.3f},   {11.5f, 1.8f, 0.22f},  {18, 3.6f, 0.34f}, {26, 2.2f, 0.25f}};
struct Mushroom {
    float x, height, cap;
};
constexpr Mushroom kHollowMushrooms[] = {{-20.5f, 0.9f, 0.55f}, {-11.5f, 0.6f, 0.4f}, {-0.5f, 1.1f, 0.65f}, {9.5f, 0.7f, 0.45f}, {21, 0.95f, 0.5f}};

// A rounded mound: a half ellipse.
float Mound(float x, float base, const Boulder& b) {
    float d = Wrapped(x, b.c) / b.half;
    return std::fabs(d) < 1 ? base + b.height * std::sqrt(1 - d * d) : kNone;
}

float HollowFarGround(float x) {
    float y = -6.2f + 0.5f * Wave(x, 3, 0.8f) + 0.25f * Wave(x, 7, 2.0f);
    for (auto& b : kHollowMounds) y = std::max(y, Mound(x, -6.6f, b));
    return y + 0.1f * Wave(x, 31, 0.4f);
}

float HollowFarCeiling(float x) {
    float hang = 2.2f + 0.9f * Wave(x, 2, 0.6f) + 0.4f * Wave(x, 5, 2.7f) + 0.12f * Wave(x, 23, 1.3f);
    for (auto& r : kHollowRootsFar) hang = std::max(hang, 2.0f + Triangle(x, r.c, r.length, r.half));
    return 10 - hang;
}

float HollowNearGround(float x) {
    float y = -5.9f + 0.3f * Wave(x, 4, 1.4f) + 0.15f * Wave(x, 9, 0.2f);
    for (auto& b : kHollowStones) y = std::max(y, Mound(x, -6.1f, b));
    return y;
}

float HollowNearCeiling(float x) {
    float hang = 0.9f + 0.45f * Wave(x, 3, 2.0f) + 0.2f * Wave(x, 8, 0.9f);
    for (auto& r : kHollowRootsNear) hang = std::max(hang, 0.8f + Triangle(x, r.c, r.length, r.half));
    return 7 - hang;
}

// ---- Act 1, past the wood: the ruins of the old watch on the ridge. ----
struct Pier {
    float c, half, height;
};
// An aqueduct of five piers, its deck broken in two places; arches are drawn between them.
constexpr Pier kAqueduct[] = {{-21, 0.7f, 7.2f}, {-14, 0.7f, 7.2f}, {-7, 0.7f, 6.0f}, {0, 0.7f, 7.2f}, {7, 0.7f, 4.2f}};
constexpr float kArchSpan = 7.f, kRidgeAt = -5.4f;
struct Column3 {
    float c, half, height;
};
constexpr Column3 kColumns[] = {{-25, 0.45f, 6.2f}, {-19.5f, 0.45f, 3.1f}, {-9, 0.5f, 7.4f}, {-4.5f, 0.45f, 2.2f},
                                {5, 0.5f, 5.6f},    {12, 0.45f, 4.0f},    {19, 0.5f, 6.8f}, {24.5f, 0.45f, 1.6f}};

float RuinsRidge(float x) { return kRidgeAt + 0.9f * Wave(x, 1, 0.3f) + 0.5f * Wave(x, 3, 1.9f) + 0.15f * Wave(x, 17, 0.5f); }

float RuinsFar(float x) {
    float y = RuinsRidge(x);
    for (auto& p : kAqueduct)
        if (std::fabs(Wrapped(x, p.c)) < p.half) y = std::max(y, kRidgeAt + p.height);
    // A round tower stump on the far end of the ridge.
    float d = std::fabs(Wrapped(x, 17));
    if (d < 1.8f) y = std::max(y, kRidgeAt + 5.0f - (d > 1.5f ? 0.6f : 0) + 0.35f * Wave(x, 53, 0.2f) * (d < 1.2f));
    return y;
}

float RuinsNear(float x) {
    float y = -6.0f + 0.3f * Wave(x, 2, 2.2f) + 0.35f * std::max(0.f, Wave(x, 19, 0.7f)) + 0.15f * Wave(x, 37, 1.0f);
    for (auto& c : kColumns) {
        float d = std::fabs(Wrapped(x, c.c));
        if (d >= c.half) continue;
        // Broken tops lean: the break falls to one side.
        float t = Wrapped(x, c.c) / c.half;
        y = std::max(y, -6.0f + c.height - 0.35f * (t + 1) * (static_cast<int>(c.c) % 2 ? 1 : -1));
    }
    return y;
}

void CheckAct(int act) {
    if (act < 1 || act > kSceneries) throw std::invalid_argument("no backdrop for scenery " + std::to_string(act));
}

// The playfield in front (tiles, the hero, enemies) is near black, so even the near
// layer stays a few steps lighter and tinted by the act's air.
struct Palette {
    Color skyTop, skyMid, skyLow;
    Color orb, far, near;
    Vec2 orbAt;
    float orbRadius;
};

const Palette kPalettes[kSceneries] = {
    {Rgb(0.07f, 0.14f, 0.22f), Rgb(0.22f, 0.40f, 0.44f), Rgb(0.96f, 0.56f, 0.30f), Rgb(1.0f, 0.72f, 0.36f), Rgb(0.22f, 0.35f, 0.38f),
     Rgb(0.11f, 0.19f, 0.2f), {8, -2.5f}, 2.6f},
    {Rgb(0.05f, 0.03f, 0.09f), Rgb(0.20f, 0.11f, 0.30f), Rgb(0.44f, 0.26f, 0.54f), Rgb(0.88f, 0.82f, 1.0f), Rgb(0.3f, 0.19f, 0.4f),
     Rgb(0.18f, 0.1f, 0.25f), {-8, 4}, 1.8f},
    {Rgb(0.10f, 0.02f, 0.03f), Rgb(0.46f, 0.08f, 0.05f), Rgb(0.96f, 0.36f, 0.10f), Rgb(0.92f, 0.24f, 0.10f), Rgb(0.38f, 0.11f, 0.09f),
     Rgb(0.24f, 0.07f, 0.07f), {0, -3}, 5.0f},
    // The hollow: no sky, only the far glow of the way out.
    {Rgb(0.03f, 0.03f, 0.025f), Rgb(0.09f, 0.12f, 0.08f), Rgb(0.17f, 0.27f, 0.20f), Rgb(0.80f, 0.95f, 0.55f), Rgb(0.17f, 0.22f, 0.15f),
     Rgb(0.10f, 0.13f, 0.09f), {9, -1}, 0},
    // The ruins under a cold moon.
    {Rgb(0.05f, 0.06f, 0.13f), Rgb(0.26f, 0.28f, 0.40f), Rgb(0.70f, 0.58f, 0.60f), Rgb(0.93f, 0.93f, 0.85f), Rgb(0.26f, 0.28f, 0.37f),
     Rgb(0.14f, 0.15f, 0.21f), {3.5f, 3.6f}, 1.3f},
};

// Fills between the layer's bottom and its ground outline, and between its ceiling
// outline and its top, with vertical strips. The outline is sampled finely, then points
// that lie on a straight run are dropped, so flanks and slopes cost one strip each.
void AddSilhouette(Sprite& s, int act, Layer layer, Color c) {
    LayerFrame f = LayerSize(layer);
    constexpr float kStep = 0.05f;
    int n = static_cast<int>(std::lround(f.width / kStep));
    auto sample = [&](auto outline) {
        std::vector<Vec2> pts;
        for (int i = 0; i <= n; ++i) {
            float x = -f.width / 2 + f.width * i / n;
            pts.push_back({x, outline(x)});
        }
        // A point is dropped only while the straight line from the last kept point to
        // the one after it passes every point skipped so far.
        std::vector<Vec2> kept{pts.front()};
        size_t anchor = 0;
        for (size_t i = 1; i + 1 < pts.size(); ++i) {
            Vec2 a = pts[anchor], next = pts[i + 1];
            bool straight = true;
            for (size_t j = anchor + 1; j <= i && straight; ++j) {
                float t = (pts[j].x - a.x) / (next.x - a.x);
                straight = std::fabs(a.y + (next.y - a.y) * t - pts[j].y) <= 0.004f;
            }
            if (!straight) {
                kept.push_back(pts[i]);
                anchor = i;
            }
        }
        kept.push_back(pts.back());
        return kept;
    };
    auto ground = sample([&](float x) { return std::max(GroundOutline(act, layer, x), f.bottom + 0.01f); });
    for (size_t i = 0; i + 1 < ground.size(); ++i)
        AddPoly(s, {{ground[i].x, f.bottom}, {ground[i + 1].x, f.bottom}, ground[i + 1], ground[i]}, c);
    auto ceiling = sample([&](float x) { return std::max(CeilingOutline(act, layer, x), f.bottom); });
    for (size_t i = 0; i + 1 < ceiling.size(); ++i)
        AddPoly(s, {ceiling[i], ceiling[i + 1], {ceiling[i + 1].x, f.top()}, {ceiling[i].x, f.top()}}, c);
}

// Accents sit well inside the edges so they never cut across a seam.
void AddAccents(Sprite& s, int act, Layer layer) {
    if (act == 1 && layer == Layer::Near) {
        constexpr Vec2 kFlies[] = {{-24, -3.2f}, {-17.5f, -2.1f}, {-11, -3.8f}, {-3, -2.6f}, {5, -3.5f}, {10.5f, -1.8f}, {17, -3.0f}, {23, -2.4f}};
        for (Vec2 q : kFlies) {
            AddDisc(s, q, 0.16f, Rgb(0.9f, 1.0f, 0.5f, 0.25f));
            AddDisc(s, q, 0.06f, Rgb(0.95f, 1.0f, 0.6f));
        }
    } else if (act == 2 && layer == Layer::Near) {
        struct Crystal {
            float x, size;
            Color c;
        };
        const Crystal kCrystals[] = {{-22.5f, 0.6f, Rgb(0.72f, 0.5f, 1.0f)}, {-8, 0.45f, Rgb(0.4f, 0.9f, 1.0f)},
                                     {6.5f, 0.7f, Rgb(0.72f, 0.5f, 1.0f)},  {20.5f, 0.5f, Rgb(0.4f, 0.9f, 1.0f)}};
        for (auto& k : kCrystals) {
            float y = GroundOutline(2, Layer::Near, k.x) - k.size * 0.35f;
            AddDisc(s, {k.x, y + k.size * 0.5f}, k.size * 1.1f, k.c.WithAlpha(0.18f));
            for (float lean : {-14.f, 0.f, 16.f}) {
                float h = k.size * (lean == 0 ? 1.6f : 1.0f);
                Vec2 up = Heading(90 - lean), side = Heading(-lean);
                Vec2 b{k.x + lean * 0.012f, y};
                AddPoly(s, {b - side * (k.size * 0.18f), b + side * (k.size * 0.18f), b + side * (k.size * 0.18f) + up * (h * 0.75f), b + up * h,
                            b - side * (k.size * 0.18f) + up * (h * 0.75f)},
                        k.c);
            }
        }
    } else if (act == 4 && layer == Layer::Far) {
        // Glow-worms on their threads under the far roof.
        for (float x = -26; x < 27; x += 3.3f) {
            float top = HollowFarCeiling(x), len = 0.6f + 0.5f * (1 + Wave(x, 7, 0.5f));
            AddLine(s, {x, top - 0.05f}, {x, top - len}, 0.03f, Rgb(0.55f, 0.85f, 0.75f, 0.35f));
            AddDisc(s, {x, top - len}, 0.18f, Rgb(0.5f, 1.0f, 0.85f, 0.22f));
            AddDisc(s, {x, top - len}, 0.07f, Rgb(0.7f, 1.0f, 0.9f));
        }
    } else if (act == 4 && layer == Layer::Near) {
        for (auto& m : kHollowMushrooms) {
            float base = HollowNearGround(m.x) - 0.15f;
            Color cap = Rgb(0.95f, 0.78f, 0.42f);
            AddDisc(s, {m.x, base + m.height}, m.cap * 2.2f, cap.WithAlpha(0.14f));
            AddBox(s, {m.x - 0.07f, base}, {m.x + 0.07f, base + m.height}, Rgb(0.62f, 0.58f, 0.45f));
            AddArc(s, {m.x, base + m.height}, 0, m.cap, 0, 180, cap, 8);
            AddDisc(s, {m.x - m.cap * 0.35f, base + m.height + m.cap * 0.4f}, m.cap * 0.12f, Rgb(1, 0.95f, 0.8f));
        }
    } else if (act == 5 && layer == Layer::Far) {
        const Palette& p = kPalettes[4];
        // The arches between the piers and the deck over them, broken where a pier fell.
        for (size_t i = 0; i + 1 < std::size(kAqueduct); ++i) {
            const Pier &a = kAqueduct[i], &b = kAqueduct[i + 1];
            float top = kRidgeAt + std::min(a.height, b.height);
            float r1 = (kArchSpan - 2 * a.half) / 2, mid = (a.c + b.c) / 2;
            AddArc(s, {mid, top - 1.2f - r1 * 0.2f}, r1 - 0.55f, r1 + 0.02f, 0, 180, p.far, 12);
            if (a.height == b.height) AddBox(s, {a.c - a.half, top - 0.55f}, {b.c + b.half, top}, p.far);
        }
        // Moonlit windows in the tower stump.
        AddBox(s, {16.7f, kRidgeAt + 2.6f}, {17.3f, kRidgeAt + 3.5f}, Rgb(0.85f, 0.85f, 0.7f, 0.55f));
    } else if (act == 5 && layer == Layer::Near) {
        const Palette& p = kPalettes[4];
        for (auto& c : kColumns) {
            float top = -6.0f + c.height;
            // A capital on the whole columns, ivy on every one.
            if (c.height > 5) AddBox(s, {c.c - c.half * 1.6f, top - 0.55f}, {c.c + c.half * 1.6f, top - 0.3f}, p.near);
            for (int k = 0; k < 4; ++k) {
                float y = -5.5f + (c.height - 1.2f) * (k + 0.5f) / 4.f;
                AddDisc(s, {c.c + (k % 2 ? c.half * 0.8f : -c.half * 0.7f), y}, 0.22f, Rgb(0.16f, 0.26f, 0.17f));
            }
        }
        // A torn banner on the tallest column.
        Color cloth = Rgb(0.45f, 0.12f, 0.10f);
        AddPoly(s, {{-8.5f, 0.4f}, {-7.85f, 0.4f}, {-7.85f, -0.9f}, {-8.45f, -1.4f}}, cloth);
        AddPoly(s, {{-7.85f, 0.4f}, {-7.2f, 0.4f}, {-7.3f, -1.3f}, {-7.85f, -0.9f}}, cloth);
    } else if (act == 3 && layer == Layer::Far) {
        for (auto& t : kTowers) {
            if (std::fabs(t.c) > 27) continue;
            for (int row = 0; row < 3; ++row) {
                float y = -5 + t.height * (0.45f + 0.17f * row);
                float hw = std::min(0.22f, t.half * 0.25f);
                AddBox(s, {t.c - hw, y}, {t.c + hw, y + 0.5f}, Rgb(1.0f, 0.62f, 0.18f));
            }
        }
    } else if (act == 3 && layer == Layer::Near) {
        for (auto& w : kWalls) {
            Vec2 at{w.c - w.half * 0.45f, Act3Near(w.c - w.half * 0.45f) - 0.1f};
            AddFlame(s, at, 1.0f, 2.4f, 0.3f, Rgb(0.95f, 0.3f, 0.06f, 0.9f));
            AddFlame(s, at + Vec2{0.1f, 0}, 0.55f, 1.4f, 0.2f, Rgb(1.0f, 0.7f, 0.2f));
        }
        constexpr Vec2 kEmbers[] = {{-25, 2.5f}, {-19, 4.0f}, {-14, 1.2f}, {-6, 5.0f}, {-2, 3.0f}, {4, 4.6f}, {9, 1.8f}, {15, 3.6f}, {19, 5.2f}, {25, 2.0f}};
        for (Vec2 q : kEmbers) AddDisc(s, q, 0.09f, Rgb(1.0f, 0.6f, 0.2f, 0.85f));
    }
}

}  // namespace

const char* SceneryPalette(int scenery) {
    CheckAct(scenery);
    static const char* const kNames[kSceneries] = {"act1", "act2", "act3", "cave", "ruins"};
    return kNames[scenery - 1];
}

LayerFrame LayerSize(Layer layer) { return layer == Layer::Far ? LayerFrame{kWidth, 20, -10} : LayerFrame{kWidth, 14, -7}; }

float GroundOutline(int act, Layer layer, float x) {
    CheckAct(act);
    bool far = layer == Layer::Far;
    switch (act) {
        case 1: return far ? Act1Far(x) : Act1Near(x);
        case 2: return far ? Act2FarGround(x) : Act2NearGround(x);
        case 3: return far ? Act3Far(x) : Act3Near(x);
        case 4: return far ? HollowFarGround(x) : HollowNearGround(x);
        default: return far ? RuinsFar(x) : RuinsNear(x);
    }
}

float CeilingOutline(int act, Layer layer, float x) {
    CheckAct(act);
    if (act == 2) return layer == Layer::Far ? Act2FarCeiling(x) : Act2NearCeiling(x);
    if (act == 4) return layer == Layer::Far ? HollowFarCeiling(x) : HollowNearCeiling(x);
    return LayerSize(layer).top();
}

Sprite BuildSky(int act) {
    CheckAct(act);
    const Palette& p = kPalettes[act - 1];
    Sprite s;
    // One-metre bands over the whole height: wherever the layer ends up against the
    // camera's 14 m view, some of the gradient shows.
    constexpr float kHalfW = 40, kHalfH = 20;
    for (float y = kHalfH; y > -kHalfH; y -= 1) {
        float t = Clamp01((kHalfH - (y - 0.5f)) / (2 * kHalfH));
        Color c = t < 0.55f ? Color::Lerp(p.skyTop, p.skyMid, t / 0.55f) : Color::Lerp(p.skyMid, p.skyLow, (t - 0.55f) / 0.45f);
        AddBox(s, {-kHalfW, y - 1}, {kHalfW, y}, c);
    }
    if (act == 1) {
        constexpr Vec2 kStars[] = {{-17, 8.5f}, {-12, 6.5f}, {-7.5f, 9}, {-3, 7.2f}, {2, 8.8f}, {6, 6.2f}, {11, 7.8f}, {15, 6.8f}, {19, 9.2f}};
        for (Vec2 q : kStars) AddDisc(s, q, 0.07f, Rgb(1, 1, 0.9f, 0.8f));
    }
    if (act == 4) {
        // Deep in the earth: a dim glow where the way out lies, and shafts of it falling.
        for (float k : {3.5f, 2.2f, 1.2f}) AddDisc(s, p.orbAt, k, p.orb.WithAlpha(0.06f));
        for (float x : {-14.f, -3.f, 5.f, 15.f})
            AddPoly(s, {{x - 0.8f, 20}, {x + 0.8f, 20}, {x + 4.3f, -20}, {x + 1.7f, -20}}, p.orb.WithAlpha(0.05f));
        return s;
    }
    if (act == 5) {
        constexpr Vec2 kStars[] = {{-18, 9}, {-14, 6.8f}, {-5, 8.2f}, {-1, 6.4f}, {3.5f, 9.4f}, {8, 7.4f}, {12.5f, 8.6f}, {17, 6.2f}};
        for (Vec2 q : kStars) AddDisc(s, q, 0.06f, Rgb(0.9f, 0.92f, 1, 0.75f));
        // Wisps of cloud low over the ridge.
        constexpr Vec2 kWisps[] = {{-15, -0.6f}, {-6, 0.9f}, {9, -1.2f}, {16, 0.5f}};
        for (Vec2 q : kWisps) {
            AddBox(s, {q.x - 3.2f, q.y}, {q.x + 3.2f, q.y + 0.18f}, Rgb(0.62f, 0.56f, 0.66f, 0.3f));
            AddBox(s, {q.x - 1.8f, q.y + 0.18f}, {q.x + 2.2f, q.y + 0.32f}, Rgb(0.62f, 0.56f, 0.66f, 0.22f));
        }
    }
    for (float k : {2.4f, 1.7f, 1.25f}) AddDisc(s, p.orbAt, p.orbRadius * k, p.orb.WithAlpha(0.09f));
    AddDisc(s, p.orbAt, p.orbRadius, p.orb);
    if (act == 5) AddDisc(s, p.orbAt + Vec2{0.7f, 0.5f}, 0.45f, Shade(p.orb, 0.9f));
    if (act == 2) {
        // Craters keep the moon from reading as a hole in the sky.
        AddDisc(s, p.orbAt + Vec2{0.5f, 0.4f}, 0.36f, Shade(p.orb, 0.88f));
        AddDisc(s, p.orbAt + Vec2{-0.55f, -0.3f}, 0.24f, Shade(p.orb, 0.88f));
    }
    if (act == 3) {
        for (float y : {-2.5f, -0.8f}) AddBox(s, {-8, y}, {8, y + 0.3f}, Rgb(0.35f, 0.06f, 0.05f, 0.55f));
        constexpr Vec2 kAsh[] = {{-16, 3}, {-11, 6.5f}, {-7, 2}, {-3, 8}, {4, 5.5f}, {8, 7.5f}, {12, 3.5f}, {17, 6}};
        for (Vec2 q : kAsh) AddDisc(s, q, 0.1f, Rgb(1.0f, 0.55f, 0.25f, 0.7f));
    }
    return s;
}

Sprite BuildLayer(int act, Layer layer) {
    CheckAct(act);
    const Palette& p = kPalettes[act - 1];
    Sprite s;
    // An invisible frame first, so the sprite's bounds are the tiling size whatever the
    // silhouette's own height.
    LayerFrame f = LayerSize(layer);
    AddBox(s, {-f.width / 2, f.bottom}, {f.width / 2, f.top()}, p.far.WithAlpha(0));
    AddSilhouette(s, act, layer, layer == Layer::Far ? p.far : p.near);
    AddAccents(s, act, layer);
    s.ComputeBounds();
    return s;
}

}  // namespace vb::art
