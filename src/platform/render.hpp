#pragma once
// Drawing. The look is made in code: sprites are lists of flat shapes (the silhouette
// style), kept in a library by name. The scene is drawn through a small Renderer
// interface that a backend implements (SDL in the window, nothing headless).
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.hpp"
#include "platform/object.hpp"

namespace vb {

struct Shape {
    enum Kind { Polygon, Circle, Line } kind = Polygon;
    std::vector<Vec2> points;  // polygon (convex) or line ends, in sprite units (metres)
    Vec2 centre;               // circle
    float radius = 0;          // circle
    float width = 0.05f;       // line
    Color color;
};

struct Sprite {
    std::vector<Shape> shapes;
    Vec2 boundsMin, boundsMax;
    // Given by the library on registration, and never given twice: a backend may keep
    // what it makes of a sprite for as long as this stays the same. 0, a sprite made
    // elsewhere, is never kept.
    uint64_t revision = 0;
    Vec2 size() const { return boundsMax - boundsMin; }
    void ComputeBounds();
};

// Every sprite the game names, by name. The art module fills it at start-up.
class SpriteLibrary {
public:
    static SpriteLibrary& Get();
    void Register(const std::string& name, Sprite s);
    const Sprite* Find(std::string_view name) const;
    bool Has(std::string_view name) const { return Find(name) != nullptr; }
    std::vector<std::string> Names() const;
    // Grows whenever a name is added. A sprite registered again under its name stays
    // where it was, so what was found by name holds until the library gains a name.
    uint64_t names() const { return names_; }

private:
    std::map<std::string, Sprite, std::less<>> sprites_;
    uint64_t names_ = 0;
};

enum class TextAlign { Left, Centre, Right };

class Renderer {
public:
    virtual ~Renderer() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual void Clear(Color c) = 0;
    // Screen pixels, y down. Polygons are convex.
    virtual void FillPolygon(const Vec2* pts, int n, Color c) = 0;
    virtual void FillCircle(Vec2 centre, float radius, Color c) = 0;
    virtual void Line(Vec2 a, Vec2 b, float width, Color c) = 0;
    virtual void FillRect(Vec2 min, Vec2 max, Color c);
    // `pos.x` is the left edge, the centre or the right edge of each line by `align`;
    // `pos.y` is the vertical centre of the whole block. Lines split at '\n'.
    virtual void Text(std::string_view text, Vec2 pos, float pixelSize, Color c, TextAlign align) = 0;
    virtual Vec2 MeasureText(std::string_view text, float pixelSize) = 0;
    // A sprite whose points land on the screen by `toScreen`, each shape in its own
    // colour times `tint`, or all in `tint` when `flat`. Shapes wholly off the screen
    // are left out; a backend may draw sprites of the library from what it kept.
    virtual void DrawSprite(const Sprite& s, const Affine2& toScreen, Color tint, bool flat);
    // Layers: what is drawn between BeginLayer and EndLayer (one widget of the
    // interface with all it holds, say) a backend may keep as a picture, and show the
    // picture again for as long as the same drawing comes back, instead of drawing it
    // anew. `key` tells a caller's layers apart from frame to frame; whether a picture
    // still holds is decided by the drawing itself, so nothing can show stale. Layers
    // do not nest: drawing goes on as usual by default.
    virtual void BeginLayer(const void* key) {}
    virtual void EndLayer() {}
    virtual void Present() = 0;
};

// A sprite renderer's sprite name, which counts the writes to it: the renderer knows
// its sprite unchanged without comparing names.
class SpriteName {
public:
    SpriteName() = default;
    SpriteName(const SpriteName& o) : text_(o.text_) {}
    SpriteName& operator=(const SpriteName& o) { return Set(o.text_); }
    SpriteName& operator=(const std::string& s) { return Set(s); }
    SpriteName& operator=(const char* s) { return Set(s); }
    operator const std::string&() const { return text_; }
    const std::string& str() const { return text_; }
    bool empty() const { return text_.empty(); }
    size_t rfind(std::string_view s, size_t pos = std::string::npos) const { return text_.rfind(s, pos); }
    size_t rfind(char c, size_t pos = std::string::npos) const { return text_.rfind(c, pos); }
    std::string substr(size_t pos, size_t n = std::string::npos) const { return text_.substr(pos, n); }
    // The text to change in place (for the loader), counted as a write.
    std::string& edit() {
        ++writes_;
        return text_;
    }
    uint64_t writes() const { return writes_; }
    friend bool operator==(const SpriteName& a, std::string_view b) { return a.text_ == b; }
    friend std::ostream& operator<<(std::ostream& o, const SpriteName& n) { return o << n.text_; }

private:
    template <class T>
    SpriteName& Set(const T& s) {
        text_ = s;
        ++writes_;
        return *this;
    }
    std::string text_;
    uint64_t writes_ = 0;
};

// Draws a sprite of the library under a world placement.
class SpriteRenderer : public Behaviour {
public:
    VB_COMPONENT(SpriteRenderer)
    bool Drawable() const override { return true; }
    void Inspect(Inspector&) override;
    SpriteName sprite;
    Color color = Color::White();
    int sortingOrder = 0;
    // Draws every shape in the tint colour: the flat white silhouette of a hit flash.
    bool flatColor = false;
    // In the camera's view at the last visibility pass; not known before the first.
    bool visible = false;
    bool visibilityKnown = false;
    // The library's sprite of that name (null: none), looked up again only when the
    // name is written or the library gains a name: the draw and the visibility pass ask
    // for it every frame.
    const Sprite* Resolve() {
        const SpriteLibrary& lib = SpriteLibrary::Get();
        if (resolvedAt_ != lib.names() || resolvedWrites_ != sprite.writes()) Lookup(lib);
        return resolved_;
    }

