#pragma once
// The window's Renderer over SDL_Renderer. Shapes become triangle geometry, sent in
// batches; large sprites are copied from tiles kept of them (sdl_sprite_tiles.hpp);
// text is rasterised once per (size, string) with SDL_ttf and kept as a texture, since
// the same strings (damage numbers, counters) come back frame after frame.
#include <cstdint>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <SDL.h>
#include <SDL_ttf.h>

#include "platform/draw_list.hpp"
#include "platform/render.hpp"
#include "platform/sdl/sdl_shapes.hpp"
#include "platform/sdl/sdl_blend.hpp"
#include "platform/sdl/sdl_sprite_tiles.hpp"

namespace vb {

class SdlRenderer : public Renderer {
public:
    // `screen`, for a software renderer made on a surface (SDL_CreateSoftwareRenderer),
    // is that surface; one of a window finds its surface itself.
    explicit SdlRenderer(SDL_Renderer* r, SDL_Surface* screen = nullptr);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    int width() const override;
    int height() const override;
    void Clear(Color c) override;
    void FillPolygon(const Vec2* pts, int n, Color c) override;
    void FillCircle(Vec2 centre, float radius, Color c) override;
    void Line(Vec2 a, Vec2 b, float width, Color c) override;
    void FillRect(Vec2 min, Vec2 max, Color c) override;
    // `pos.x` is the left edge, the centre or the right edge of each line by `align`;
    // `pos.y` is the vertical centre of the whole block. Lines split at '\n'.
    void Text(std::string_view text, Vec2 pos, float pixelSize, Color c, TextAlign align) override;
    Vec2 MeasureText(std::string_view text, float pixelSize) override;
    void DrawSprite(const Sprite& s, const Affine2& toScreen, Color tint, bool flat) override;
    // The software renderer keeps each layer that comes back the same as a picture,
    // once it has held for a frame (a fade or a moving knob is drawn as it goes), and
    // copies the picture in one blend instead of drawing its shapes and text again.
    void BeginLayer(const void* key) override;
    void EndLayer() override;
    void Present() override;
    // Sends what is queued so far to SDL. Drawing of this class keeps its own order;
    // anyone reading or drawing on the SDL renderer directly calls this first.
    void Flush();

    SDL_Renderer* sdl() const { return r_; }
    // Cached text textures and sprite tiles, for the benchmarks and tests of the caches.
    size_t cachedTexts() const { return texts_.size(); }
    size_t cachedTiles() const { return tiles_.tiles(); }
    // Pixels of the last frame's tile copies and fills left out under opaque ones drawn
    // over them.
    long hiddenPixels() const { return tiles_.hiddenPixels(); }
    // Layers shown from their pictures in the last frame, and pictures made so far.
    int layersFromPictures() const { return shownFromPictures_; }
    long picturesMade() const { return picturesMade_; }

private:
    struct TextEntry {
        SDL_Texture* tex = nullptr;
        int w = 0, h = 0;
        uint64_t lastUsed = 0;
        std::list<std::string>::iterator lru;
    };
    SDL_Renderer* r_;
    std::string fontPath_;
    bool fontOpenFailed_ = false;
    TTF_Font* font_ = nullptr;
    int fontPx_ = 0;  // the raster size font_ is set to
    std::unordered_map<std::string, TextEntry> texts_;
    std::list<std::string> lru_;  // most recently used first
    uint64_t frame_ = 0;
    ShapeBatch batch_;
    SpriteTiles tiles_;
    // A clear waits for the first drawing after it, which may cover it entirely.
    std::optional<SDL_Color> pendingClear_;

    struct Layer {
        DrawList shown;  // what the picture shows
        DrawList last;   // what was drawn in the layer's last frame
        // The picture, colour multiplied by its alpha: as runs of a colour along its
        // rows, or as pixels where it has too many runs.
        RunPicture runs;
        std::vector<Uint32> pixels;
        SDL_Texture* tex = nullptr;     // the same in straight colour, where made
        SDL_Rect rect{0, 0, 0, 0};      // where the picture goes on the screen
        bool pictured = false;
        uint64_t lastUsed = 0;
    };
    std::unordered_map<const void*, Layer> layers_;
    DrawList recording_;
    const void* layerKey_ = nullptr;
    bool inLayer_ = false;
    bool keepsLayers_ = false;
    int layersFromPictures_ = 0, layersThisFrame_ = 0, shownFromPictures_ = 0;
    long picturesMade_ = 0;
    // Pictures are drawn on this and read back.
    SDL_Texture* canvas_ = nullptr;
    int canvasW_ = 0, canvasH_ = 0;
    SDL_Surface* screen_ = nullptr;
    bool Picture(Layer& layer);
    void ShowPicture(Layer& layer);
    // The surface the software renderer draws on, when its pixels can be blended
    // into directly; null otherwise.
    SDL_Surface* ScreenPixels();
    void EvictLayers();
    // Measured sizes of text, by raster size and string: layouts measure the same
    // labels every frame.
    std::unordered_map<std::string, Vec2> measured_;

    TTF_Font* Font(int px);
    const TextEntry* TextLine(std::string_view line, int px);
    void Evict();
    // Before anything is drawn on the screen but the tiles' copies: the copies waiting
    // for what may cover them go in, and a clear held back.
    void Settle();
    void ClearIfPending();
};

}  // namespace vb
