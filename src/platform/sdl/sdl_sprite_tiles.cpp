#include "platform/sdl/sdl_sprite_tiles.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>

#include "platform/sdl/sdl_blend.hpp"
#include "platform/sdl/sdl_shapes.hpp"

namespace vb {

namespace {

constexpr int kT = SpriteTiles::kTile;
// Pictures beyond this many pixels a side are not worth keeping even in part.
constexpr float kMaxPicture = 1 << 15;
// Drawn from tiles only when it covers at least this share of the screen; smaller
// sprites cost less as shapes than as tile copies. It also keeps tiling apart from the
// interface pictures (kLargestPictureShare in sdl_renderer.cpp, at most an eighth too):
// a sprite tiled while it is drawn into such a picture gets its tile made as a texture,
// which is later blended as pixels it does not have. Lower this only with that mended.
constexpr int kMinShareOfScreen = 8;  // one eighth
// Frames a tile or a picture stays kept without being drawn.
constexpr uint64_t kStaleFrames = 300;
constexpr uint64_t kStaleLookEvery = 30;
// Kept tiles stay under this many screens' worth; beyond it the least recently drawn go.
constexpr int kScreensKept = 6;
constexpr size_t kSpareTextures = 64;
constexpr float kEdgeReach = 1.f / 64;
// A tile kept as runs takes at most half the memory of its pixels; beyond that it is
// kept as pixels.
constexpr size_t kMaxRuns = kT * kT / 4;

// The shapes of one tile, on a software renderer of its own. The mask variant draws
// only the opaque shapes, in white: which pixels nothing behind the sprite shows
// through.
class TileCanvas : public Renderer {
public:
    // See-through shapes stay triangles here: blended over a clear surface they leave
    // the coverage in the alpha channel, which the tile needs.
    TileCanvas(SDL_Renderer* r, bool mask) : r_(r), batch_(r, ShapeTarget::SoftwareTile), mask_(mask) {}
    int width() const override { return kT; }
    int height() const override { return kT; }
    void Clear(Color) override {
        batch_.Discard();
        SDL_SetRenderDrawColor(r_, 0, 0, 0, 0);
        SDL_RenderClear(r_);
    }
    void FillPolygon(const Vec2* pts, int n, Color c) override {
        if (auto s = Paint(c)) batch_.FillPolygon(pts, n, *s);
    }
    void FillCircle(Vec2 centre, float radius, Color c) override {
        if (auto s = Paint(c)) batch_.FillCircle(centre, radius, *s);
    }
    void Line(Vec2 a, Vec2 b, float width, Color c) override {
        if (auto s = Paint(c)) batch_.Line(a, b, width, *s);
    }
    void Text(std::string_view, Vec2, float, Color, TextAlign) override {}
    Vec2 MeasureText(std::string_view, float) override { return {0, 0}; }
    void Present() override {
        batch_.Flush();
        SDL_RenderFlush(r_);
    }

private:
    SDL_Renderer* r_;
    ShapeBatch batch_;
    bool mask_;
    std::optional<SDL_Color> Paint(Color c) const {
        SDL_Color s = ToSdl(c);
        if (!mask_) return s;
        if (s.a != 255) return std::nullopt;
        return SDL_Color{255, 255, 255, 255};
    }
};

Uint32 Pack(SDL_Color c) { return (Uint32{c.a} << 24) | (Uint32{c.r} << 16) | (Uint32{c.g} << 8) | c.b; }

Uint32* RowOf(SDL_Surface* s, int y) { return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch); }

}  // namespace

bool SpriteTiles::Key::operator<(const Key& o) const {
    return std::tie(revision, a, d, tint, flat) < std::tie(o.revision, o.a, o.d, o.tint, o.flat);
}

SpriteTiles::SpriteTiles(SDL_Renderer* screen) : screen_(screen) {
    // A graphics card draws the shapes themselves at no cost worth saving, and with its
    // own blending, which the software-made tiles would not match to the last shade.
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(screen_, &info) != 0 || !(info.flags & SDL_RENDERER_SOFTWARE)) return;
    paint_ = SDL_CreateRGBSurfaceWithFormat(0, kT, kT, 32, SDL_PIXELFORMAT_ARGB8888);
    mask_ = SDL_CreateRGBSurfaceWithFormat(0, kT, kT, 32, SDL_PIXELFORMAT_ARGB8888);
    if (paint_) paintR_ = SDL_CreateSoftwareRenderer(paint_);
    if (mask_) maskR_ = SDL_CreateSoftwareRenderer(mask_);
    if (paintR_ && maskR_) {
        painter_ = std::make_unique<TileCanvas>(paintR_, false);
        masker_ = std::make_unique<TileCanvas>(maskR_, true);
    }
}