    // Internal, kept by the visibility pass: the world box of the sprite, and what it
    // was worked out from, the sprite and the placements of the object and of each of
    // its parents, of which its world placement is made. An object at rest is not
    // worked out again, however the camera moves.
    struct ViewBox {
        static constexpr int kDepth = 3;
        const Sprite* sprite = nullptr;
        uint64_t revision = 0;  // the sprite's, as a sprite registered again keeps its place
        Transform placed[kDepth];
        int depth = 0;  // 0: not known
        Vec2 mn, mx;
    } viewBox;

private:
    void Lookup(const SpriteLibrary& lib);
    const Sprite* resolved_ = nullptr;
    uint64_t resolvedAt_ = ~uint64_t{0};
    uint64_t resolvedWrites_ = ~uint64_t{0};
};

// Text drawn in the world (damage numbers).
class TextMesh : public Behaviour {
public:
    VB_COMPONENT(TextMesh)
    bool Drawable() const override { return true; }
    void Inspect(Inspector&) override;
    std::string text;
    Color color = Color::White();
    float size = 0.6f;  // letter height in metres
    int sortingOrder = 100;
};

// Tile art of a tile layer, drawn as blocks.
class TileMapRenderer : public Behaviour {
public:
    VB_COMPONENT(TileMapRenderer)
    bool Drawable() const override { return true; }
    int width = 0, height = 0;
    float tileSize = 1.f;
    Vec2 topLeft;
    std::vector<int> tiles;  // 0 empty, otherwise the tile id
    bool solid = true;       // ground (drawn dark) or decoration (drawn lighter)
    int sortingOrder = 0;
    std::string palette;     // the map's look, one of PaletteNames()
};

// The colours a map's tiles are drawn in, by the map's "palette" property: "act1" (the
// dusk wood), "cave" (under the wood), "ruins" (past it), "act2", "act3".
struct TilePalette {
    Color ground, edge, decor;
    // Back walls of laid stone show their joints in this colour (none when clear): blocks
    // two tiles long, each course set half a block over the one below.
    Color mortar{0, 0, 0, 0};
};
TilePalette PaletteFor(const std::string& name);
const std::vector<std::string>& PaletteNames();

// The bottom edge of the scene's lowest solid tile layer, in metres; none when the
// scene has no ground. What falls past it has left the map.
std::optional<float> LowestGround(const class Scene& scene);

class Camera : public Behaviour {
public:
    VB_COMPONENT(Camera)
    void Inspect(Inspector&) override;
    void Awake() override;
    void OnDestroy() override;
    float orthographicSize = 7.f;  // half the view height, metres
    Color background{0.55f, 0.6f, 0.7f, 1};
    static Camera* main();

    Vec2 WorldToScreen(Vec2 world, int screenW, int screenH) const;
    Vec2 ScreenToWorld(Vec2 screen, int screenW, int screenH) const;
    // Half extents of the view in metres for a screen of that size.
    Vec2 HalfExtents(int screenW, int screenH) const;
};

// Draws the active scene: tiles, sprites and world text sorted by order, then the UI.
// `screenW/H` come from the renderer.
void DrawScene(class Scene& scene, Renderer& r);

// Works out which watched sprites are in the camera's view and tells their watchers of
// every change (Behaviour::WatchesVisibility). The view is the camera's at the
// reference screen of 1280 x 720 with a metre to spare all round, whatever window (if
// any) shows it, so a window of any shape and a headless run see the same. Without a
// camera everything counts as seen. The runtime runs it once a frame, after the camera.
void UpdateVisibility(class Scene& scene);
inline constexpr float kVisibilityMargin = 1.f;

// Draws one sprite under a placement into screen space (also used by the UI for icons).
void DrawSprite(Renderer& r, const Sprite& s, const std::function<Vec2(Vec2)>& toScreen, Color tint, bool flat);

}  // namespace vb
