/*
 * Records drawing calls as a flat list of ops, with polygon points and text characters kept in two
 * pools that ops refer to by start and count. Begin empties the list and sets the measurer and
 * screen size, the drawing methods append, and the result can then be compared, swapped, bounded
 * or replayed. Because ops hold indices into the pools, ops and pools must be cleared and swapped
 * together. Sprites are held by pointer, so each must still be alive when Bounds or Replay runs.
 */
#include "platform/draw_list.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vb {

void DrawList::Begin(Renderer& measure, int w, int h) {
    Reset();
    measure_ = &measure;
    w_ = w;
    h_ = h;
}

// Leaves the measurer and size as they are. Clearing the vectors keeps their capacity, so a reused
// list need not allocate again for a recording of similar size.
void DrawList::Reset() {
    ops_.clear();
    points_.clear();
    text_.clear();
}

// The op starts zeroed, so callers fill in only what their kind uses. The reference holds until
// the next Add, which may move the ops.
DrawList::Op& DrawList::Add(Kind k, Color c) {
    Op op{};
    op.kind = k;
    op.color = c;
    ops_.push_back(op);
    return ops_.back();
}

void DrawList::FillPolygon(const Vec2* pts, int n, Color c) {
    // Calls that would show nothing leave no op, so two recordings that differ only in such calls
    // still compare equal.
    if (n < 3 || c.a <= 0) return;
    Op& op = Add(Kind::Polygon, c);
    // Read before the append, so it is the index of this polygon's first point: with 4 points
    // already pooled, a triangle gets first 4 and count 3.
    op.first = static_cast<uint32_t>(points_.size());
    op.count = static_cast<uint32_t>(n);
    points_.insert(points_.end(), pts, pts + n);
}

void DrawList::FillCircle(Vec2 centre, float radius, Color c) {
    if (radius <= 0 || c.a <= 0) return;
    Op& op = Add(Kind::Circle, c);
    op.a = centre;
    op.f = radius;
}

void DrawList::Line(Vec2 a, Vec2 b, float width, Color c) {
    if (c.a <= 0) return;
    Op& op = Add(Kind::Line, c);
    op.a = a;
    op.b = b;
    op.f = width;
}

void DrawList::FillRect(Vec2 mn, Vec2 mx, Color c) {
    if (c.a <= 0 || mx.x <= mn.x || mx.y <= mn.y) return;
    Op& op = Add(Kind::Rect, c);
    op.a = mn;
    op.b = mx;
}

void DrawList::Text(std::string_view text, Vec2 pos, float px, Color c, TextAlign align) {
    if (text.empty() || c.a <= 0 || px <= 0) return;
    // The size is stored with the op because Bounds needs it later to place the text's box.
    Vec2 size = MeasureText(text, px);
    Op& op = Add(Kind::Text, c);
    op.a = pos;
    op.b = size;
    op.f = px;
    op.align = align;
    op.first = static_cast<uint32_t>(text_.size());
    op.count = static_cast<uint32_t>(text.size());
    text_.append(text);
}

Vec2 DrawList::MeasureText(std::string_view text, float px) { return measure_ ? measure_->MeasureText(text, px) : Vec2{0, 0}; }

void DrawList::DrawSprite(const Sprite& s, const Affine2& m, Color tint, bool flat) {
    // Revision 0 gives comparison no way to notice a changed sprite, so such a sprite is not kept
    // by pointer but handed to the base class.
    if (s.revision == 0) return Renderer::DrawSprite(s, m, tint, flat);
    Op& op = Add(Kind::Sprite, tint);
    op.sprite = &s;
    op.revision = s.revision;
    op.m = m;
    op.flat = flat;
}

bool DrawList::Op::operator==(const Op& o) const {
    if (kind != o.kind || !(color == o.color)) return false;
    switch (kind) {
        // The start index needs no check: when all earlier ops match in kind and count, both lists
        // have reached the same place in the pool.
        case Kind::Polygon: return count == o.count;  // the points are compared apart
        case Kind::Circle: return a == o.a && f == o.f;
        case Kind::Line: return a == o.a && b == o.b && f == o.f;
        case Kind::Rect: return a == o.a && b == o.b;
        // The count separates recordings whose pooled characters agree but are split differently,
        // such as "ab" then "c" against "a" then "bc".
        case Kind::Text: return a == o.a && f == o.f && align == o.align && count == o.count;
        case Kind::Sprite:
            return sprite == o.sprite && revision == o.revision && flat == o.flat && m.a == o.m.a && m.b == o.m.b &&
                   m.c == o.m.c && m.d == o.m.d && m.t == o.m.t;
    }
    return false;
}

