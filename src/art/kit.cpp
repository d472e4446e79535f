/*
 * Builds a Sprite's shapes from simple geometry: polygons, discs and lines, and out of these
 * capsules, stars, arcs, blades and flames. Filled outlines go through AddPoly, which cleans them
 * and fixes their winding; AddRim depends on that winding later. Shapes are appended, so call
 * order is list order and recipes add what lies behind first. Angles are in degrees,
 * counter-clockwise from +x with y up. Fit belongs at the end, once the shapes are in place.
 */
#include <algorithm>
#include <cmath>

#include "art/art.hpp"

namespace vb::art {

namespace {
constexpr float kDeg = kPi / 180.f;

// Shoelace sum, positive for counter-clockwise corners; the index wraps so the last corner pairs
// with the first. The unit square (0,0), (1,0), (1,1), (0,1) sums to 2 and returns 1; listed
// backwards it returns -1.
float SignedArea(const std::vector<Vec2>& p) {
    float a = 0;
    for (size_t i = 0, n = p.size(); i < n; ++i) {
        const Vec2& u = p[i];
        const Vec2& v = p[(i + 1) % n];
        a += u.x * v.y - v.x * u.y;
    }
    return a * 0.5f;
}
}  // namespace

// A k above 1 brightens, but a channel stops at 1 while the others go on rising, which can shift
// the hue. Alpha is kept.
Color Shade(Color c, float k) { return {Clamp01(c.r * k), Clamp01(c.g * k), Clamp01(c.b * k), c.a}; }

Vec2 Rotate(Vec2 p, float degrees) {
    float c = std::cos(degrees * kDeg), s = std::sin(degrees * kDeg);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

Vec2 Heading(float degrees) { return {std::cos(degrees * kDeg), std::sin(degrees * kDeg)}; }

void AddPoly(Sprite& s, std::vector<Vec2> pts, Color c) {
    // Neighbouring points closer than a tenth of a millimetre are one point: sampled
    // outlines and rotated boxes produce them, and they would read as zero-length edges.
    std::vector<Vec2> clean;
    clean.reserve(pts.size());
    for (Vec2 p : pts)
        if (clean.empty() || (p - clean.back()).Length() > 1e-4f) clean.push_back(p);
    while (clean.size() > 1 && (clean.front() - clean.back()).Length() <= 1e-4f) clean.pop_back();
    // Degenerate outlines add no shape, and the caller is not told. The area test below also drops
    // corners that lie on one straight line.
    if (clean.size() < 3) return;
    float area = SignedArea(clean);
    if (std::fabs(area) < 1e-6f) return;
    // Callers may list corners in either direction; the stored order is counter-clockwise.
    if (area < 0) std::reverse(clean.begin(), clean.end());
    Shape sh;
    sh.kind = Shape::Polygon;
    sh.points = std::move(clean);
    sh.color = c;
    s.shapes.push_back(std::move(sh));
}

void AddDisc(Sprite& s, Vec2 centre, float radius, Color c) {
    Shape sh;
    sh.kind = Shape::Circle;
    sh.centre = centre;
    sh.radius = radius;
    sh.color = c;
    s.shapes.push_back(std::move(sh));
}

void AddLine(Sprite& s, Vec2 a, Vec2 b, float width, Color c) {
    Shape sh;
    sh.kind = Shape::Line;
    sh.points = {a, b};
    sh.width = width;
    sh.color = c;
    s.shapes.push_back(std::move(sh));
}

// The discs have half the line's width as radius, so they round its ends and also close the joint
// where two capsules share an end point.
void AddCapsule(Sprite& s, Vec2 a, Vec2 b, float width, Color c) {
    AddLine(s, a, b, width, c);
    AddDisc(s, a, width * 0.5f, c);
    AddDisc(s, b, width * 0.5f, c);
}

// Adds a copy of each present shape, grown by margin and recoloured. Call it after the shapes it
// should surround; later ones get no rim.
void AddRim(Sprite& s, float margin, Color c) {
    std::vector<Shape> rim;
    rim.reserve(s.shapes.size());
    for (const Shape& sh : s.shapes) {
        Shape r = sh;
        r.color = c;
        if (sh.kind == Shape::Circle) {
            r.radius += margin;
        } else if (sh.kind == Shape::Line && sh.points.size() == 2) {
            // The line grows at both ends as well as in width. One of zero length has no
            // direction, so only its width grows.
            Vec2 d = sh.points[1] - sh.points[0];
            float len = d.Length();
            Vec2 u = len > 1e-6f ? d * (1.f / len) : Vec2{0, 0};
            r.points = {sh.points[0] - u * margin, sh.points[1] + u * margin};
            r.width += 2 * margin;
        } else if (sh.kind == Shape::Polygon) {
            // Counter-clockwise (AddPoly makes them so): each corner moves out along the
            // mean of its two edge normals, far enough for both edges to move `margin`.
            const auto& p = sh.points;
            size_t n = p.size();
            // Edge i runs from corner i to the next. A quarter turn clockwise points out of the
            // polygon: the bottom edge (1, 0) gives (0, -1).
            auto normal = [&](size_t i) {
                Vec2 e = p[(i + 1) % n] - p[i];
                float l = e.Length();
                return l > 1e-6f ? Vec2{e.y / l, -e.x / l} : Vec2{0, 0};
            };
            for (size_t i = 0; i < n; ++i) {
                Vec2 a = normal((i + n - 1) % n), b = normal(i);
                Vec2 m = a + b;
                float ml = m.Length();
                // Opposite normals cancel at a folded-back corner; it keeps the position copied
                // from the original.
                if (ml < 1e-6f) continue;
                m = m * (1.f / ml);
                // k is the cosine between the corner's direction and the edge normal. At a square
                // corner it is 0.707, so the corner moves 1.41 margins. The floor of 0.35 stops
                // needle-sharp corners from shooting out beyond about 2.86 margins.
                float k = std::max(0.35f, m.x * b.x + m.y * b.y);
                r.points[i] = p[i] + m * (margin / k);
            }
        }
        rim.push_back(std::move(r));
    }
    // The rim goes in front of the list, behind the originals when drawn. It is collected
    // separately because inserting inside the loop would invalidate the iteration.
    s.shapes.insert(s.shapes.begin(), rim.begin(), rim.end());
}

void AddBox(Sprite& s, Vec2 mn, Vec2 mx, Color c) { AddPoly(s, {mn, {mx.x, mn.y}, mx, {mn.x, mx.y}}, c); }

void AddRotatedBox(Sprite& s, Vec2 centre, Vec2 half, float degrees, Color c) {
    std::vector<Vec2> pts;
    for (Vec2 corner : {Vec2{-half.x, -half.y}, Vec2{half.x, -half.y}, Vec2{half.x, half.y}, Vec2{-half.x, half.y}})
        pts.push_back(centre + Rotate(corner, degrees));
    AddPoly(s, std::move(pts), c);
}

// The first corner lies at phase and is not repeated at the end. No sides gives an empty list,
// which AddPoly ignores.
std::vector<Vec2> RegularPolygon(Vec2 centre, float radius, int sides, float phase) {
    std::vector<Vec2> pts;
    for (int i = 0; i < sides; ++i) pts.push_back(centre + Heading(phase + 360.f * i / sides) * radius);
    return pts;
}

void AddStar(Sprite& s, Vec2 centre, float outer, float inner, int points, Color c, float phase) {
    float step = 360.f / points;
    // The core is the polygon through the inner corners; each point is a triangle on
    // one of its edges.
    std::vector<Vec2> core;
    for (int i = 0; i < points; ++i) core.push_back(centre + Heading(phase + step * (i + 0.5f)) * inner);
    AddPoly(s, core, c);
    for (int i = 0; i < points; ++i) {
        Vec2 tip = centre + Heading(phase + step * i) * outer;
        // Core corners sit half a step off the tips. With 4 points, tip 0 at phase stands between
        // core 3 at phase - 45 and core 0 at phase + 45, hence the wrapping index.
        AddPoly(s, {core[(i + points - 1) % points], core[i], tip}, c);
    }
}

void AddArc(Sprite& s, Vec2 centre, float r0, float r1, float a0, float a1, Color c, int segments) {
    // Zero or less picks the count from the sweep: 90 degrees gives 7 + 1 = 8 pieces.
    if (segments <= 0) segments = std::max(2, static_cast<int>(std::fabs(a1 - a0) / 12.f) + 1);
    for (int i = 0; i < segments; ++i) {
        float u = a0 + (a1 - a0) * i / segments, v = a0 + (a1 - a0) * (i + 1) / segments;
        // With r0 at 0 the two inner corners coincide, AddPoly merges them and the piece becomes a
        // wedge.
        AddPoly(s, {centre + Heading(u) * r0, centre + Heading(v) * r0, centre + Heading(v) * r1, centre + Heading(u) * r1}, c);
    }
}

void AddBlade(Sprite& s, Vec2 hand, float degrees, float length, float width, Color blade, Color guard, Color grip) {
    Vec2 d = Heading(degrees), n = Heading(degrees + 90);
    float hw = width * 0.5f;
    // The hand holds the grip; the guard sits just past the fist.
    Vec2 pommel = hand - d * 0.07f, guardAt = hand + d * 0.06f;
    AddCapsule(s, pommel, guardAt, 0.045f, grip);
    // Length counts from the guard, so the tip lies length + 0.06 from the hand. The blade keeps
    // its full width up to the shoulder at 84 percent, then tapers.
    Vec2 root = guardAt + d * 0.015f, shoulder = guardAt + d * (length * 0.84f), tip = guardAt + d * length;
    AddPoly(s, {root - n * hw, shoulder - n * hw, tip, shoulder + n * hw, root + n * hw}, blade);
    // A lighter edge along one side catches the light and keeps the blade readable small.
    AddPoly(s, {root + n * (hw * 0.1f), tip, shoulder + n * hw, root + n * hw},
            Color::Lerp(blade, Color::White(), 0.55f));
    AddPoly(s, {guardAt - n * 0.11f + d * 0.015f, guardAt + n * 0.11f + d * 0.015f, guardAt + n * 0.11f - d * 0.02f,
                guardAt - n * 0.11f - d * 0.02f},
            guard);
}

// The disc rests on base and its top is at base + width, so height has to exceed width for the
// tongue to rise above it. Lean shifts only the tip sideways.
void AddFlame(Sprite& s, Vec2 base, float width, float height, float lean, Color c) {
    float r = width * 0.5f;
    Vec2 centre = base + Vec2{0, r};
    AddDisc(s, centre, r, c);
    // The tongue's sides touch the base circle, so the pair reads as one teardrop.
    AddPoly(s, {centre + Vec2{-r, 0}, centre + Vec2{r, 0}, base + Vec2{lean, height}}, c);
}

// Centres the sprite on the origin and scales its longer side to size, keeping proportions: 2 by 1
// fitted to 0.5 becomes 0.5 by 0.25. The sprite needs some extent, since the longer side is the
// divisor.
Sprite Fit(Sprite s, float size) {
    s.ComputeBounds();
    Vec2 mid = (s.boundsMin + s.boundsMax) * 0.5f, ext = s.size();
    float k = size / std::max(ext.x, ext.y);
    TransformShapes(s, [&](Vec2 q) { return (q - mid) * k; }, k);
    s.ComputeBounds();
    return s;
}

}  // namespace vb::art
