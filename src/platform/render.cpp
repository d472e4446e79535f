/*
 * Draws a scene through a Renderer and works out which objects the main camera sees. DrawScene
 * collects the enabled drawables, sorts them, and sends sprites, texts and tile layers through the
 * camera's world-to-screen mapping, with the UI last. UpdateVisibility is a separate pass that
 * tests sprite boxes against a view of fixed size and tells the watchers what changed. Both take
 * the camera from Camera::main, which is shared by all scenes, so they check that it belongs to
 * theirs. World y points up and screen y points down. A sprite's bounds and revision are set when
 * it is registered, and the culling and the kept boxes rely on them.
 */
#include "platform/render.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/loader.hpp"
#include "platform/runtime.hpp"
#include "platform/scene.hpp"

namespace vb {

// The first point sets both corners, so the box does not take in the origin by accident. A circle
// at (1, 0) with radius 0.5 gives (0.5, -0.5) to (1.5, 0.5). A sprite with no points keeps the
// bounds it had.
void Sprite::ComputeBounds() {
    bool first = true;
    auto add = [&](Vec2 p) {
        if (first) {
            boundsMin = boundsMax = p;
            first = false;
        }
        boundsMin = {std::min(boundsMin.x, p.x), std::min(boundsMin.y, p.y)};
        boundsMax = {std::max(boundsMax.x, p.x), std::max(boundsMax.y, p.y)};
    };
    for (auto& s : shapes) {
        if (s.kind == Shape::Circle) {
            add(s.centre - Vec2{s.radius, s.radius});
            add(s.centre + Vec2{s.radius, s.radius});
        } else {
            for (auto& p : s.points) add(p);
        }
    }
}

SpriteLibrary& SpriteLibrary::Get() {
    static SpriteLibrary lib;
    return lib;
}

// The revision comes from one counter for all sprites, so replacing a sprite under the same name
// still gives it a new number. KeptWorldBox needs that, as the sprite's address alone would not
// show the change. The count in names_ grows only when the name is new.
void SpriteLibrary::Register(const std::string& name, Sprite s) {
    static uint64_t revisions = 0;
    s.ComputeBounds();
    s.revision = ++revisions;
    auto [it, added] = sprites_.try_emplace(name);
    it->second = std::move(s);
    if (added) ++names_;
}

// Stores the result, even a null one, with the library's name count and the sprite field's write
// count at that moment. A later change in either count shows that the result may be out of date.
void SpriteRenderer::Lookup(const SpriteLibrary& lib) {
    resolved_ = lib.Find(sprite.str());
    resolvedAt_ = lib.names();
    resolvedWrites_ = sprite.writes();
}

const Sprite* SpriteLibrary::Find(std::string_view name) const {
    auto it = sprites_.find(name);
    return it == sprites_.end() ? nullptr : &it->second;
}

std::vector<std::string> SpriteLibrary::Names() const {
    std::vector<std::string> out;
    for (auto& [k, v] : sprites_) out.push_back(k);
    return out;
}

void Renderer::FillRect(Vec2 mn, Vec2 mx, Color c) {
    // The corners go round the rectangle in order; swapping two of them would make the outline
    // cross itself.
    Vec2 pts[4] = {mn, {mx.x, mn.y}, mx, {mn.x, mx.y}};
    FillPolygon(pts, 4, c);
}

void SpriteRenderer::Inspect(Inspector& in) {
    in.Field("sprite", sprite.edit(), RefKind::Sprite);
    in.Field("color", color);
    in.Field("sortingOrder", sortingOrder);
}

void TextMesh::Inspect(Inspector& in) {
    in.Field("text", text);
    in.Field("color", color);
    in.Field("size", size, 0.f);
    in.Field("sortingOrder", sortingOrder);
}

void Camera::Inspect(Inspector& in) {
    // The minimum keeps the size above zero, since the pixels-per-metre scale is the screen height
    // divided by twice this value.
    in.Field("orthographicSize", orthographicSize, 0.1f);
    in.Field("background", background);
}

namespace {
Ref<Camera>& MainCamera() {
    static Ref<Camera> cam;
    return cam;
}
}  // namespace

void Camera::Awake() {
    // The first camera to wake in a scene stays the main one. A camera kept from another scene is
    // replaced.
    if (!MainCamera() || &MainCamera()->gameObject().scene() != &gameObject().scene()) MainCamera() = this;
}
void Camera::OnDestroy() {
    // Only the main camera clears the reference, so removing a second camera leaves the main one
    // in place.
    if (MainCamera().get() == this) MainCamera() = nullptr;
}

// Falls back to searching the current scene when no camera is kept. A search that finds none
// stores null, so the next call searches again.
Camera* Camera::main() {
    if (auto* c = MainCamera().get()) return c;
    if (!Runtime::HasCurrent()) return nullptr;
    Camera* c = Rt().scene().FindObjectOfType<Camera>();
    MainCamera() = c;
    return c;
}

Vec2 Camera::HalfExtents(int w, int h) const {
    float hh = orthographicSize;
    // The height is fixed by orthographicSize and the width follows the screen's shape: size 5 at
    // 1280x720 gives about 8.89 by 5. A height of 0 is counted as 1 to avoid dividing by zero.
    return {hh * static_cast<float>(w) / std::max(1, h), hh};
}

Vec2 Camera::WorldToScreen(Vec2 world, int w, int h) const {
    Vec2 c = gameObject().position().xy();
    // Pixels per metre. With size 5 and a height of 720 it is 72, so a point one metre above the
    // camera lands at y = 360 - 72 = 288.
    float ppm = h / (2.f * orthographicSize);
    return {w * 0.5f + (world.x - c.x) * ppm, h * 0.5f - (world.y - c.y) * ppm};
}

// Inverse of WorldToScreen for the same w and h. With size 5 and height 720, y = 288 gives (288 -
// 360) / 72 = -1, which is one metre above the camera.
Vec2 Camera::ScreenToWorld(Vec2 s, int w, int h) const {
    Vec2 c = gameObject().position().xy();
    float ppm = h / (2.f * orthographicSize);
    return {c.x + (s.x - w * 0.5f) / ppm, c.y - (s.y - h * 0.5f) / ppm};
}

namespace {
template <class ToScreen>
void DrawShapes(Renderer& r, const Sprite& s, const ToScreen& toScreen, Color tint, bool flat) {
    const float W = static_cast<float>(r.width()), H = static_cast<float>(r.height());
    auto offScreen = [&](Vec2 mn, Vec2 mx) { return mx.x < 0 || mx.y < 0 || mn.x > W || mn.y > H; };
    std::vector<Vec2> pts;
    for (auto& sh : s.shapes) {
        // Flat drawing replaces the shape's colour with the tint, alpha included. Otherwise the
        // two are multiplied channel by channel.
        Color c = flat ? tint : Color{sh.color.r * tint.r, sh.color.g * tint.g, sh.color.b * tint.b, sh.color.a * tint.a};
        if (c.a <= 0.001f) continue;
        switch (sh.kind) {
            case Shape::Polygon: {
                if (sh.points.empty()) break;
                pts.clear();
                for (auto& p : sh.points) pts.push_back(toScreen(p));
                Vec2 mn = pts[0], mx = pts[0];
                for (Vec2 p : pts) {
                    mn = {std::min(mn.x, p.x), std::min(mn.y, p.y)};
                    mx = {std::max(mx.x, p.x), std::max(mx.y, p.y)};
                }
                if (!offScreen(mn, mx)) r.FillPolygon(pts.data(), static_cast<int>(pts.size()), c);
                break;
            }
            case Shape::Circle: {
                // The radius is measured by mapping a point on the rim to the right of the centre.
                // Under unequal scales the shape therefore stays a circle, sized by the x scale.
                Vec2 cc = toScreen(sh.centre);
                Vec2 edge = toScreen(sh.centre + Vec2{sh.radius, 0});
                float radius = (edge - cc).Length();
                if (!offScreen(cc - Vec2{radius, radius}, cc + Vec2{radius, radius})) r.FillCircle(cc, radius, c);
                break;
            }
            case Shape::Line: {
                if (sh.points.size() < 2) break;
                Vec2 a = toScreen(sh.points[0]), b = toScreen(sh.points[1]);
                // Subtracting the mapped origin cancels the translation and leaves only the scale
                // of the width. The minimum of one pixel keeps thin lines visible when zoomed out.
                Vec2 w0 = toScreen({0, 0}), w1 = toScreen({sh.width, 0});
                float width = std::max(1.f, (w1 - w0).Length());
                // The ends alone do not cover the stroke's thickness, so the box is widened before
                // a line is rejected as off screen.
                Vec2 pad{width, width};
                Vec2 mn{std::min(a.x, b.x), std::min(a.y, b.y)}, mx{std::max(a.x, b.x), std::max(a.y, b.y)};
                if (!offScreen(mn - pad, mx + pad)) r.Line(a, b, width, c);
                break;
            }
        }
    }
}
}  // namespace

void Renderer::DrawSprite(const Sprite& s, const Affine2& toScreen, Color tint, bool flat) {
    DrawShapes(*this, s, [&](Vec2 p) { return toScreen.Apply(p); }, tint, flat);
}

void DrawSprite(Renderer& r, const Sprite& s, const std::function<Vec2(Vec2)>& toScreen, Color tint, bool flat) {
    DrawShapes(r, s, toScreen, tint, flat);
}

const std::vector<std::string>& PaletteNames() {
    static const std::vector<std::string> names{"act1", "cave", "ruins", "act2", "act3"};
    return names;
}

TilePalette PaletteFor(const std::string& name) {
    // Earth and root under the wood; pale stone with a mossy lip on the ridge.
    if (name == "cave") return {{0.08f, 0.07f, 0.05f, 1}, {0.42f, 0.36f, 0.20f, 1}, {0.20f, 0.17f, 0.12f, 1}};
    // The halls of the ruins are roofless and their walls worn: the moonlit ridge shows
    // through the masonry.
    if (name == "ruins")
        return {{0.09f, 0.09f, 0.11f, 1}, {0.46f, 0.47f, 0.52f, 1}, {0.25f, 0.25f, 0.31f, 0.62f}, {0.08f, 0.08f, 0.11f, 0.55f}};
    if (name == "act2") return {{0.10f, 0.09f, 0.12f, 1}, {0.36f, 0.30f, 0.45f, 1}, {0.22f, 0.20f, 0.28f, 1}};
    if (name == "act3") return {{0.12f, 0.06f, 0.06f, 1}, {0.55f, 0.20f, 0.12f, 1}, {0.26f, 0.12f, 0.10f, 1}};
    // "act1" has no branch of its own and gets these colours, as does an unknown name.
    return {{0.07f, 0.09f, 0.08f, 1}, {0.30f, 0.45f, 0.28f, 1}, {0.18f, 0.24f, 0.20f, 1}};
}

namespace {

// The world box of a sprite under a placement.
void WorldBox(const Sprite& sp, const Affine2& m, Vec2& mn, Vec2& mx) {
    // All four corners are mapped because a turn can make any of them the outermost. Bounds of -1
    // to 1 turned by 45 degrees give a box of about -1.41 to 1.41.
    Vec2 corners[4] = {m.Apply(sp.boundsMin), m.Apply(sp.boundsMax), m.Apply({sp.boundsMin.x, sp.boundsMax.y}),
                       m.Apply({sp.boundsMax.x, sp.boundsMin.y})};
    mn = corners[0], mx = corners[0];
    for (auto& c : corners) {
        mn = {std::min(mn.x, c.x), std::min(mn.y, c.y)};
        mx = {std::max(mx.x, c.x), std::max(mx.y, c.y)};
    }
}

bool BoxInView(Vec2 mn, Vec2 mx, Vec2 centre, Vec2 half) {
    // Boxes that only touch the edge of the view count as inside.
    return mx.x >= centre.x - half.x && mn.x <= centre.x + half.x && mx.y >= centre.y - half.y && mn.y <= centre.y + half.y;
}

// A sprite under a placement overlaps the view of `half` extents about `centre`.
bool InView(const Sprite& sp, const Affine2& m, Vec2 centre, Vec2 half) {
    Vec2 mn, mx;
    WorldBox(sp, m, mn, mx);
    return BoxInView(mn, mx, centre, half);
}

// Placements the same to the bit, which make the same world placement, whatever the
// numbers (compared as bits, without a comparison of floats' branches each).
bool SamePlacement(const Transform& a, const Transform& b) {
    // The comparison below reads the position and the angle as one block of bytes, so they must be
    // adjacent. Zero and minus zero differ as bits, which costs no more than working the box out
    // again.
    static_assert(offsetof(Transform, localAngle) == sizeof(Vec3), "the position and the turn side by side");
    return std::memcmp(&a.localPosition, &b.localPosition, sizeof(Vec3) + sizeof(float)) == 0 &&
           a.localTurned == b.localTurned && std::memcmp(&a.localScale, &b.localScale, sizeof(Vec2)) == 0;
}

// The world box of a renderer's sprite on its object, worked out again only when the
// sprite or the placement of the object or of a parent changed since the last time
// (which objects they are does not matter: the same placements make the same box).
void KeptWorldBox(SpriteRenderer& s, const Sprite& sp, const GameObject& o, Vec2& mn, Vec2& mx) {
    using Box = SpriteRenderer::ViewBox;
    Box& box = s.viewBox;
    // A depth of 0 means nothing is kept. The revision is compared as well as the address, because
    // a sprite can be replaced in place.
    bool same = box.depth > 0 && box.sprite == &sp && box.revision == sp.revision;
    int n = 0;
    const GameObject* g = &o;
    for (; g && n < Box::kDepth; g = g->parent(), ++n)
        if (same && !SamePlacement(box.placed[n], g->transform)) same = false;
    // The walk must have reached the root at the same depth as before. If the object had one
    // parent and has now lost it, n is 1 against a depth of 2, so the box is worked out again even
    // though its own placement matches.
    if (same && !g && n == box.depth) {
        mn = box.mn, mx = box.mx;
        return;
    }
    WorldBox(sp, o.WorldMatrix(), mn, mx);
    if (g) {
        box.depth = 0;  // deeper than kept: worked out every time
        return;
    }
    box.sprite = &sp;
    box.revision = sp.revision;
    box.depth = n;
    g = &o;
    for (int i = 0; i < n; ++i, g = g->parent()) box.placed[i] = g->transform;
    box.mn = mn, box.mx = mx;
}

// A back wall of laid stone: blocks two tiles long, each course set half a block over
// the one below, so the pattern is fixed to the map, not to the screen. Here and there a
// block has fallen out and what lies behind the wall shows through the gap.
bool FallenBlock(int block, int row) {
    // The result depends only on the block and row, so a gap stays where it is from frame to frame
    // without being stored. The arithmetic is unsigned, so it wraps on overflow. About one block
    // in nine is missing.
    uint32_t h = static_cast<uint32_t>(block) * 73856093u ^ static_cast<uint32_t>(row) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h % 9 == 0;
}

// Fills the wall tiles [c0, c1) of one row block by block, with the bed joint along the
// top of each block and a head joint at its left end. Rows and blocks meet edge to edge:
// the wall is see-through, and a pixel covered twice would show as a seam.
void DrawMasonry(Renderer& r, const Camera& cam, const TileMapRenderer& t, int W, int H, int row, int c0, int c1,
                 const TilePalette& pal) {
    // Edges are rounded to whole pixels from the tile column alone, so two neighbouring blocks get
    // the same value for the edge they share.
    auto edgeX = [&](int col) { return std::round(cam.WorldToScreen({t.topLeft.x + col * t.tileSize, 0}, W, H).x); };
    float top = std::round(cam.WorldToScreen({0, t.topLeft.y - row * t.tileSize}, W, H).y);
    float bottom = std::round(cam.WorldToScreen({0, t.topLeft.y - (row + 1) * t.tileSize}, W, H).y);
    float w = std::max(1.f, std::round((bottom - top) * 0.07f));
    int col = c0;
    while (col < c1) {
        // The block holding `col` runs from its first tile to the next block's.
        int first = col - (col + row) % 2, next = first + 2;
        // In row 0, column 3 belongs to the block of columns 2 and 3; in row 1, to the block of 3
        // and 4. The end is cut at c1, so a block may be drawn only in part.
        int end = std::min(next, c1);
        // Adding row % 2 makes `first` even, so the halving is exact: 2 in row 0 gives block 1,
        // and 3 in row 1 gives block 2. A block cut by the view keeps its number, so scrolling
        // does not change whether it has fallen.
        if (!FallenBlock((first + row % 2) / 2, row)) {
            float x0 = edgeX(col), x1 = edgeX(end);
            r.FillRect({x0, top}, {x1, bottom}, pal.decor);
            r.FillRect({x0, top}, {x1, top + w}, pal.mortar);
            // The head joint is drawn only if the block's first tile is in this run. It starts
            // below the bed joint, so the see-through mortar is not laid twice in the corner.
            if (first == col) r.FillRect({x0, top + w}, {x0 + w, bottom}, pal.mortar);
        }
        col = end;
    }
}

void DrawTiles(Renderer& r, const TileMapRenderer& t, const Camera& cam, int W, int H) {
    Vec2 half = cam.HalfExtents(W, H);
    Vec2 c = cam.gameObject().position().xy();
    // The visible range is widened by a tile on each side to cover the rounding, then clamped to
    // the map. Rows count downwards from topLeft.y, so the top of the view gives the first row.
    int c0 = std::max(0, static_cast<int>((c.x - half.x - t.topLeft.x) / t.tileSize) - 1);
    int c1 = std::min(t.width - 1, static_cast<int>((c.x + half.x - t.topLeft.x) / t.tileSize) + 1);
    int r0 = std::max(0, static_cast<int>((t.topLeft.y - (c.y + half.y)) / t.tileSize) - 1);
    int r1 = std::min(t.height - 1, static_cast<int>((t.topLeft.y - (c.y - half.y)) / t.tileSize) + 1);
    TilePalette pal = PaletteFor(t.palette);
    // Cells outside the map read as empty, so a tile in row 0 counts as having an open top.
    auto tileAt = [&](int col, int row) {
        return col >= 0 && row >= 0 && col < t.width && row < t.height ? t.tiles[row * t.width + col] : 0;
    };
    // Runs of tiles in a row are drawn as one block, and so are runs of exposed tops:
    // a screen of ground is a few dozen rectangles, not hundreds.
    for (int row = r0; row <= r1; ++row) {
        int col = c0;
        while (col <= c1) {
            if (!tileAt(col, row)) {
                ++col;
                continue;
            }
            int start = col;
            while (col <= c1 && tileAt(col, row)) ++col;
            // Masonry needs exact edges because it is see-through, so it bypasses the overlapping
            // fill below.
            if (!t.solid && pal.mortar.a > 0) {
                DrawMasonry(r, cam, t, W, H, row, start, col, pal);
                continue;
            }
            Vec2 wmin{t.topLeft.x + start * t.tileSize, t.topLeft.y - (row + 1) * t.tileSize};
            Vec2 wmax{t.topLeft.x + col * t.tileSize, wmin.y + t.tileSize};
            Vec2 a = cam.WorldToScreen({wmin.x, wmax.y}, W, H), b = cam.WorldToScreen({wmax.x, wmin.y}, W, H);
            // Overlap by a pixel so seams never show.
            r.FillRect({std::floor(a.x), std::floor(a.y)}, {std::ceil(b.x) + 1, std::ceil(b.y) + 1},
                       t.solid ? pal.ground : pal.decor);
        }
        if (!t.solid) continue;
        // The second pass over the row comes after its fills, since the lip is painted over the
        // ground. A tile has a lip when the cell above it is empty.
        col = c0;
        while (col <= c1) {
            if (!tileAt(col, row) || tileAt(col, row - 1)) {
                ++col;
                continue;
            }
            int start = col;
            while (col <= c1 && tileAt(col, row) && !tileAt(col, row - 1)) ++col;
            Vec2 a = cam.WorldToScreen({t.topLeft.x + start * t.tileSize, t.topLeft.y - row * t.tileSize}, W, H);
            Vec2 b = cam.WorldToScreen({t.topLeft.x + col * t.tileSize, t.topLeft.y - (row + 1) * t.tileSize}, W, H);
            // The lip is 14% of the tile's height but at least 2 pixels: a 72 pixel tile gets
            // about 10.
            float lip = std::max(2.f, (b.y - a.y) * 0.14f);
            r.FillRect({std::floor(a.x), std::floor(a.y)}, {std::ceil(b.x) + 1, a.y + lip}, pal.edge);
        }
    }
}
}  // namespace

void DrawScene(Scene& scene, Renderer& r) {
    int W = r.width(), H = r.height();
    Camera* cam = Camera::main();
    // A camera of another scene is ignored. Without a camera only the background and the UI are
    // drawn.
    if (cam && &cam->gameObject().scene() != &scene) cam = nullptr;
    r.Clear(cam ? cam->background : Color{0.05f, 0.05f, 0.07f, 1});
    if (cam) {
        struct Item {
            int order;
            uint64_t id;
            Behaviour* b;
        };
        std::vector<Item> items;
        for (Behaviour* b : scene.Drawables()) {
            if (!b->enabled || !b->gameObject().activeInHierarchy()) continue;
            uint64_t id = b->gameObject().id();
            if (auto* s = dynamic_cast<SpriteRenderer*>(b)) items.push_back({s->sortingOrder, id, s});
            else if (auto* t = dynamic_cast<TextMesh*>(b)) items.push_back({t->sortingOrder, id, t});
            else if (auto* tm = dynamic_cast<TileMapRenderer*>(b)) items.push_back({tm->sortingOrder, id, tm});
        }
        // Equal orders fall back to the object id, so the drawing order does not flicker between
        // frames. The stable sort keeps the collected order for several drawables on one object.
        std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
            return a.order != b.order ? a.order < b.order : a.id < b.id;
        });
        Vec2 half = cam->HalfExtents(W, H);
        Vec2 cpos = cam->gameObject().position().xy();
        // The same scale as in WorldToScreen; the two must agree or texts and tiles drift from the
        // sprites. With a camera at (2, 1), 72 pixels per metre and a 1280x720 screen, the offset
        // below is (496, 432), which puts the camera's own position at (640, 360).
        float ppm = H / (2.f * cam->orthographicSize);
        // The camera's view as a map from world to screen pixels, y down.
        Affine2 toScreen{ppm, 0, 0, -ppm, {W * 0.5f - cpos.x * ppm, H * 0.5f + cpos.y * ppm}};
        for (auto& it : items) {
            if (auto* s = dynamic_cast<SpriteRenderer*>(it.b)) {
                const Sprite* sp = s->Resolve();
                if (sp && InView(*sp, s->gameObject().WorldMatrix(), cpos, half))
                    r.DrawSprite(*sp, toScreen * s->gameObject().WorldMatrix(), s->color, s->flatColor);
            } else if (auto* t = dynamic_cast<TextMesh*>(it.b)) {
                Vec2 p = cam->WorldToScreen(t->gameObject().position().xy(), W, H);
                // The sign is dropped so that text on an object flipped vertically keeps a
                // positive size. Text that comes out under 2 pixels is skipped.
                float scale = std::fabs(t->gameObject().WorldMatrix().d);
                float px = t->size * ppm * scale;
                if (px >= 2 && t->color.a > 0) {
                    // A dark outline keeps numbers readable over any backdrop.
                    Color shadow{0, 0, 0, t->color.a * 0.8f};
                    r.Text(t->text, {p.x + px * 0.06f, p.y + px * 0.06f}, px, shadow, TextAlign::Centre);
                    r.Text(t->text, p, px, t->color, TextAlign::Centre);
                }
            } else if (auto* tm = dynamic_cast<TileMapRenderer*>(it.b)) {
                DrawTiles(r, *tm, *cam, W, H);
            }
        }
    }
    // The UI comes last so that it covers the world, and it is laid out for this frame's size
    // before it is drawn.
    scene.ui().Layout(W, H);
    scene.ui().Draw(r);
}