bool DrawList::operator==(const DrawList& o) const {
    // The cheap size checks come first and also keep the loops below inside both lists.
    if (ops_.size() != o.ops_.size() || points_.size() != o.points_.size() || text_ != o.text_ || w_ != o.w_ || h_ != o.h_)
        return false;
    for (size_t i = 0; i < ops_.size(); ++i)
        if (!(ops_[i] == o.ops_[i])) return false;
    for (size_t i = 0; i < points_.size(); ++i)
        if (!(points_[i] == o.points_[i])) return false;
    return true;
}

void DrawList::Swap(DrawList& o) {
    ops_.swap(o.ops_);
    points_.swap(o.points_);
    text_.swap(o.text_);
    std::swap(measure_, o.measure_);
    std::swap(w_, o.w_);
    std::swap(h_, o.h_);
}

void DrawList::Bounds(int padding, int& x0, int& y0, int& x1, int& y1) const {
    // The box starts inside out, so the first point added sets all four sides.
    float mnx = INFINITY, mny = INFINITY, mxx = -INFINITY, mxy = -INFINITY;
    auto add = [&](Vec2 p) {
        mnx = std::min(mnx, p.x);
        mny = std::min(mny, p.y);
        mxx = std::max(mxx, p.x);
        mxy = std::max(mxy, p.y);
    };
    for (const Op& op : ops_) {
        switch (op.kind) {
            case Kind::Polygon:
                for (uint32_t i = 0; i < op.count; ++i) add(points_[op.first + i]);
                break;
            case Kind::Circle:
                add(op.a - Vec2{op.f, op.f});
                add(op.a + Vec2{op.f, op.f});
                break;
            case Kind::Line: {
                // The full width is added on each side, not half: a line of width 4 from (10,10)
                // to (20,10) covers x 6 to 24 and y 6 to 14.
                float w = std::max(op.f, 1.f);
                add({std::min(op.a.x, op.b.x) - w, std::min(op.a.y, op.b.y) - w});
                add({std::max(op.a.x, op.b.x) + w, std::max(op.a.y, op.b.y) + w});
                break;
            }
            case Kind::Rect:
                add(op.a);
                add(op.b);
                break;
            case Kind::Text: {
                // As the renderer places it: the anchor on the left, centre or right of
                // the line, the block centred on the anchor's height.
                float x = op.align == TextAlign::Left ? op.a.x : op.align == TextAlign::Right ? op.a.x - op.b.x : op.a.x - op.b.x * 0.5f;
                add({x, op.a.y - op.b.y * 0.5f});
                add({x + op.b.x, op.a.y + op.b.y * 0.5f});
                break;
            }
            case Kind::Sprite: {
                const Sprite& s = *op.sprite;
                // All four corners are needed, since under a rotation any of them can become the
                // outermost.
                for (Vec2 c : {s.boundsMin, s.boundsMax, Vec2{s.boundsMin.x, s.boundsMax.y}, Vec2{s.boundsMax.x, s.boundsMin.y}})
                    add(op.m.Apply(c));
                break;
            }
        }
    }
    if (!(mnx <= mxx)) {
        x0 = y0 = x1 = y1 = 0;
        return;
    }
    // Clamped before the cast, because converting a float outside int's range is undefined; the
    // limit also leaves room to add the padding.
    auto clampi = [](float v) { return static_cast<int>(std::clamp(v, -1e7f, 1e7f)); };
    // Rounds outwards, pads, then cuts to the screen: x from 10.3 to 20.2 with padding 2 gives 8
    // to 23. A drawing wholly off screen ends with max at or below min.
    x0 = std::max(0, clampi(std::floor(mnx)) - padding);
    y0 = std::max(0, clampi(std::floor(mny)) - padding);
    x1 = std::min(w_, clampi(std::ceil(mxx)) + padding);
    y1 = std::min(h_, clampi(std::ceil(mxy)) + padding);
}

// `r` must not be this same list: recording into it would grow the ops while they are being
// walked.
void DrawList::Replay(Renderer& r, Vec2 d) const {
    std::vector<Vec2> moved;
    for (const Op& op : ops_) {
        switch (op.kind) {
            case Kind::Polygon:
                moved.assign(points_.begin() + op.first, points_.begin() + op.first + op.count);
                for (Vec2& p : moved) p = p + d;
                r.FillPolygon(moved.data(), static_cast<int>(moved.size()), op.color);
                break;
            case Kind::Circle: r.FillCircle(op.a + d, op.f, op.color); break;
            case Kind::Line: r.Line(op.a + d, op.b + d, op.f, op.color); break;
            case Kind::Rect: r.FillRect(op.a + d, op.b + d, op.color); break;
            case Kind::Text: r.Text(std::string_view(text_).substr(op.first, op.count), op.a + d, op.f, op.color, op.align); break;
            case Kind::Sprite: {
                Affine2 m = op.m;
                m.t = m.t + d;
                r.DrawSprite(*op.sprite, m, op.color, op.flat);
                break;
            }
        }
    }
}

}  // namespace vb
