#pragma once
// A recording of drawing: the calls a Renderer was asked to make, kept in order so
// they can be compared with an earlier recording and played again onto a renderer.
// This is what lets a backend keep a picture of a layer of the interface and show the
// picture for as long as the same drawing comes back: the drawing itself, not a list
// of what might have changed, decides whether the picture still holds.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render.hpp"

namespace vb {

class DrawList : public Renderer {
public:
    // `measure` answers MeasureText while recording (text is laid out as it is
    // drawn); the size of the screen drawn for is `w` x `h`.
    DrawList() = default;
    void Begin(Renderer& measure, int w, int h);

    int width() const override { return w_; }
    int height() const override { return h_; }
    // A layer is drawn over what is under it: a clear has no place in one and is left out.
    void Clear(Color) override {}
    void FillPolygon(const Vec2* pts, int n, Color c) override;
    void FillCircle(Vec2 centre, float radius, Color c) override;
    void Line(Vec2 a, Vec2 b, float width, Color c) override;
    void FillRect(Vec2 min, Vec2 max, Color c) override;
    void Text(std::string_view text, Vec2 pos, float pixelSize, Color c, TextAlign align) override;
    Vec2 MeasureText(std::string_view text, float pixelSize) override;
    // Kept as one call, as the sprite of the library it is (its revision tells a
    // changed sprite apart); a sprite made elsewhere is recorded shape by shape.
    void DrawSprite(const Sprite& s, const Affine2& toScreen, Color tint, bool flat) override;
    void Present() override {}

    bool empty() const { return ops_.empty(); }
    size_t size() const { return ops_.size(); }
    void Reset();
    // The same calls with the same values, in the same order.
    bool operator==(const DrawList& o) const;
    // Swaps recordings (keeping both lists' storage).
    void Swap(DrawList& o);

    // The pixels the recording may touch, in screen pixels: [min, max) after
    // `padding` pixels all round. Empty (max <= min) when it draws nothing.
    void Bounds(int padding, int& x0, int& y0, int& x1, int& y1) const;
    // Plays the calls onto `r`, every point moved by `offset`.
    void Replay(Renderer& r, Vec2 offset = {}) const;

private:
    enum class Kind : uint8_t { Polygon, Circle, Line, Rect, Text, Sprite };
    struct Op {
        Kind kind;
        TextAlign align;
        bool flat;
        Color color;
        // Polygon: its points in points_; Circle: centre a, radius f; Line: ends a and b,
        // width f; Rect: min a, max b; Text: position a, measured size b, pixel size f,
        // characters in text_; Sprite: the placement m.
        Vec2 a, b;
        float f;
        uint32_t first, count;
        const Sprite* sprite;
        uint64_t revision;
        Affine2 m;
        bool operator==(const Op& o) const;
    };
    std::vector<Op> ops_;
    std::vector<Vec2> points_;
    std::string text_;
    Renderer* measure_ = nullptr;
    int w_ = 0, h_ = 0;
    Op& Add(Kind k, Color c);
};

}  // namespace vb
