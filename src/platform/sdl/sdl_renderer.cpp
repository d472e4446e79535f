#include "platform/sdl/sdl_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/log.hpp"
#include "platform/sdl/sdl_blend.hpp"

namespace vb {

namespace {

constexpr const char* kFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};
// Enough for every label and pop-up on screen at once several times over; beyond it
// the least recently drawn strings go first.
constexpr size_t kMaxTexts = 600;
// Strings not drawn for this many frames are dropped even below the cap, so a long
// session of changing counters does not hold textures for ever.
constexpr uint64_t kStaleFrames = 900;
// A layer's picture covers at most this share of the screen (one in...).
constexpr long long kLargestPictureShare = 8;

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (true) {
        size_t nl = text.find('\n', start);
        lines.push_back(text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return lines;
}

// Text is rasterised at a few sizes and scaled to the exact one when drawn: a pop-up
// that grows and shrinks each step would otherwise make a font and a texture per
// frame. The steps stay within a few percent, which linear filtering hides.
int RasterSize(float px) {
    px = std::clamp(px, 4.f, 300.f);
    if (px <= 16) return static_cast<int>(std::lround(px));
    if (px <= 48) return static_cast<int>(std::lround(px / 2)) * 2;
    return static_cast<int>(std::lround(px / 4)) * 4;
}

ShapeTarget TargetOf(SDL_Renderer* r) {
    SDL_RendererInfo info;
    bool software = SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    return software ? ShapeTarget::SoftwareScreen : ShapeTarget::Hardware;
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* r, SDL_Surface* screen) : r_(r), batch_(r, TargetOf(r)), tiles_(r), screen_(screen) {
    batch_.SetBlend(SDL_BLENDMODE_BLEND);
    // A graphics card draws the interface at no cost worth a picture.
    SDL_RendererInfo info;
    keepsLayers_ = TargetOf(r) == ShapeTarget::SoftwareScreen && SDL_GetRendererInfo(r, &info) == 0 &&
                   (info.flags & SDL_RENDERER_TARGETTEXTURE);
    tiles_.SetScreenPixels([this] { return ScreenPixels(); });
    batch_.SetScreenPixels([this] { return ScreenPixels(); });
    for (const char* f : kFonts)
        if (std::filesystem::exists(f)) {
            fontPath_ = f;
            break;
        }
}

SdlRenderer::~SdlRenderer() {
    for (auto& [key, l] : layers_)
        if (l.tex) SDL_DestroyTexture(l.tex);
    if (canvas_) SDL_DestroyTexture(canvas_);
    for (auto& [key, e] : texts_) SDL_DestroyTexture(e.tex);
    if (font_) TTF_CloseFont(font_);
}

int SdlRenderer::width() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(r_, &w, &h);
    return w;
}

int SdlRenderer::height() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(r_, &w, &h);
    return h;
}

void SdlRenderer::Clear(Color c) {
    batch_.Discard();
    tiles_.Discard();
    // Held back: when the first thing drawn after it is a layer whose opaque tiles
    // cover the screen (the sky), the software renderer would write every pixel twice.
    pendingClear_ = ToSdl(c);
}

void SdlRenderer::Settle() {
    tiles_.Settle();
    ClearIfPending();
}

void SdlRenderer::ClearIfPending() {
    if (!pendingClear_) return;
    SDL_SetRenderDrawColor(r_, pendingClear_->r, pendingClear_->g, pendingClear_->b, pendingClear_->a);
    SDL_RenderClear(r_);
    pendingClear_.reset();
}

void SdlRenderer::Flush() {
    tiles_.Settle();
    ClearIfPending();
    batch_.Flush();
}

void SdlRenderer::FillPolygon(const Vec2* pts, int n, Color c) {
    if (inLayer_) return recording_.FillPolygon(pts, n, c);
    if (c.a <= 0) return;
    Settle();
    batch_.FillPolygon(pts, n, ToSdl(c));
}

void SdlRenderer::FillCircle(Vec2 centre, float radius, Color c) {
    if (inLayer_) return recording_.FillCircle(centre, radius, c);
    if (c.a <= 0) return;
    Settle();
    batch_.FillCircle(centre, radius, ToSdl(c));
}

void SdlRenderer::Line(Vec2 a, Vec2 b, float width, Color c) {
    if (inLayer_) return recording_.Line(a, b, width, c);
    if (c.a <= 0) return;
    Settle();
    batch_.Line(a, b, width, ToSdl(c));
}

