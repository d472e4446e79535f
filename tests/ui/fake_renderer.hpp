/*
 * Draw calls become plain records in two lists, one for shapes and one for texts, each in call
 * order; the order between a shape and a text is not kept. Neither Clear nor Present empties the
 * lists, so a test that draws twice calls Reset in between. PolygonArea measures the outlines
 * recorded here.
 */
#pragma once
// A Renderer that keeps what it was asked to draw, so UI drawing can be checked
// without a window.
#include <string>
#include <vector>

#include "platform/render.hpp"

namespace vb::uitest {

// A circle fills centre and radius and leaves points empty; the other kinds fill points alone.
struct DrawnShape {
    std::string kind;  // "rect", "polygon", "circle", "line"
    std::vector<Vec2> points;
    Vec2 centre;
    float radius = 0;
    Color color;
};

struct DrawnText {
    std::string text;
    Vec2 pos;
    float size = 0;
    Color color;
    TextAlign align = TextAlign::Centre;
};

class FakeRenderer : public Renderer {
public:
    FakeRenderer(int w = 1280, int h = 720) : w_(w), h_(h) {}
    int width() const override { return w_; }
    int height() const override { return h_; }
    void Clear(Color) override {}
    void FillPolygon(const Vec2* pts, int n, Color c) override {
        shapes.push_back({"polygon", std::vector<Vec2>(pts, pts + n), {}, 0, c});
    }
    void FillCircle(Vec2 centre, float radius, Color c) override { shapes.push_back({"circle", {}, centre, radius, c}); }
    void Line(Vec2 a, Vec2 b, float, Color c) override { shapes.push_back({"line", {a, b}, {}, 0, c}); }
    void FillRect(Vec2 mn, Vec2 mx, Color c) override {
        // The corners go round the edge, so PolygonArea works on them: (0,0) to (4,3) is stored as
        // (0,0), (4,0), (4,3), (0,3), with area 12.
        shapes.push_back({"rect", {mn, {mx.x, mn.y}, mx, {mn.x, mx.y}}, {}, 0, c});
    }
    void Text(std::string_view text, Vec2 pos, float size, Color c, TextAlign align) override {
        texts.push_back({std::string(text), pos, size, c, align});
    }
    // Each byte counts as half the size wide, so "Play" at size 20 measures 40 by 20 without a
    // font.
    Vec2 MeasureText(std::string_view text, float size) override { return {text.size() * size * 0.5f, size}; }
    void Present() override {}

    void Reset() {
        shapes.clear();
        texts.clear();
    }

    std::vector<DrawnShape> shapes;
    std::vector<DrawnText> texts;

private:
    int w_, h_;
};

// Sums the cross products of neighbouring corners, the last one joined to the first. The sign
// depends on the winding and is dropped; fewer than three points give 0.
inline float PolygonArea(const std::vector<Vec2>& p) {
    float a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vec2& u = p[i];
        const Vec2& v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return a < 0 ? -a * 0.5f : a * 0.5f;
}

}  // namespace vb::uitest