SpriteTiles::~SpriteTiles() {
    for (auto& [key, p] : pictures_)
        for (auto& [i, t] : p.tiles)
            if (t.tex) SDL_DestroyTexture(t.tex);
    for (SDL_Texture* t : spare_) SDL_DestroyTexture(t);
    painter_.reset();
    masker_.reset();
    if (paintR_) SDL_DestroyRenderer(paintR_);
    if (maskR_) SDL_DestroyRenderer(maskR_);
    if (paint_) SDL_FreeSurface(paint_);
    if (mask_) SDL_FreeSurface(mask_);
}

bool SpriteTiles::Draw(const Sprite& s, const Affine2& m, Color tint, bool flat,
                       const std::function<void(bool coversScreen)>& beforeCopies) {
    if (!painter_ || s.revision == 0) return false;
    if (std::fabs(m.b) > 1e-6f || std::fabs(m.c) > 1e-6f) return false;
    Vec2 size = s.size();
    float wx = std::fabs(m.a) * size.x, wy = std::fabs(m.d) * size.y;
    if (!(wx >= 1 && wy >= 1 && wx <= kMaxPicture && wy <= kMaxPicture)) return false;
    int w = static_cast<int>(std::ceil(wx - 1e-3f)), h = static_cast<int>(std::ceil(wy - 1e-3f));
    // The picture sits on whole pixels, its corner on the pixel the shapes' corner
    // falls in, as the software renderer places the shapes' own corners: it meets a
    // copy of itself, or of the sprite drawn shape by shape, without a gap.
    float left = std::min(m.a * s.boundsMin.x, m.a * s.boundsMax.x) + m.t.x;
    float top = std::min(m.d * s.boundsMin.y, m.d * s.boundsMax.y) + m.t.y;
    int px = static_cast<int>(std::floor(left)), py = static_cast<int>(std::floor(top));
    int W = 0, H = 0;
    SDL_GetRendererOutputSize(screen_, &W, &H);
    int x0 = std::max(px, 0), x1 = std::min(px + w, W), y0 = std::max(py, 0), y1 = std::min(py + h, H);
    if (x1 <= x0 || y1 <= y0) return false;
    if (static_cast<long long>(x1 - x0) * (y1 - y0) * kMinShareOfScreen < static_cast<long long>(W) * H) return false;

    Key key{s.revision, m.a, m.d, Pack(ToSdl(tint)), flat};
    auto [it, fresh] = pictures_.try_emplace(key);
    Picture& p = it->second;
    if (fresh) {
        // The picture is stretched to whole pixels, by less than one across it, so
        // copies of a layer laid edge to edge overlap by at most a pixel and never
        // leave a gap; and by a hair more, since the software renderer cuts corners
        // down to whole pixels and a far edge a rounding error short would lose one.
        p.sx = m.a * ((w + kEdgeReach) / wx);
        p.sy = m.d * ((h + kEdgeReach) / wy);
        p.ox = -std::min(p.sx * s.boundsMin.x, p.sx * s.boundsMax.x);
        p.oy = -std::min(p.sy * s.boundsMin.y, p.sy * s.boundsMax.y);
        p.w = w;
        p.h = h;
        p.cols = (w + kT - 1) / kT;
        p.rows = (h + kT - 1) / kT;
        p.firstUsed = frame_;
    }
    p.lastUsed = frame_;
    // A placement seen for the first time may be a zoom or a fade passing through;
    // it earns tiles by lasting into a second frame.
    if (p.firstUsed == frame_) return false;

    int c0 = (x0 - px) / kT, c1 = (x1 - 1 - px) / kT;
    int r0 = (y0 - py) / kT, r1 = (y1 - 1 - py) / kT;
    bool covers = x0 == 0 && y0 == 0 && x1 == W && y1 == H;
    SDL_Surface* direct = screenPixels_ ? screenPixels_() : nullptr;
    if (direct && (direct->w < W || direct->h < H)) direct = nullptr;
    for (int row = r0; row <= r1; ++row)
        for (int col = c0; col <= c1; ++col) {
            auto [ti, made] = p.tiles.try_emplace(row * p.cols + col);
            Tile& t = ti->second;
            if (made) MakeTile(t, s, p, col, row, tint, flat, direct != nullptr);
            if (!direct && t.kept()) ToTexture(t);
            t.lastUsed = frame_;
            covers = covers && t.opaque;
        }
    if (!direct || direct != queuedOn_) Settle();
    beforeCopies(covers);
    SDL_Rect screen{0, 0, W, H};
    for (int row = r0; row <= r1; ++row)
        for (int col = c0; col <= c1; ++col) {
            const Tile& t = p.tiles[row * p.cols + col];
            if (t.empty()) continue;
            SDL_Rect dst{px + col * kT, py + row * kT, kT, kT};
            if (!direct) {
                SDL_RenderCopy(screen_, t.tex, nullptr, &dst);
                continue;
            }
            Queued q{&t, dst, {}, {}, 0};
            if (!SDL_IntersectRect(&dst, &screen, &q.visible)) continue;
            SDL_Rect band{dst.x, dst.y + t.opaqueFrom, kT, kT - t.opaqueFrom};
            if (!SDL_IntersectRect(&band, &q.visible, &q.cover)) q.cover = {};
            queue_.push_back(q);
        }
    if (direct) queuedOn_ = direct;
    return true;
}