void SdlRenderer::FillRect(Vec2 mn, Vec2 mx, Color c) {
    if (inLayer_) return recording_.FillRect(mn, mx, c);
    if (c.a <= 0 || mx.x <= mn.x || mx.y <= mn.y) return;
    SDL_Color s = ToSdl(c);
    if (s.a == 255 && tiles_.queued()) {
        // The pixels SDL's own fill takes: corner and size cut toward zero, at least one.
        auto px = [](float v) { return static_cast<int>(std::clamp(v, -1e6f, 1e6f)); };
        SDL_Rect r{px(mn.x), px(mn.y), std::max(px(mx.x - mn.x), 1), std::max(px(mx.y - mn.y), 1)};
        if (tiles_.QueueFill(r, (Uint32{s.r} << 16) | (Uint32{s.g} << 8) | s.b)) return;
    }
    Settle();
    batch_.FillRect(SDL_FRect{mn.x, mn.y, mx.x - mn.x, mx.y - mn.y}, s);
}

void SdlRenderer::DrawSprite(const Sprite& s, const Affine2& toScreen, Color tint, bool flat) {
    if (inLayer_) return recording_.DrawSprite(s, toScreen, tint, flat);
    // The copies may wait behind others (SpriteTiles::Settle); only what is not theirs
    // to order goes in first.
    auto beforeCopies = [&](bool coversScreen) {
        if (coversScreen) pendingClear_.reset();
        ClearIfPending();
        batch_.Flush();
    };
    if (!tiles_.Draw(s, toScreen, tint, flat, beforeCopies)) Renderer::DrawSprite(s, toScreen, tint, flat);
}

TTF_Font* SdlRenderer::Font(int px) {
    // One font, set to each raster size as it is asked for, rather than one font for
    // every size: each holds a face of its own (some hundred kilobytes), and the sizes
    // are only switched when a string not yet kept is drawn or measured.
    if (font_) {
        if (px != fontPx_ && TTF_SetFontSize(font_, px) == 0) fontPx_ = px;
        return px == fontPx_ ? font_ : nullptr;
    }
    if (fontOpenFailed_) return nullptr;
    if (!fontPath_.empty()) font_ = TTF_OpenFont(fontPath_.c_str(), px);
    if (!font_) {
        fontOpenFailed_ = true;
        LogLine("render: no font for text (" + (fontPath_.empty() ? std::string("DejaVu fonts not installed") : std::string(TTF_GetError())) + ")");
        return nullptr;
    }
    // Light hinting keeps advance widths close to proportional across sizes, so text
    // scaled between raster sizes does not wobble as it grows.
    TTF_SetFontHinting(font_, TTF_HINTING_LIGHT);
    fontPx_ = px;
    return font_;
}

const SdlRenderer::TextEntry* SdlRenderer::TextLine(std::string_view line, int px) {
    std::string key = std::to_string(px);
    key += '\x1f';
    key.append(line);
    auto it = texts_.find(key);
    if (it != texts_.end()) {
        it->second.lastUsed = frame_;
        lru_.splice(lru_.begin(), lru_, it->second.lru);
        return &it->second;
    }
    TTF_Font* f = Font(px);
    if (!f) return nullptr;
    TextEntry e;
    if (!line.empty()) {
        // Rendered white and tinted at draw time, so one texture serves every colour.
        SDL_Surface* surf = TTF_RenderUTF8_Blended(f, std::string(line).c_str(), SDL_Color{255, 255, 255, 255});
        if (!surf) return nullptr;
        e.tex = SDL_CreateTextureFromSurface(r_, surf);
        e.w = surf->w;
        e.h = surf->h;
        SDL_FreeSurface(surf);
        if (!e.tex) return nullptr;
        SDL_SetTextureBlendMode(e.tex, SDL_BLENDMODE_BLEND);
    } else {
        e.h = TTF_FontLineSkip(f);
    }
    e.lastUsed = frame_;
    lru_.push_front(key);
    e.lru = lru_.begin();
    auto [ins, ok] = texts_.emplace(std::move(key), e);
    return &ins->second;
}

void SdlRenderer::Text(std::string_view text, Vec2 pos, float pixelSize, Color c, TextAlign align) {
    if (inLayer_) return recording_.Text(text, pos, pixelSize, c, align);
    if (text.empty() || c.a <= 0 || pixelSize <= 0) return;
    Flush();
    int px = RasterSize(pixelSize);
    const float k = std::clamp(pixelSize, 4.f, 300.f) / static_cast<float>(px);
    auto lines = SplitLines(text);
    std::vector<const TextEntry*> entries;
    float total = 0;
    for (auto l : lines) {
        const TextEntry* e = TextLine(l, px);
        if (!e) return;
        entries.push_back(e);
        total += e->h * k;
    }
    SDL_Color s = ToSdl(c);
    float y = pos.y - total * 0.5f;
    for (const TextEntry* e : entries) {
        float w = e->w * k, h = e->h * k;
        if (e->tex) {
            float x = align == TextAlign::Left ? pos.x : align == TextAlign::Right ? pos.x - w : pos.x - w * 0.5f;
            SDL_SetTextureColorMod(e->tex, s.r, s.g, s.b);
            SDL_SetTextureAlphaMod(e->tex, s.a);
            // Whole pixels at the raster size keep small text crisp.
            SDL_FRect dst = k == 1.f ? SDL_FRect{std::round(x), std::round(y), w, h} : SDL_FRect{x, y, w, h};
            SDL_RenderCopyF(r_, e->tex, nullptr, &dst);
        }
        y += h;
    }
}

