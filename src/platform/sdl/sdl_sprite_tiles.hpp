#pragma once
// Large sprites drawn from pictures of them kept as tiles. A backdrop layer is hundreds
// of shapes and covers most of the screen, and the software renderer's cost is per
// pixel of every triangle; the same layer as a few dozen tile copies costs little more
// than the pixels it shows. Tiles are made as they come into view, and only for
// sprites of the library placed without rotation at a scale held since the last frame,
// so a zoom or a spin falls back to drawing shape by shape. Only the software renderer
// keeps tiles.
//
// Where the game writes the screen's pixels itself, copies wait in a queue, with the
// opaque fills drawn after them (the ground), until anything else is drawn: then each
// goes in but for what a later one of them hides under opaque pixels. The backdrop's
// layers and the ground stack up four deep at the foot of the screen, and only the top
// one shows.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include <SDL.h>

#include "platform/render.hpp"
#include "platform/sdl/sdl_blend.hpp"

namespace vb {

class SpriteTiles {
public:
    static constexpr int kTile = 128;  // pixels a side

    explicit SpriteTiles(SDL_Renderer* screen);
    // Where the screen's own pixels can be written (a software renderer's surface,
    // xRGB): tiles are then kept as pixels and copied or blended in by the game, at a
    // fraction of what SDL's blit of a texture with an alpha channel costs. Null: the
    // tiles are textures handed to SDL.
    void SetScreenPixels(std::function<SDL_Surface*()> pixels) { screenPixels_ = std::move(pixels); }
    ~SpriteTiles();
    SpriteTiles(const SpriteTiles&) = delete;
    SpriteTiles& operator=(const SpriteTiles&) = delete;

    // Draws the sprite from tiles when it qualifies; false leaves it to the caller,
    // untouched. `beforeCopies` runs just before the first tile goes to SDL, told
    // whether the copies to come cover the whole screen with opaque pixels.
    bool Draw(const Sprite& s, const Affine2& toScreen, Color tint, bool flat,
              const std::function<void(bool coversScreen)>& beforeCopies);
    // An opaque fill of screen pixels `r` in `rgb` joins the queue when copies wait in
    // it; false leaves it to the caller, with nothing queued.
    bool QueueFill(const SDL_Rect& r, Uint32 rgb);
    // Draws what waits in the queue. Whoever draws on the screen otherwise, or reads
    // it, calls this first.
    void Settle();
    // Forgets the queue, for a clear that paints over it anyway.
    void Discard() { queue_.clear(); }
    bool queued() const { return !queue_.empty(); }
    // Once a frame: pictures and tiles not drawn for a while are let go.
    void EndFrame();

    size_t tiles() const { return tileCount_; }
    // Pixels of copies and fills left out in the last frame, under what covered them.
    long hiddenPixels() const { return hiddenShown_; }

private:
    struct Tile {
        // The tile as a texture in straight colour, or with colour multiplied by alpha
        // (drawn in by the game) as runs of a colour along its rows, or as pixels where
        // it has too many runs; none of them when the tile is empty.
        SDL_Texture* tex = nullptr;
        RunPicture runs;
        std::vector<Uint32> pixels;
        bool opaque = false;
        // From this row down every pixel is opaque (kTile: no such row).
        int opaqueFrom = kTile;
        uint64_t lastUsed = 0;
        bool kept() const { return !runs.empty() || !pixels.empty(); }
        bool empty() const { return !tex && !kept(); }
    };
    // A sprite at one scale and colour: sprite point p is picture pixel (sx p.x + ox, sy p.y + oy).
    struct Picture {
        float sx = 1, sy = 1, ox = 0, oy = 0;
        int w = 0, h = 0, cols = 0, rows = 0;
        uint64_t firstUsed = 0, lastUsed = 0;
        std::unordered_map<int, Tile> tiles;  // by row * cols + col
    };
    struct Key {
        uint64_t revision;
        float a, d;
        Uint32 tint;
        bool flat;
        bool operator<(const Key& o) const;
    };

    // A tile's copy, or a fill of one colour where `tile` is null, waiting to go onto
    // `queuedOn_`; `cover` is what it paints opaque.
    struct Queued {
        const Tile* tile;
        SDL_Rect dst, visible, cover;
        Uint32 fill;
    };
    SDL_Renderer* screen_;
    std::function<SDL_Surface*()> screenPixels_;
    std::vector<Queued> queue_;
    SDL_Surface* queuedOn_ = nullptr;
    std::vector<SDL_Rect> covers_, pieces_, split_;
    long hidden_ = 0, hiddenShown_ = 0;
    void DrawPiece(const Queued& q, const SDL_Rect& piece);
    std::map<Key, Picture> pictures_;
    size_t tileCount_ = 0;
    uint64_t frame_ = 1;
    std::vector<SDL_Texture*> spare_;

    // Tiles are drawn on a software renderer of their own and uploaded.
    SDL_Surface* paint_ = nullptr;
    SDL_Surface* mask_ = nullptr;
    SDL_Renderer* paintR_ = nullptr;
    SDL_Renderer* maskR_ = nullptr;
    std::unique_ptr<Renderer> painter_, masker_;

    void MakeTile(Tile& t, const Sprite& s, const Picture& p, int col, int row, Color tint, bool flat, bool asPixels);
    // A tile kept as pixels, as a texture (the screen's pixels are out of reach now).
    void ToTexture(Tile& t);
    void Release(Tile& t);
    void Evict();
};

}  // namespace vb