bool SpriteTiles::QueueFill(const SDL_Rect& r, Uint32 rgb) {
    if (queue_.empty()) return false;
    SDL_Rect screen{0, 0, queuedOn_->w, queuedOn_->h};
    Queued q{nullptr, r, {}, {}, 0xff000000u | rgb};
    if (SDL_IntersectRect(&r, &screen, &q.visible)) {
        q.cover = q.visible;
        queue_.push_back(q);
    }
    return true;
}

namespace {

bool Overlap(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// `r` without `o` (which overlaps it), in up to four pieces.
void Cut(const SDL_Rect& r, const SDL_Rect& o, std::vector<SDL_Rect>& out) {
    int top = std::max(r.y, o.y), bottom = std::min(r.y + r.h, o.y + o.h);
    if (top > r.y) out.push_back({r.x, r.y, r.w, top - r.y});
    if (bottom < r.y + r.h) out.push_back({r.x, bottom, r.w, r.y + r.h - bottom});
    if (o.x > r.x) out.push_back({r.x, top, o.x - r.x, bottom - top});
    if (o.x + o.w < r.x + r.w) out.push_back({o.x + o.w, top, r.x + r.w - (o.x + o.w), bottom - top});
}

// Adds `c` to what covers, joined to the last cover where the two make one rectangle
// (neighbouring tiles of a row, rows of ground one above the other).
void AddCover(std::vector<SDL_Rect>& covers, const SDL_Rect& c) {
    if (c.w <= 0 || c.h <= 0) return;
    if (!covers.empty()) {
        SDL_Rect& l = covers.back();
        if (l.y == c.y && l.h == c.h && c.x <= l.x + l.w && l.x <= c.x + c.w) {
            int x0 = std::min(l.x, c.x), x1 = std::max(l.x + l.w, c.x + c.w);
            l.x = x0;
            l.w = x1 - x0;
            return;
        }
        if (l.x == c.x && l.w == c.w && c.y <= l.y + l.h && l.y <= c.y + c.h) {
            int y0 = std::min(l.y, c.y), y1 = std::max(l.y + l.h, c.y + c.h);
            l.y = y0;
            l.h = y1 - y0;
            return;
        }
    }
    covers.push_back(c);
}

}  // namespace

void SpriteTiles::Settle() {
    if (queue_.empty()) return;
    // What SDL has queued lands before the copies go in.
    SDL_RenderFlush(screen_);
    // From the last drawn to the first: each keeps the pieces of it nothing after it
    // covers, then covers what it paints opaque for those before it.
    covers_.clear();
    pieces_.clear();
    std::vector<std::pair<size_t, size_t>> ranges(queue_.size());
    for (size_t i = queue_.size(); i-- > 0;) {
        const Queued& q = queue_[i];
        size_t first = pieces_.size();
        pieces_.push_back(q.visible);
        for (const SDL_Rect& c : covers_) {
            if (!Overlap(q.visible, c)) continue;
            split_.clear();
            for (size_t k = first; k < pieces_.size(); ++k) {
                if (Overlap(pieces_[k], c)) Cut(pieces_[k], c, split_);
                else split_.push_back(pieces_[k]);
            }
            pieces_.resize(first);
            pieces_.insert(pieces_.end(), split_.begin(), split_.end());
            if (pieces_.size() == first) break;
        }
        long shown = 0;
        for (size_t k = first; k < pieces_.size(); ++k) shown += static_cast<long>(pieces_[k].w) * pieces_[k].h;
        hidden_ += static_cast<long>(q.visible.w) * q.visible.h - shown;
        ranges[i] = {first, pieces_.size()};
        AddCover(covers_, q.cover);
    }
    for (size_t i = 0; i < queue_.size(); ++i)
        for (size_t k = ranges[i].first; k < ranges[i].second; ++k) DrawPiece(queue_[i], pieces_[k]);
    queue_.clear();
}

void SpriteTiles::DrawPiece(const Queued& q, const SDL_Rect& piece) {
    SDL_Surface* s = queuedOn_;
    auto* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + static_cast<size_t>(piece.y) * s->pitch) + piece.x;
    if (!q.tile) {
        for (int y = 0; y < piece.h; ++y)
            BlendPremultipliedColour(q.fill, reinterpret_cast<Uint32*>(reinterpret_cast<Uint8*>(out) + static_cast<size_t>(y) * s->pitch), piece.w);
        return;
    }
    const Tile& t = *q.tile;
    int sx = piece.x - q.dst.x, sy = piece.y - q.dst.y;
    if (!t.runs.empty()) {
        t.runs.Draw(sx, sy, piece.w, piece.h, out, s->pitch);
        return;
    }
    const Uint32* src = t.pixels.data() + sy * kT + sx;
    if (t.opaque) {
        for (int y = 0; y < piece.h; ++y)
            std::copy_n(src + y * kT, piece.w, reinterpret_cast<Uint32*>(reinterpret_cast<Uint8*>(out) + static_cast<size_t>(y) * s->pitch));
    } else {
        BlendPremultiplied(src, kT * 4, out, s->pitch, piece.w, piece.h);
    }
}