Vec2 SdlRenderer::MeasureText(std::string_view text, float pixelSize) {
    if (text.empty() || pixelSize <= 0) return {0, 0};
    int px = RasterSize(pixelSize);
    const float k = std::clamp(pixelSize, 4.f, 300.f) / static_cast<float>(px);
    std::string key = std::to_string(px);
    key += '\x1f';
    key.append(text);
    if (auto it = measured_.find(key); it != measured_.end()) return it->second * k;
    TTF_Font* f = Font(px);
    Vec2 size{0, 0};
    for (auto l : SplitLines(text)) {
        int w = 0, h = 0;
        if (f) {
            TTF_SizeUTF8(f, std::string(l).c_str(), &w, &h);
        } else {
            // Without a font the layout still needs plausible extents.
            w = static_cast<int>(l.size() * px * 0.6f);
            h = static_cast<int>(px * 1.2f);
        }
        size.x = std::max(size.x, static_cast<float>(w));
        size.y += static_cast<float>(h);
    }
    // Measures are few and short; a session of changing counters is bounded all the same.
    if (measured_.size() > 4 * kMaxTexts) measured_.clear();
    measured_.emplace(std::move(key), size);
    return size * k;
}

// --- layers -------------------------------------------------------------------------

void SdlRenderer::BeginLayer(const void* key) {
    if (!keepsLayers_ || inLayer_) return;
    recording_.Begin(*this, width(), height());
    layerKey_ = key;
    inLayer_ = true;
}

void SdlRenderer::EndLayer() {
    if (!inLayer_) return;
    inLayer_ = false;
    Layer& l = layers_[layerKey_];
    l.lastUsed = frame_;
    ++layersThisFrame_;
    if (l.pictured && recording_ == l.shown) {
        ShowPicture(l);
        ++layersFromPictures_;
    } else if (!recording_.empty() && recording_ == l.last && Picture(l)) {
        // The same drawing two frames running: it is likely to stay a while.
        ShowPicture(l);
        ++layersFromPictures_;
    } else {
        // Changing (a fade, a count going up): drawn as it is. The picture is kept,
        // for a layer often goes back to what it was (a button let go).
        recording_.Replay(*this);
    }
    l.last.Swap(recording_);
}

bool SdlRenderer::Picture(Layer& l) {
    int x0, y0, x1, y1;
    // A pixel to spare all round for the soft edges of scaled text.
    recording_.Bounds(2, x0, y0, x1, y1);
    int w = x1 - x0, h = y1 - y0;
    // A picture blends every one of its pixels, where shapes blend only what they
    // cover: a screen-wide veil or a large dialogue is cheaper drawn as it is, and
    // its picture would hold megabytes.
    if (static_cast<long long>(w) * h * kLargestPictureShare > static_cast<long long>(width()) * height()) return false;
    if (l.tex) {
        SDL_DestroyTexture(l.tex);
        l.tex = nullptr;
    }
    l.shown = recording_;
    l.pictured = true;
    l.rect = {x0, y0, std::max(w, 0), std::max(h, 0)};
    l.runs.Clear();
    if (w <= 0 || h <= 0) {
        l.pixels.clear();
        return true;
    }
    if (!canvas_ || canvasW_ < w || canvasH_ < h) {
        if (canvas_) SDL_DestroyTexture(canvas_);
        canvasW_ = std::max(canvasW_, (w + 63) / 64 * 64);
        canvasH_ = std::max(canvasH_, (h + 63) / 64 * 64);
        canvas_ = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, canvasW_, canvasH_);
    }
    Flush();
    if (!canvas_ || SDL_SetRenderTarget(r_, canvas_) != 0) {
        l.pictured = false;
        return false;
    }
    // Drawn over clear pixels, see-through shapes and text leave their coverage in the
    // alpha channel and their colour multiplied by it: what blends onto the screen as
    // they would have.
    batch_.SetTarget(ShapeTarget::SoftwarePicture);
    batch_.SetBlend(SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r_, 0, 0, 0, 0);
    SDL_RenderClear(r_);
    batch_.SetBlend(SDL_BLENDMODE_BLEND);
    recording_.Replay(*this, {static_cast<float>(-x0), static_cast<float>(-y0)});
    Flush();
    l.pixels.resize(static_cast<size_t>(w) * h);
    SDL_Rect area{0, 0, w, h};
    bool ok = SDL_RenderReadPixels(r_, &area, SDL_PIXELFORMAT_ARGB8888, l.pixels.data(), w * 4) == 0;
    SDL_SetRenderTarget(r_, nullptr);
    batch_.SetTarget(ShapeTarget::SoftwareScreen);
    if (!ok) {
        l.pictured = false;
        return false;
    }
    ++picturesMade_;
    // Runs take at most half the memory of the pixels, or the pixels stay.
    if (l.runs.Encode(l.pixels.data(), w * 4, w, h, static_cast<size_t>(w) * h / 4)) std::vector<Uint32>().swap(l.pixels);
    return true;
}

