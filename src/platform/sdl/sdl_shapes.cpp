#include "platform/sdl/sdl_shapes.hpp"

#include "platform/sdl/sdl_blend.hpp"

#include <algorithm>
#include <climits>
#include <cmath>

namespace vb {

namespace {
// Only bounds the buffers; a frame of the game is a few thousand vertices.
constexpr size_t kMaxVertices = 1 << 16;
// Discs this large (pixels) go in as strips; see Strip.
constexpr float kStripRadius = 8;
// Colour blocks: pixels a side, how many are kept, and for how many frames unused.
constexpr int kBlock = 128;
constexpr size_t kMaxBlocks = 32;
constexpr uint64_t kStaleFrames = 300;

// Where SDL's software triangles put a corner: cut toward zero to a whole pixel.
int PixelOf(float v) { return static_cast<int>(std::clamp(v, -1e6f, 1e6f)); }
}  // namespace

SDL_Color ToSdl(Color c) {
    auto ch = [](float v) { return static_cast<Uint8>(std::lround(Clamp01(v) * 255.f)); };
    return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

ShapeBatch::ShapeBatch(SDL_Renderer* r, ShapeTarget target) : r_(r), target_(target) {
    if (SDL_GetRenderDrawBlendMode(r_, &blend_) != 0) blend_ = SDL_BLENDMODE_INVALID;
}

ShapeBatch::~ShapeBatch() {
    for (auto& [rgb, b] : blocks_) SDL_DestroyTexture(b.tex);
}

void ShapeBatch::SetBlend(SDL_BlendMode mode) {
    if (mode == blend_) return;
    SDL_SetRenderDrawBlendMode(r_, mode);
    blend_ = mode;
}

void ShapeBatch::Begin(SDL_Color c, int vertices) {
    // Opaque shapes are written, not blended: the same pixels, and the software
    // renderer blends each triangle through a scratch surface the size of its bounds.
    SDL_BlendMode mode = c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    if (mode != batchBlend_ || verts_.size() + vertices > kMaxVertices) {
        Flush();
        batchBlend_ = mode;
    }
}

void ShapeBatch::Push(Vec2 p, SDL_Color c) {
    if (target_ == ShapeTarget::SoftwareTile) p = {std::floor(p.x), std::floor(p.y)};
    verts_.push_back(SDL_Vertex{{p.x, p.y}, c, {0, 0}});
}

void ShapeBatch::Fan(int first, int n) {
    // Polygons meet their neighbours edge to edge (tile rows, backdrop strips), and
    // the software renderer leaves those edges watertight for fans from the first
    // corner; other orders of the same triangles open hairline gaps along them.
    for (int i = 1; i + 1 < n; ++i) {
        indices_.push_back(first);
        indices_.push_back(first + i);
        indices_.push_back(first + i + 1);
    }
}

void ShapeBatch::Strip(int first, int n) {
    // A disc as a strip that zigzags down from its top rather than as wedges from its
    // centre: the same shape, but the software renderer visits every pixel of each
    // triangle's bounding box, and the wedges of a large disc cover it about ten times
    // over where thin horizontal triangles cover it about twice.
    int top = 0;
    for (int i = 1; i < n; ++i)
        if (verts_[first + i].position.y < verts_[first + top].position.y) top = i;
    int left = top, right = (top + 1) % n;
    int prev2 = top, prev1 = right;
    for (int k = 2; k < n; ++k) {
        int next;
        if (k % 2 == 0) next = left = (left + n - 1) % n;
        else next = right = (right + 1) % n;
        indices_.push_back(first + prev2);
        indices_.push_back(first + prev1);
        indices_.push_back(first + next);
        prev2 = prev1;
        prev1 = next;
    }
}

bool ShapeBatch::ByRows(SDL_Color c) const {
    if (target_ != ShapeTarget::SoftwareScreen) return false;
    // See-through shapes always: the software renderer would blend each triangle
    // through a scratch surface. Opaque ones where the game writes the screen's pixels
    // itself, a plain fill of each row where SDL's triangles test every pixel of their
    // bounds; elsewhere (a picture exported to a file) they stay SDL's triangles.
    return c.a != 255 || (screenPixels_ && screenPixels_());
}

void ShapeBatch::FillPolygon(const Vec2* pts, int n, SDL_Color c) {
    if (n < 3 || c.a == 0) return;
    if (ByRows(c)) return FillRows(pts, n, c);
    Begin(c, n);
    int first = static_cast<int>(verts_.size());
    for (int i = 0; i < n; ++i) Push(pts[i], c);
    if (n > 4) Strip(first, n);
    else Fan(first, n);
}

const std::vector<Vec2>& ShapeBatch::Rim(int segments) {
    auto& rim = rims_[segments];
    if (rim.empty()) {
        rim.resize(segments);
        for (int i = 0; i < segments; ++i) {
            float a = 2 * kPi * i / segments;
            rim[i] = {std::cos(a), std::sin(a)};
        }
    }
    return rim;
}

int ShapeBatch::Segments(float radius) const {
    // Enough segments that the rim looks round at its size, few for small dots.
    return std::clamp(static_cast<int>(radius * 0.7f) + 10, 12, 96);
}

void ShapeBatch::FillCircle(Vec2 centre, float radius, SDL_Color c) {
    if (radius <= 0 || c.a == 0) return;
    int n = Segments(radius);
    const std::vector<Vec2>& rim = Rim(n);
    if (ByRows(c)) {
        rim_.resize(n);
        for (int i = 0; i < n; ++i) rim_[i] = {centre.x + radius * rim[i].x, centre.y + radius * rim[i].y};
        return FillRows(rim_.data(), n, c);
    }
    Begin(c, n);
    int first = static_cast<int>(verts_.size());
    for (int i = 0; i < n; ++i) Push({centre.x + radius * rim[i].x, centre.y + radius * rim[i].y}, c);
    // Small dots cost little either way and keep the fan's exact pixels.
    if (radius >= kStripRadius) Strip(first, n);
    else Fan(first, n);
}

void ShapeBatch::Line(Vec2 a, Vec2 b, float width, SDL_Color c) {
    Vec2 d = b - a;
    float len = d.Length();
    if (len <= 1e-4f || c.a == 0) return;
    // Thinner than a pixel would flicker in and out as it moves.
    float hw = std::max(width, 1.f) * 0.5f;
    Vec2 n{-d.y / len * hw, d.x / len * hw};
    Vec2 q[4] = {a + n, b + n, b - n, a - n};
    FillPolygon(q, 4, c);
}

void ShapeBatch::FillRect(const SDL_FRect& r, SDL_Color c) {
    if (c.a == 0 || r.w <= 0 || r.h <= 0) return;
    Flush();
    if (target_ != ShapeTarget::SoftwareScreen || c.a == 255) {
        // Opaque fills are plain writes; blending them costs the software renderer a
        // read and a multiply per pixel for the same result.
        SetBlend(c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(r_, c.r, c.g, c.b, c.a);
        SDL_RenderFillRectF(r_, &r);
        return;
    }
    // The pixels SDL's own fill takes: corner and size cut toward zero, at least one.
    SDL_Rect px{PixelOf(r.x), PixelOf(r.y), std::max(PixelOf(r.w), 1), std::max(PixelOf(r.h), 1)};
    int W = 0, H = 0;
    SDL_GetRendererOutputSize(r_, &W, &H);
    SDL_Rect screen{0, 0, W, H}, clipped;
    if (SDL_IntersectRect(&px, &screen, &clipped)) CopyColour(clipped, c);
}

void ShapeBatch::FillRows(const Vec2* pts, int n, SDL_Color c) {
    Flush();
    int W = 0, H = 0;
    SDL_GetRendererOutputSize(r_, &W, &H);
    // The pixels SDL's software triangles would take: corners cut to whole pixels,
    // then every pixel whose centre is inside, a centre on a left edge in and on a
    // right edge out.
    int ymin = INT_MAX, ymax = INT_MIN;
    for (int i = 0; i < n; ++i) {
        ymin = std::min(ymin, PixelOf(pts[i].y));
        ymax = std::max(ymax, PixelOf(pts[i].y));
    }
    rects_.clear();
    const int y0 = std::max(ymin, 0), yEnd = std::min(ymax, H);
    if (y0 >= yEnd) return;
    // Each edge crosses the centres of the rows from its upper corner's to the one
    // above its lower corner's: walked edge by edge, every row meets only the edges
    // that cross it (two, for a convex shape) rather than all of them.
    spanL_.assign(static_cast<size_t>(yEnd - y0), INFINITY);
    spanR_.assign(static_cast<size_t>(yEnd - y0), -INFINITY);
    for (int i = 0; i < n; ++i) {
        int ax = PixelOf(pts[i].x), ay = PixelOf(pts[i].y);
        int bx = PixelOf(pts[(i + 1) % n].x), by = PixelOf(pts[(i + 1) % n].y);
        if (ay == by) continue;
        for (int y = std::max(std::min(ay, by), y0), last = std::min(std::max(ay, by), yEnd); y < last; ++y) {
            double yc = y + 0.5;
            double x = ax + (yc - ay) * static_cast<double>(bx - ax) / static_cast<double>(by - ay);
            double& l = spanL_[static_cast<size_t>(y - y0)];
            double& r = spanR_[static_cast<size_t>(y - y0)];
            l = std::min(l, x);
            r = std::max(r, x);
        }
    }
    for (int y = y0; y < yEnd; ++y) {
        double xl = spanL_[static_cast<size_t>(y - y0)], xr = spanR_[static_cast<size_t>(y - y0)];
        if (!(xl < xr)) continue;
        int x0 = std::max(0, static_cast<int>(std::ceil(xl - 0.5)));
        int x1 = std::min(W, static_cast<int>(std::ceil(xr - 0.5)));
        if (x1 <= x0) continue;
        SDL_Rect* last = rects_.empty() ? nullptr : &rects_.back();
        if (last && last->x == x0 && last->w == x1 - x0 && last->y + last->h == y) ++last->h;
        else rects_.push_back({x0, y, x1 - x0, 1});
    }
    if (rects_.empty()) return;
    if (SDL_Surface* screen = screenPixels_ ? screenPixels_() : nullptr) {
        // One flush for the whole shape rather than one for each of its rows.
        SDL_RenderFlush(r_);
        for (const SDL_Rect& r : rects_) BlendInto(screen, r, c);
        return;
    }
    for (const SDL_Rect& r : rects_) CopyColour(r, c);
}

SDL_Texture* ShapeBatch::ColourBlock(SDL_Color c) {
    Uint32 rgb = (Uint32{c.r} << 16) | (Uint32{c.g} << 8) | c.b;
    Block& b = blocks_[rgb];
    b.lastUsed = frame_;
    if (b.tex) return b.tex;
    // Without an alpha channel of its own, the block blends by its alpha setting alone.
    b.tex = SDL_CreateTexture(r_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC, kBlock, kBlock);
    if (!b.tex) {
        blocks_.erase(rgb);
        return nullptr;
    }
    std::vector<Uint32> pixels(kBlock * kBlock, 0xff000000u | rgb);
    SDL_UpdateTexture(b.tex, nullptr, pixels.data(), kBlock * 4);
    SDL_SetTextureBlendMode(b.tex, SDL_BLENDMODE_BLEND);
    return b.tex;
}

void ShapeBatch::BlendInto(SDL_Surface* s, const SDL_Rect& r, SDL_Color c) {
    SDL_Rect screen{0, 0, s->w, s->h}, part;
    if (!SDL_IntersectRect(&r, &screen, &part)) return;
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + static_cast<size_t>(part.y) * s->pitch) + part.x;
    BlendColour(c.r, c.g, c.b, c.a, row, s->pitch, part.w, part.h);
}

void ShapeBatch::CopyColour(const SDL_Rect& r, SDL_Color c) {
    if (SDL_Surface* s = screenPixels_ ? screenPixels_() : nullptr) {
        // What SDL has queued lands first.
        SDL_RenderFlush(r_);
        BlendInto(s, r, c);
        return;
    }
    SDL_Texture* tex = ColourBlock(c);
    if (!tex) return;
    SDL_SetTextureAlphaMod(tex, c.a);
    for (int y = r.y; y < r.y + r.h; y += kBlock)
        for (int x = r.x; x < r.x + r.w; x += kBlock) {
            SDL_Rect part{x, y, std::min(kBlock, r.x + r.w - x), std::min(kBlock, r.y + r.h - y)};
            SDL_Rect src{0, 0, part.w, part.h};
            SDL_RenderCopy(r_, tex, &src, &part);
        }
}

void ShapeBatch::EndFrame() {
    ++frame_;
    for (auto it = blocks_.begin(); it != blocks_.end();) {
        if (frame_ - it->second.lastUsed > kStaleFrames) {
            SDL_DestroyTexture(it->second.tex);
            it = blocks_.erase(it);
        } else {
            ++it;
        }
    }
    while (blocks_.size() > kMaxBlocks) {
        auto oldest = std::min_element(blocks_.begin(), blocks_.end(),
                                       [](const auto& a, const auto& b) { return a.second.lastUsed < b.second.lastUsed; });
        SDL_DestroyTexture(oldest->second.tex);
        blocks_.erase(oldest);
    }
}

void ShapeBatch::Flush() {
    if (indices_.empty()) return;
    SetBlend(batchBlend_);
    SDL_RenderGeometry(r_, nullptr, verts_.data(), static_cast<int>(verts_.size()), indices_.data(),
                       static_cast<int>(indices_.size()));
    verts_.clear();
    indices_.clear();
}

void ShapeBatch::Discard() {
    verts_.clear();
    indices_.clear();
}

}  // namespace vb
