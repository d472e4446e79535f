#include "platform/sdl/sdl_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/log.hpp"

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

SdlRenderer::SdlRenderer(SDL_Renderer* r) : r_(r), batch_(r, TargetOf(r)), tiles_(r) {
    batch_.SetBlend(SDL_BLENDMODE_BLEND);
    for (const char* f : kFonts)
        if (std::filesystem::exists(f)) {
            fontPath_ = f;
            break;
        }
}

SdlRenderer::~SdlRenderer() {
    for (auto& [key, e] : texts_) SDL_DestroyTexture(e.tex);
    for (auto& [px, f] : fonts_) TTF_CloseFont(f);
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
    // Held back: when the first thing drawn after it is a layer whose opaque tiles
    // cover the screen (the sky), the software renderer would write every pixel twice.
    pendingClear_ = ToSdl(c);
}

void SdlRenderer::ClearIfPending() {
    if (!pendingClear_) return;
    SDL_SetRenderDrawColor(r_, pendingClear_->r, pendingClear_->g, pendingClear_->b, pendingClear_->a);
    SDL_RenderClear(r_);
    pendingClear_.reset();
}

void SdlRenderer::Flush() {
    ClearIfPending();
    batch_.Flush();
}

void SdlRenderer::FillPolygon(const Vec2* pts, int n, Color c) {
    if (c.a <= 0) return;
    ClearIfPending();
    batch_.FillPolygon(pts, n, ToSdl(c));
}

void SdlRenderer::FillCircle(Vec2 centre, float radius, Color c) {
    if (c.a <= 0) return;
    ClearIfPending();
    batch_.FillCircle(centre, radius, ToSdl(c));
}

void SdlRenderer::Line(Vec2 a, Vec2 b, float width, Color c) {
    if (c.a <= 0) return;
    ClearIfPending();
    batch_.Line(a, b, width, ToSdl(c));
}

void SdlRenderer::FillRect(Vec2 mn, Vec2 mx, Color c) {
    if (c.a <= 0 || mx.x <= mn.x || mx.y <= mn.y) return;
    ClearIfPending();
    batch_.FillRect(SDL_FRect{mn.x, mn.y, mx.x - mn.x, mx.y - mn.y}, ToSdl(c));
}

void SdlRenderer::DrawSprite(const Sprite& s, const Affine2& toScreen, Color tint, bool flat) {
    auto beforeCopies = [&](bool coversScreen) {
        if (coversScreen) pendingClear_.reset();
        Flush();
    };
    if (!tiles_.Draw(s, toScreen, tint, flat, beforeCopies)) Renderer::DrawSprite(s, toScreen, tint, flat);
}

TTF_Font* SdlRenderer::Font(int px) {
    auto it = fonts_.find(px);
    if (it != fonts_.end()) return it->second;
    TTF_Font* f = nullptr;
    if (!fontPath_.empty()) f = TTF_OpenFont(fontPath_.c_str(), px);
    // Light hinting keeps advance widths close to proportional across sizes, so text
    // scaled between raster sizes does not wobble as it grows.
    if (f) TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    if (!f && !fontMissingReported_) {
        fontMissingReported_ = true;
        LogLine("render: no font for text (" + (fontPath_.empty() ? std::string("DejaVu fonts not installed") : std::string(TTF_GetError())) + ")");
    }
    fonts_[px] = f;
    return f;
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
        size.x = std::max(size.x, w * k);
        size.y += h * k;
    }
    return size;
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
    tiles_.EndFrame();
    batch_.EndFrame();
}

}  // namespace vb