SDL_Surface* SdlRenderer::ScreenPixels() {
    // Only a software renderer's screen is plain memory, and only while it is the one
    // drawn on (not a picture being made).
    if (TargetOf(r_) != ShapeTarget::SoftwareScreen || SDL_GetRenderTarget(r_)) return nullptr;
    SDL_Surface* s = screen_;
    if (!s)
        if (SDL_Window* w = SDL_RenderGetWindow(r_)) s = SDL_GetWindowSurface(w);
    if (!s || !s->format || s->format->BytesPerPixel != 4 || s->format->Rmask != 0x00ff0000u ||
        s->format->Gmask != 0x0000ff00u || s->format->Bmask != 0x000000ffu || SDL_MUSTLOCK(s))
        return nullptr;
    return s;
}

void SdlRenderer::ShowPicture(Layer& l) {
    if (l.rect.w <= 0 || l.rect.h <= 0) return;
    Flush();
    int W = width(), H = height();
    SDL_Rect screen{0, 0, W, H}, visible;
    if (!SDL_IntersectRect(&l.rect, &screen, &visible)) return;
    if (SDL_Surface* s = ScreenPixels(); s && s->w >= W && s->h >= H) {
        // What was drawn before must be on the screen's pixels first.
        SDL_RenderFlush(r_);
        auto* dst = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + static_cast<size_t>(visible.y) * s->pitch) + visible.x;
        if (!l.runs.empty()) {
            l.runs.Draw(visible.x - l.rect.x, visible.y - l.rect.y, visible.w, visible.h, dst, s->pitch);
            return;
        }
        const Uint32* src = l.pixels.data() + static_cast<size_t>(visible.y - l.rect.y) * l.rect.w + (visible.x - l.rect.x);
        BlendPremultiplied(src, l.rect.w * 4, dst, s->pitch, visible.w, visible.h);
        return;
    }
    if (!l.tex) {
        // No pixels of the screen to blend into: the picture goes to SDL in straight
        // colour, which is how SDL blends.
        std::vector<Uint32> straight = l.pixels;
        if (!l.runs.empty()) {
            straight.resize(static_cast<size_t>(l.rect.w) * l.rect.h);
            l.runs.Decode(straight.data());
        }
        for (Uint32& p : straight) {
            Uint32 a = p >> 24;
            if (a == 255 || a == 0) {
                if (a == 0) p = 0;
                continue;
            }
            auto un = [a](Uint32 v) { return std::min<Uint32>(255, (v * 255 + a / 2) / a); };
            p = (a << 24) | (un((p >> 16) & 255) << 16) | (un((p >> 8) & 255) << 8) | un(p & 255);
        }
        l.tex = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, l.rect.w, l.rect.h);
        if (!l.tex) return;
        SDL_UpdateTexture(l.tex, nullptr, straight.data(), l.rect.w * 4);
        SDL_SetTextureBlendMode(l.tex, SDL_BLENDMODE_BLEND);
    }
    SDL_RenderCopy(r_, l.tex, nullptr, &l.rect);
}

void SdlRenderer::EvictLayers() {
    for (auto it = layers_.begin(); it != layers_.end();) {
        if (frame_ - it->second.lastUsed > kStaleFrames) {
            if (it->second.tex) SDL_DestroyTexture(it->second.tex);
            it = layers_.erase(it);
        } else {
            ++it;
        }
    }
}

void SdlRenderer::Evict() {
    while (!lru_.empty()) {
        auto it = texts_.find(lru_.back());
        bool over = texts_.size() > kMaxTexts;
        bool stale = it != texts_.end() && frame_ - it->second.lastUsed > kStaleFrames;
        if (!over && !stale) break;
        if (it != texts_.end()) {
            SDL_DestroyTexture(it->second.tex);
            texts_.erase(it);
        }
        lru_.pop_back();
    }
}

void SdlRenderer::Present() {
    Flush();
    SDL_RenderPresent(r_);
    ++frame_;
    Evict();
    EvictLayers();
    shownFromPictures_ = layersFromPictures_;
    layersFromPictures_ = 0;
    layersThisFrame_ = 0;
    tiles_.EndFrame();
    batch_.EndFrame();
}

}  // namespace vb