void SpriteTiles::MakeTile(Tile& t, const Sprite& s, const Picture& p, int col, int row, Color tint, bool flat, bool asPixels) {
    Affine2 m{p.sx, 0, 0, p.sy, {p.ox - static_cast<float>(col * kT), p.oy - static_cast<float>(row * kT)}};
    auto paint = [&](Renderer& canvas) {
        canvas.Clear({0, 0, 0, 0});
        canvas.DrawSprite(s, m, tint, flat);
        canvas.Present();
    };
    paint(*painter_);
    // Blending over a pixel that is already opaque leaves its alpha a little short of
    // full, so where anything was blended the opaque shapes are drawn once more on
    // their own to tell which pixels nothing shows through.
    bool blended = false;
    for (int y = 0; y < kT && !blended; ++y) {
        const Uint32* row = RowOf(paint_, y);
        for (int x = 0; x < kT; ++x) {
            Uint32 a = row[x] >> 24;
            if (a != 0 && a != 255) {
                blended = true;
                break;
            }
        }
    }
    if (blended) paint(*masker_);
    // The painted tile holds colour already multiplied by coverage, which is how
    // blending over a clear surface leaves it. That is how the game blends tiles in;
    // SDL blends straight colour, so for a texture it is divided out again.
    bool empty = true, opaque = true;
    int opaqueFrom = 0;
    for (int y = 0; y < kT; ++y) {
        Uint32* row = RowOf(paint_, y);
        const Uint32* covered = blended ? RowOf(mask_, y) : nullptr;
        for (int x = 0; x < kT; ++x) {
            Uint32 px = row[x], a = px >> 24;
            if (a == 255 || (covered && covered[x] >> 24 == 255)) {
                row[x] = px | 0xff000000u;
                empty = false;
                continue;
            }
            opaque = false;
            opaqueFrom = y + 1;
            if (a == 0) {
                row[x] = 0;
                continue;
            }
            empty = false;
            if (asPixels) continue;
            auto straight = [a](Uint32 v) { return std::min<Uint32>(255, (v * 255 + a / 2) / a); };
            row[x] = (a << 24) | (straight((px >> 16) & 255) << 16) | (straight((px >> 8) & 255) << 8) | straight(px & 255);
        }
    }
    if (empty) return;
    t.opaque = opaque;
    t.opaqueFrom = opaqueFrom;
    if (asPixels) {
        ++tileCount_;
        if (t.runs.Encode(static_cast<const Uint32*>(paint_->pixels), paint_->pitch, kT, kT, kMaxRuns)) return;
        t.pixels.resize(kT * kT);
        for (int y = 0; y < kT; ++y) std::copy_n(RowOf(paint_, y), kT, t.pixels.data() + y * kT);
        return;
    }
    SDL_Texture* tex = nullptr;
    if (!spare_.empty()) {
        tex = spare_.back();
        spare_.pop_back();
    } else {
        tex = SDL_CreateTexture(screen_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kT, kT);
        if (!tex) return;
        // Copied one to one; no filtering may soften the edges.
        SDL_SetTextureScaleMode(tex, SDL_ScaleModeNearest);
    }
    SDL_UpdateTexture(tex, nullptr, paint_->pixels, paint_->pitch);
    SDL_SetTextureBlendMode(tex, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    t.tex = tex;
    t.opaque = opaque;
    ++tileCount_;
}

void SpriteTiles::ToTexture(Tile& t) {
    SDL_Texture* tex = spare_.empty() ? SDL_CreateTexture(screen_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kT, kT) : spare_.back();
    if (!spare_.empty()) spare_.pop_back();
    if (!t.runs.empty()) {
        t.pixels.resize(kT * kT);
        t.runs.Decode(t.pixels.data());
        t.runs.Clear();
    }
    if (tex) {
        std::vector<Uint32> straight = t.pixels;
        for (Uint32& px : straight) {
            Uint32 a = px >> 24;
            if (a == 255 || a == 0) continue;
            auto un = [a](Uint32 v) { return std::min<Uint32>(255, (v * 255 + a / 2) / a); };
            px = (a << 24) | (un((px >> 16) & 255) << 16) | (un((px >> 8) & 255) << 8) | un(px & 255);
        }
        SDL_SetTextureScaleMode(tex, SDL_ScaleModeNearest);
        SDL_UpdateTexture(tex, nullptr, straight.data(), kT * 4);
        SDL_SetTextureBlendMode(tex, t.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    }
    t.tex = tex;
    std::vector<Uint32>().swap(t.pixels);
    if (!tex) {
        t.opaque = false;
        --tileCount_;
    }
}

void SpriteTiles::Release(Tile& t) {
    if (t.kept()) {
        t.runs.Clear();
        std::vector<Uint32>().swap(t.pixels);
        --tileCount_;
        t.opaque = false;
        t.opaqueFrom = kT;
        return;
    }
    if (!t.tex) return;
    --tileCount_;
    if (spare_.size() < kSpareTextures) spare_.push_back(t.tex);
    else SDL_DestroyTexture(t.tex);
    t.tex = nullptr;
    t.opaque = false;
}

void SpriteTiles::EndFrame() {
    Settle();
    hiddenShown_ = hidden_;
    hidden_ = 0;
    ++frame_;
    Evict();
}

void SpriteTiles::Evict() {
    // Staleness is counted in hundreds of frames: a look every few dozen is enough, and
    // walking every tile kept each frame cost more than copying some of them.
    for (auto it = frame_ % kStaleLookEvery ? pictures_.end() : pictures_.begin(); it != pictures_.end();) {
        Picture& p = it->second;
        for (auto t = p.tiles.begin(); t != p.tiles.end();) {
            if (frame_ - t->second.lastUsed > kStaleFrames) {
                Release(t->second);
                t = p.tiles.erase(t);
            } else {
                ++t;
            }
        }
        if (frame_ - p.lastUsed > kStaleFrames && p.tiles.empty()) it = pictures_.erase(it);
        else ++it;
    }
    int W = 0, H = 0;
    SDL_GetRendererOutputSize(screen_, &W, &H);
    size_t cap = static_cast<size_t>(kScreensKept) * (W / kT + 2) * (H / kT + 2);
    if (tileCount_ <= cap) return;
    struct Kept {
        uint64_t lastUsed;
        Picture* picture;
        int index;
    };
    std::vector<Kept> all;
    for (auto& [key, p] : pictures_)
        for (auto& [i, t] : p.tiles)
            if (!t.empty()) all.push_back({t.lastUsed, &p, i});
    std::sort(all.begin(), all.end(), [](const Kept& a, const Kept& b) { return a.lastUsed < b.lastUsed; });
    for (const Kept& k : all) {
        if (tileCount_ <= cap) break;
        auto t = k.picture->tiles.find(k.index);
        Release(t->second);
        k.picture->tiles.erase(t);
    }
}

}  // namespace vb
