#pragma once
// Flat shapes as SDL triangle geometry. Shapes queue up and go to SDL together, one
// SDL_RenderGeometry call per run of shapes that share a blend mode; opaque shapes are
// written rather than blended.
//
// On the software renderer a see-through shape is not drawn as triangles at all: SDL
// blends each triangle through a scratch surface the size of its bounding box, which
// for the game's translucent controls and glows cost more than the rest of the frame.
// It is cut into rows of pixels instead, rows of equal extent merged into rectangles,
// and those copied from a block of its colour with the shape's alpha, the one blend
// SDL does at memory speed.
#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

#include <SDL.h>

#include "platform/math.hpp"

namespace vb {

SDL_Color ToSdl(Color c);

enum class ShapeTarget {
    Hardware,
    // A software renderer's screen: see-through shapes filled row by row.
    SoftwareScreen,
    // A tile of a larger picture, drawn by a software renderer of its own. Corners are
    // moved down to whole pixels, as the renderer itself does only for those right of
    // and below the origin, so a tile draws exactly its part of the whole picture.
    SoftwareTile,
    // A picture of part of the screen, drawn by the screen's own software renderer onto a
    // texture: the screen's pixels, with see-through shapes as triangles, which leave
    // their coverage in the picture's alpha channel.
    SoftwarePicture,
};

class ShapeBatch {
public:
    ShapeBatch(SDL_Renderer* r, ShapeTarget target);
    ~ShapeBatch();
    ShapeBatch(const ShapeBatch&) = delete;
    ShapeBatch& operator=(const ShapeBatch&) = delete;

    // Screen pixels, y down. Polygons are convex.
    void FillPolygon(const Vec2* pts, int n, SDL_Color c);
    void FillCircle(Vec2 centre, float radius, SDL_Color c);
    // A quad `width` wide along the segment, at least a pixel.
    void Line(Vec2 a, Vec2 b, float width, SDL_Color c);
    // An axis-aligned rectangle, covering the pixels SDL_RenderFillRectF would.
    void FillRect(const SDL_FRect& r, SDL_Color c);

    // Sends what is queued to SDL. Anything else that draws on the renderer, or reads
    // it back, comes after a flush.
    void Flush();
    // Forgets what is queued, for a clear that would paint over it anyway.
    void Discard();
    // The renderer's draw blend mode goes through here, so the batch always knows it.
    void SetBlend(SDL_BlendMode mode);
    // Once a frame: colour blocks not used for a while are let go.
    void EndFrame();
    // Where the screen's own pixels can be written (see SpriteTiles::SetScreenPixels):
    // see-through rows are then blended in by the game, with no colour blocks at all.
    void SetScreenPixels(std::function<SDL_Surface*()> pixels) { screenPixels_ = std::move(pixels); }
    // What is drawn on changes (a software renderer drawing into a picture of its own
    // rather than onto its screen). Flushes first.
    void SetTarget(ShapeTarget target) {
        Flush();
        target_ = target;
    }

    size_t colourBlocks() const { return blocks_.size(); }

private:
    SDL_Renderer* r_;
    ShapeTarget target_;
    std::vector<SDL_Vertex> verts_;
    std::vector<int> indices_;
    SDL_BlendMode batchBlend_ = SDL_BLENDMODE_NONE;
    SDL_BlendMode blend_;  // the renderer's
    std::map<int, std::vector<Vec2>> rims_;  // unit rim directions by segment count
    std::vector<Vec2> rim_;
    std::vector<SDL_Rect> rects_;
    std::vector<double> spanL_, spanR_;  // a shape's left and right ends, row by row
    struct Block {
        SDL_Texture* tex = nullptr;
        uint64_t lastUsed = 0;
    };
    std::unordered_map<Uint32, Block> blocks_;  // by colour, alpha left out
    std::function<SDL_Surface*()> screenPixels_;
    uint64_t frame_ = 0;

    // Makes room for a shape of `vertices` points in colour `c`.
    void Begin(SDL_Color c, int vertices);
    void Push(Vec2 p, SDL_Color c);
    // Triangles of the convex polygon of the `n` vertices queued from `first`.
    void Fan(int first, int n);
    void Strip(int first, int n);
    const std::vector<Vec2>& Rim(int segments);
    int Segments(float radius) const;
    // Whether a shape of this colour is filled row by row (FillRows) rather than as
    // SDL's triangles.
    bool ByRows(SDL_Color c) const;
    // The see-through path.
    void FillRows(const Vec2* pts, int n, SDL_Color c);
    void CopyColour(const SDL_Rect& r, SDL_Color c);
    // Onto the screen's own pixels, which SDL's queue has already reached.
    static void BlendInto(SDL_Surface* screen, const SDL_Rect& r, SDL_Color c);
    SDL_Texture* ColourBlock(SDL_Color c);
};

}  // namespace vb