void UpdateVisibility(Scene& scene) {
    Camera* cam = Camera::main();
    if (cam && &cam->gameObject().scene() != &scene) cam = nullptr;
    Vec2 cpos, half;
    if (cam) {
        cpos = cam->gameObject().position().xy();
        // The view is measured for 1280x720 whatever the real size of the output, so the events do
        // not depend on the window. The margin widens it on every side.
        half = cam->HalfExtents(1280, 720) + Vec2{kVisibilityMargin, kVisibilityMargin};
    }
    // Changes are told after the pass, so a watcher's reaction cannot upset it.
    std::vector<std::pair<Ref<Behaviour>, bool>> told;
    // Watchers of one object that follow each other share a single test. Testing again for the
    // second one would find `visible` already updated and leave it untold.
    GameObject* last = nullptr;
    bool lastChanged = false, lastVisible = false;
    const auto& watchers = scene.VisibilityWatchers();
    const auto& renderers = scene.VisibilityRenderers();
    for (size_t i = 0; i < watchers.size(); ++i) {
        Behaviour* b = watchers[i];
        GameObject& o = b->gameObject();
        if (&o != last) {
            last = &o;
            lastChanged = false;
            auto* s = static_cast<SpriteRenderer*>(renderers[i]);
            // lastChanged is already false here, so the watchers of a skipped object hear nothing
            // and its last known state stays.
            if (!s || !o.activeInHierarchy()) continue;
            const Sprite* sp = s->Resolve();
            // Without a camera, objects count as visible. With a camera but no sprite found, they
            // count as not visible.
            bool vis = !cam;
            if (cam && sp) {
                Vec2 mn, mx;
                KeptWorldBox(*s, *sp, o, mn, mx);
                vis = BoxInView(mn, mx, cpos, half);
            }
            // The first test of a renderer is reported whatever its result, so watchers also learn
            // that they start out of view.
            lastChanged = !s->visibilityKnown || vis != s->visible;
            s->visible = lastVisible = vis;
            s->visibilityKnown = true;
        }
        if (lastChanged) told.emplace_back(b, lastVisible);
    }
    for (auto& [b, vis] : told) {
        // An earlier callback in this loop may have removed the behaviour, so the reference is
        // checked just before its call.
        if (!b) continue;
        if (vis) b->OnBecameVisible();
        else b->OnBecameInvisible();
    }
}

std::optional<float> LowestGround(const Scene& scene) {
    std::optional<float> lowest;
    for (auto& obj : scene.objects())
        if (auto* t = obj->GetComponent<TileMapRenderer>(); t && t->solid) {
            // The bottom edge of the whole layer, whether or not its last rows hold tiles: a top
            // at 10 with 30 rows of 0.5 gives -5. With no solid layer, the result stays empty.
            float bottom = t->topLeft.y - static_cast<float>(t->height) * t->tileSize;
            lowest = lowest ? std::min(*lowest, bottom) : bottom;
        }
    return lowest;
}

}  // namespace vb
