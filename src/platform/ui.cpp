#include "platform/ui.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/checked_json.hpp"

#include "platform/errors.hpp"
#include "platform/loader.hpp"
#include "platform/log.hpp"

namespace vb {

// ---------------------------------------------------------------------------------
// Widget

Widget* Widget::Find(std::string_view n) {
    if (name == n) return this;
    for (auto& c : children)
        if (Widget* f = c->Find(n)) return f;
    return nullptr;
}

Widget& Widget::Add(std::unique_ptr<Widget> w) {
    ++structureVersion;
    w->parent = this;
    children.push_back(std::move(w));
    return *children.back();
}

size_t Widget::RemoveChildren(std::string_view n) {
    ++structureVersion;
    return std::erase_if(children, [&](const std::unique_ptr<Widget>& c) { return c->name == n; });
}

bool Widget::activeInHierarchy() const {
    for (const Widget* w = this; w; w = w->parent)
        if (!w->active) return false;
    return true;
}

// ---------------------------------------------------------------------------------
// Geometry of the drawn shapes. Everything ends as convex polygons, so partial fills
// are made by clipping the widget's outline rather than by special cases per shape.

namespace {

constexpr float kRefW = 1280.f, kRefH = 720.f;

using Poly = std::vector<Vec2>;

float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

// Keeps the part of a convex polygon on the side where dot(n, p) >= d.
Poly ClipHalfPlane(const Poly& in, Vec2 n, float d) {
    Poly out;
    if (in.empty()) return out;
    out.reserve(in.size() + 2);
    for (size_t i = 0; i < in.size(); ++i) {
        Vec2 a = in[i], b = in[(i + 1) % in.size()];
        float da = n.x * a.x + n.y * a.y - d, db = n.x * b.x + n.y * b.y - d;
        if (da >= 0) out.push_back(a);
        if ((da >= 0) != (db >= 0)) {
            float t = da / (da - db);
            out.push_back(a + (b - a) * t);
        }
    }
    return out;
}

// Intersection of two convex polygons; `clip` must wind consistently.
Poly ClipConvex(Poly subject, const Poly& clip) {
    if (clip.size() < 3) return {};
    float area = 0;
    for (size_t i = 0; i < clip.size(); ++i) area += Cross(clip[i], clip[(i + 1) % clip.size()]);
    float side = area >= 0 ? 1.f : -1.f;
    for (size_t i = 0; i < clip.size() && subject.size() >= 3; ++i) {
        Vec2 a = clip[i], b = clip[(i + 1) % clip.size()];
        Vec2 e = b - a;
        Vec2 n{-e.y * side, e.x * side};  // points into the clip polygon
        subject = ClipHalfPlane(subject, n, n.x * a.x + n.y * a.y);
    }
    return subject.size() >= 3 ? subject : Poly{};
}

Poly Outline(Vec2 mn, Vec2 mx, const std::string& shape) {
    Vec2 c = (mn + mx) * 0.5f;
    float w = mx.x - mn.x, h = mx.y - mn.y;
    Poly p;
    if (shape == "circle") {
        float r = std::min(w, h) * 0.5f;
        const int n = 40;
        for (int i = 0; i < n; ++i) {
            float a = 2 * kPi * i / n;
            p.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
        }
    } else if (shape == "round") {
        float r = std::min(w, h) * 0.25f;
        const int seg = 6;
        const Vec2 corners[4] = {{mx.x - r, mn.y + r}, {mx.x - r, mx.y - r}, {mn.x + r, mx.y - r}, {mn.x + r, mn.y + r}};
        for (int k = 0; k < 4; ++k) {
            float start = -kPi / 2 + k * kPi / 2;
            for (int i = 0; i <= seg; ++i) {
                float a = start + (kPi / 2) * i / seg;
                p.push_back({corners[k].x + r * std::cos(a), corners[k].y + r * std::sin(a)});
            }
        }
    } else {
        p = {mn, {mx.x, mn.y}, mx, {mn.x, mx.y}};
    }
    return p;
}

void FillPoly(Renderer& r, const Poly& p, Color c) {
    if (p.size() >= 3) r.FillPolygon(p.data(), static_cast<int>(p.size()), c);
}

void FillShape(Renderer& r, Vec2 mn, Vec2 mx, const std::string& shape, Color c) {
    if (c.a <= 0 || mx.x <= mn.x || mx.y <= mn.y) return;
    if (shape == "circle")
        r.FillCircle((mn + mx) * 0.5f, std::min(mx.x - mn.x, mx.y - mn.y) * 0.5f, c);
    else if (shape == "round")
        FillPoly(r, Outline(mn, mx, shape), c);
    else
        r.FillRect(mn, mx, c);
}

// The filled part of an image: from the bottom up, or as a clock wipe that starts at
// twelve o'clock and runs clockwise (a cool-down that empties anticlockwise).
void FillPartial(Renderer& r, const Widget& w, Vec2 mn, Vec2 mx, Color c) {
    float f = Clamp01(w.fillAmount);
    if (f <= 0 || c.a <= 0) return;
    if (f >= 1) return FillShape(r, mn, mx, w.shape, c);
    Poly outline = Outline(mn, mx, w.shape);
    if (w.horizontalFill) {
        FillPoly(r, ClipHalfPlane(outline, {-1, 0}, -(mn.x + (mx.x - mn.x) * f)), c);
        return;
    }
    if (!w.radialFill) {
        float cut = mx.y - (mx.y - mn.y) * f;
        FillPoly(r, ClipHalfPlane(outline, {0, 1}, cut), c);
        return;
    }
    Vec2 centre = (mn + mx) * 0.5f;
    float far = (mx.x - mn.x) + (mx.y - mn.y);
    const int full = 48;
    int steps = std::max(1, static_cast<int>(std::ceil(f * full)));
    float total = 2 * kPi * f;
    auto dir = [](float a) { return Vec2{std::sin(a), -std::cos(a)}; };
    for (int i = 0; i < steps; ++i) {
        float a0 = total * i / steps, a1 = total * (i + 1) / steps;
        Poly wedge = {centre, centre + dir(a0) * far, centre + dir(a1) * far};
        FillPoly(r, ClipConvex(wedge, outline), c);
    }
}

// How far from the centre an analog pad's thumb reaches full deflection (share of
// its half width), and the dead zone around the centre.
constexpr float kAnalogReach = 0.7f;
constexpr float kAnalogDeadZone = 0.15f;

Color Tinted(Color c, Color tint) { return {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a}; }

Color Dimmed(Color c) { return {c.r * 0.55f, c.g * 0.55f, c.b * 0.55f, c.a * 0.6f}; }
Color Pressed(Color c) { return {c.r * 0.75f, c.g * 0.75f, c.b * 0.75f, c.a}; }

// Text on a coloured control stays readable whatever the control's colour.
Color ContrastText(Color bg) {
    float lum = 0.299f * bg.r + 0.587f * bg.g + 0.114f * bg.b;
    return (lum > 0.6f && bg.a > 0.3f) ? Color{0.08f, 0.08f, 0.1f, 1} : Color::White();
}

void DrawIcon(Renderer& r, const std::string& name, Vec2 mn, Vec2 mx, Color tint, float angle = 0) {
    if (name.empty()) return;
    const Sprite* s = SpriteLibrary::Get().Find(name);
    if (!s) {
        // Once per name: a missing icon is a data fault worth one line, not one per frame.
        static std::set<std::string> reported;
        if (reported.insert(name).second) LogLine("ui: no sprite \"" + name + "\" for an icon");
        return;
    }
    Vec2 sz = s->size();
    float w = mx.x - mn.x, h = mx.y - mn.y;
    if (sz.x <= 0 || sz.y <= 0 || w <= 0 || h <= 0) return;
    // Sprites are in metres with y up; the icon keeps its proportions inside the box.
    float k = std::min(w / sz.x, h / sz.y) * 0.85f;
    Vec2 sc = (s->boundsMin + s->boundsMax) * 0.5f;
    Vec2 bc = (mn + mx) * 0.5f;
    // Turned about the sprite's centre (y up, so anticlockwise on the screen too), as one
    // placement, so that a backend sees the sprite and not its shapes.
    float ca = 1, sa = 0;
    if (angle != 0) {
        ca = std::cos(angle * kPi / 180.f);
        sa = std::sin(angle * kPi / 180.f);
    }
    Affine2 m;
    m.a = k * ca;
    m.c = -k * sa;
    m.b = -k * sa;
    m.d = -k * ca;
    m.t = {bc.x - (m.a * sc.x + m.c * sc.y), bc.y - (m.b * sc.x + m.d * sc.y)};
    r.DrawSprite(*s, m, tint, false);
}

}  // namespace

// ---------------------------------------------------------------------------------
// Layout and drawing

Widget* UiTree::Find(std::string_view name) {
    if (indexVersion_ != Widget::structureVersion) {
        index_.clear();
        std::vector<Widget*> stack{root_.get()};
        while (!stack.empty()) {
            Widget* w = stack.back();
            stack.pop_back();
            index_.emplace(w->name, w);  // the first one met keeps the name
            for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) stack.push_back(it->get());
        }
        indexVersion_ = Widget::structureVersion;
    }
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : it->second;
}

UiTree::UiTree() : root_(std::make_unique<Widget>()) {
    root_->name = "Root";
    root_->color = {0, 0, 0, 0};
}

void UiTree::Layout(int screenW, int screenH) {
    const bool resized = std::max(1, screenW) != w_ || std::max(1, screenH) != h_;
    w_ = std::max(1, screenW);
    h_ = std::max(1, screenH);
    scale_ = std::min(w_ / kRefW, h_ / kRefH);
    root_->screenMin = {0, 0};
    root_->screenMax = {static_cast<float>(w_), static_cast<float>(h_)};
    for (auto& c : root_->children) LayoutWidget(*c, root_->screenMin, root_->screenMax);
    // A resize can slide the pad's halves under a finger that has not moved.
    if (resized) UpdatePads();
}

void UiTree::LayoutWidget(Widget& w, Vec2 pmin, Vec2 pmax) {
    Vec2 anchorPt{pmin.x + (pmax.x - pmin.x) * w.anchor.x, pmin.y + (pmax.y - pmin.y) * w.anchor.y};
    Vec2 pos = anchorPt + w.offset * scale_;
    Vec2 sz = w.size * scale_;
    w.screenMin = {pos.x - w.pivot.x * sz.x, pos.y - w.pivot.y * sz.y};
    w.screenMax = w.screenMin + sz;
    for (auto& c : w.children) LayoutWidget(*c, w.screenMin, w.screenMax);
}

std::vector<std::string> WrapText(Renderer& r, const std::string& text, float width, float px) {
    std::vector<std::string> out;
    std::istringstream paragraphs(text);
    for (std::string para; std::getline(paragraphs, para);) {
        std::istringstream words(para);
        std::string line;
        for (std::string word; words >> word;) {
            std::string tried = line.empty() ? word : line + " " + word;
            if (line.empty() || r.MeasureText(tried, px).x <= width) {
                line = tried;
            } else {
                out.push_back(line);
                line = word;
            }
        }
        out.push_back(line);
    }
    if (out.empty()) out.push_back("");
    return out;
}

namespace {
constexpr float kLineSpacing = 1.2f;

const std::vector<std::string>& LinesOf(Renderer& r, Widget& w, float width, float px) {
    if (w.linesFor != w.text || w.linesWidth != width || w.linesPx != px) {
        w.lines = WrapText(r, w.text, width, px);
        w.linesFor = w.text;
        w.linesWidth = width;
        w.linesPx = px;
    }
    return w.lines;
}
}  // namespace

// A panel that fits its text takes the height of its wrapped labels; true when a size
// changed, so the layout is made again.
bool UiTree::FitText(Renderer& r, Widget& w) {
    if (!w.active) return false;
    bool changed = false;
    if (w.fitText && scale_ > 0) {
        float block = 0;
        for (auto& c : w.children) {
            if (!c->active || c->kind != WidgetKind::Label || !c->wrap) continue;
            float px = c->fontSize * scale_;
            size_t n = LinesOf(r, *c, c->size.x * scale_, px).size();
            float h = n * c->fontSize * kLineSpacing;
            if (c->size.y != h) {
                c->size.y = h;
                changed = true;
            }
            block = std::max(block, h);
        }
        float want = block + 2 * w.padding;
        if (block > 0 && w.size.y != want) {
            w.size.y = want;
            changed = true;
        }
    }
    for (auto& c : w.children) changed = FitText(r, *c) || changed;
    return changed;
}

void UiTree::Draw(Renderer& r) {
    Layout(r.width(), r.height());
    if (FitText(r, *root_)) Layout(r.width(), r.height());
    // Each widget of the top level, with all it holds, is a layer the backend may keep
    // as a picture: most of the interface stands still from frame to frame.
    for (auto& c : root_->children) {
        if (!c->active || (c->touchControl && !TouchControlsUp()) || c->alpha <= 0) continue;
        r.BeginLayer(c.get());
        DrawWidget(r, *c, 1.f);
        r.EndLayer();
    }
    DrawFocus(r);
}

void UiTree::DrawLabel(Renderer& r, Widget& w, Vec2 mn, Vec2 mx, Color c) {
    float width = mx.x - mn.x;
    float px = w.fontSize * scale_;
    float x = w.align == TextAlign::Left ? mn.x : w.align == TextAlign::Right ? mx.x : (mn.x + mx.x) * 0.5f;
    float cy = (mn.y + mx.y) * 0.5f;
    if (w.wrap && width > 0) {
        const auto& lines = LinesOf(r, w, width, px);
        float lh = px * kLineSpacing;
        float top = cy - lh * (lines.size() - 1) * 0.5f;
        for (size_t i = 0; i < lines.size(); ++i) r.Text(lines[i], {x, top + lh * i}, px, c, w.align);
        return;
    }
    // A line too long for its box is drawn smaller rather than over its neighbours.
    if (width > 0) {
        float need = r.MeasureText(w.text, px).x;
        if (need > width) px *= std::max(0.5f, width / need);
    }
    r.Text(w.text, {x, cy}, px, c, w.align);
}

void UiTree::DrawWidget(Renderer& r, Widget& w, float alpha) {
    if (!w.active || (w.touchControl && !TouchControlsUp())) return;
    alpha *= Clamp01(w.alpha);
    if (alpha <= 0) return;
    auto faded = [alpha](Color c) { return c.WithAlpha(c.a * alpha); };
    Vec2 mn = w.screenMin, mx = w.screenMax;
    const bool dim = w.kind == WidgetKind::Button && !w.usable;
    Color fill = Tinted(w.color, w.tint);
    if (dim) fill = Dimmed(fill);
    else if (w.pressedBy > 0 && (w.kind == WidgetKind::Button || w.kind == WidgetKind::Pad)) fill = Pressed(fill);
    Color iconTint = faded(Tinted(dim ? Dimmed(Color::White()) : Color::White(), w.tint));
    fill = faded(fill);

    switch (w.kind) {
    case WidgetKind::Label:
        if (!w.text.empty()) DrawLabel(r, w, mn, mx, faded(Tinted(w.color, w.tint)));
        break;
    case WidgetKind::Slider: {
        Color track{fill.r * 0.3f, fill.g * 0.3f, fill.b * 0.3f, fill.a * 0.8f};
        FillShape(r, mn, mx, w.shape == "circle" ? "round" : w.shape, track);
        float t = w.Normalized();
        if (t > 0) {
            Poly outline = Outline(mn, mx, w.shape == "circle" ? "round" : w.shape);
            FillPoly(r, ClipHalfPlane(outline, {-1, 0}, -(mn.x + (mx.x - mn.x) * t)), fill);
        }
        break;
    }
    case WidgetKind::Pad: {
        FillShape(r, mn, mx, w.shape, fill);
        DrawIcon(r, w.sprite, mn, mx, iconTint);
        float cx = (mn.x + mx.x) * 0.5f, cy = (mn.y + mx.y) * 0.5f;
        if (w.analog) {
            // A stick: the knob follows the thumb across the base.
            float reach = (mx.x - mn.x) * 0.5f * kAnalogReach;
            float knob = std::min(mx.x - mn.x, mx.y - mn.y) * 0.28f;
            r.FillCircle({cx + w.axisValue * reach, cy}, knob, faded({1, 1, 1, w.axisValue != 0 ? 0.7f : 0.45f}));
            break;
        }
        // A bare pad draws its own two arrows, the held half lit so a thumb can feel
        // where it is; a layout that marks the halves itself gets none.
        if (!w.sprite.empty() || !w.children.empty()) break;
        float a = std::min(mx.x - mn.x, mx.y - mn.y) * 0.22f;
        float qx = (mx.x - mn.x) * 0.25f;
        Color on = faded({1, 1, 1, 0.95f}), off = faded({1, 1, 1, 0.55f});
        Vec2 left[3] = {{cx - qx - a, cy}, {cx - qx + a * 0.6f, cy - a}, {cx - qx + a * 0.6f, cy + a}};
        Vec2 right[3] = {{cx + qx + a, cy}, {cx + qx - a * 0.6f, cy + a}, {cx + qx - a * 0.6f, cy - a}};
        r.FillPolygon(left, 3, w.axisValue < 0 ? on : off);
        r.FillPolygon(right, 3, w.axisValue > 0 ? on : off);
        break;
    }
    case WidgetKind::Image:
        FillPartial(r, w, mn, mx, fill);
        if (w.textureOffset.x != 0 || w.textureOffset.y != 0) {
            // A scrolling texture reads as light stripes sliding across the filled part.
            float height = mx.y - mn.y, spacing = std::max(8.f, height * 1.5f);
            float shift = (w.textureOffset.x - std::floor(w.textureOffset.x)) * spacing;
            float top = mx.y - height * Clamp01(w.radialFill ? 1.f : w.fillAmount);
            Poly box = {{mn.x, top}, {mx.x, top}, mx, {mn.x, mx.y}};
            for (float x = mn.x - spacing - height + shift; x < mx.x + height; x += spacing) {
                Poly stripe = {{x, mx.y}, {x + height, mn.y}, {x + height + spacing * 0.3f, mn.y}, {x + spacing * 0.3f, mx.y}};
                FillPoly(r, ClipConvex(stripe, box), {1, 1, 1, 0.12f * fill.a});
            }
        }
        DrawIcon(r, w.sprite, mn, mx, iconTint, w.angle);
        break;
    case WidgetKind::Panel:
    case WidgetKind::Button:
        FillShape(r, mn, mx, w.shape, fill);
        DrawIcon(r, w.sprite, mn, mx, iconTint);
        break;
    }
    for (auto& c : w.children) DrawWidget(r, *c, alpha);
    // A control's own caption stays readable over its children (a cool-down veil).
    if ((w.kind == WidgetKind::Panel || w.kind == WidgetKind::Button) && !w.text.empty()) {
        Color tc = Tinted(ContrastText(w.color), w.tint);
        if (dim) tc = tc.WithAlpha(tc.a * 0.6f);
        r.Text(w.text, (mn + mx) * 0.5f, w.fontSize * scale_, faded(tc), TextAlign::Centre);
    }
}

void UiTree::DrawFocus(Renderer& r) {
    if (!focusVisible_) return;
    Widget* w = focused();
    if (!w) return;
    // A bright frame just outside the button, thick enough to read from the sofa.
    float t = std::max(2.f, 4.f * scale_), gap = std::max(1.f, 3.f * scale_);
    Vec2 mn = w->screenMin - Vec2{gap + t, gap + t}, mx = w->screenMax + Vec2{gap + t, gap + t};
    Color c{1.f, 0.86f, 0.32f, 1.f};
    r.FillRect(mn, {mx.x, mn.y + t}, c);
    r.FillRect({mn.x, mx.y - t}, mx, c);
    r.FillRect({mn.x, mn.y + t}, {mn.x + t, mx.y - t}, c);
    r.FillRect({mx.x - t, mn.y + t}, {mx.x, mx.y - t}, c);
}

// ---------------------------------------------------------------------------------
// Pointers

// The topmost widget that catches the pointer: a button or pad, or a visible panel or
// image, which shields whatever lies beneath it (a dialogue over the game controls).
Widget* UiTree::HitWidget(Widget& w, Vec2 p) {
    if (!w.active || (w.touchControl && !TouchControlsUp())) return nullptr;
    for (auto it = w.children.rbegin(); it != w.children.rend(); ++it)
        if (Widget* h = HitWidget(**it, p)) return h;
    bool inside = p.x >= w.screenMin.x && p.x < w.screenMax.x && p.y >= w.screenMin.y && p.y < w.screenMax.y;
    if (!inside) return nullptr;
    switch (w.kind) {
    case WidgetKind::Button:
    case WidgetKind::Pad: return &w;
    case WidgetKind::Panel:
    case WidgetKind::Image: return w.color.a > 0 ? &w : nullptr;
    default: return nullptr;
    }
}

// The control that handles a pointer: the caught widget or its nearest control
// ancestor (an icon image inside a button belongs to the button).
Widget* UiTree::HitTest(Vec2 screen) {
    Widget* w = nullptr;
    for (auto it = root_->children.rbegin(); it != root_->children.rend() && !w; ++it) w = HitWidget(**it, screen);
    for (; w; w = w->parent)
        if (w->kind == WidgetKind::Button || w->kind == WidgetKind::Pad) return w;
    return nullptr;
}

bool UiTree::Alive(const PointerState& p) const {
    if (!p.pressed) return false;
    // Walk the tree instead of trusting the address: a handler may have removed it.
    std::vector<const Widget*> stack{root_.get()};
    while (!stack.empty()) {
        const Widget* w = stack.back();
        stack.pop_back();
        if (w == p.pressed) return w->name == p.pressedName;
        for (auto& c : w->children) stack.push_back(c.get());
    }
    return false;
}

// A control is held while any pointer holds it: press fires on the first pointer,
// release on the last, and every pointer let go over a usable button is a click.
void UiTree::Press(PointerState& p, Widget* w) {
    p.pressed = nullptr;
    if (!w) return;
    if (w->kind == WidgetKind::Button && !w->usable) return;
    if (w->kind != WidgetKind::Button && w->kind != WidgetKind::Pad) return;
    p.pressed = w;
    p.pressedName = w->name;
    p.order = ++pressOrder_;
    if (++w->pressedBy == 1 && w->onPress) {
        auto f = w->onPress;
        f();
    }
}

void UiTree::Release(PointerState p, bool over) {
    if (!Alive(p)) return;
    Widget* w = p.pressed;
    w->pressedBy = std::max(0, w->pressedBy - 1);
    bool click = over && w->kind == WidgetKind::Button && w->usable && w->activeInHierarchy();
    if (w->pressedBy == 0 && w->onRelease) {
        auto f = w->onRelease;
        f();
    }
    // The release handler may have disabled or removed the button; check again.
    if (click && Alive(p) && w->usable && w->activeInHierarchy() && w->onClick) {
        auto f = w->onClick;
        f();
    }
}

void UiTree::UpdatePad(Widget& pad) {
    const PointerState* latest = nullptr;
    for (auto& [id, p] : pointers_)
        if (p.pressed == &pad && (!latest || p.order > latest->order)) latest = &p;
    float v = 0;
    float cx = (pad.screenMin.x + pad.screenMax.x) * 0.5f;
    if (latest && pad.analog) {
        float reach = std::max(1.f, (pad.screenMax.x - pad.screenMin.x) * 0.5f * kAnalogReach);
        v = std::clamp((latest->pos.x - cx) / reach, -1.f, 1.f);
        if (std::fabs(v) < kAnalogDeadZone) v = 0;
    } else if (latest) {
        v = latest->pos.x < cx ? -1.f : 1.f;
    }
    if (v == pad.axisValue) return;
    pad.axisValue = v;
    if (pad.onAxis) {
        auto f = pad.onAxis;
        f(v);
    }
}

void UiTree::UpdatePads() {
    std::vector<Widget*> pads;
    for (auto& [id, p] : pointers_)
        if (Alive(p) && p.pressed->kind == WidgetKind::Pad &&
            std::find(pads.begin(), pads.end(), p.pressed) == pads.end())
            pads.push_back(p.pressed);
    for (Widget* pad : pads) UpdatePad(*pad);
}

void UiTree::PointerDown(long id, Vec2 screen) {
    if (pointers_.count(id)) PointerUp(id, screen);
    focusVisible_ = false;
    firstsShown_.clear();
    wayBack_.clear();  // the pointer has taken the player elsewhere
    // Widgets may have moved or appeared since the last frame was drawn.
    Layout(w_, h_);
    Widget* target = HitTest(screen);
    PointerState& p = pointers_[id];
    p.pos = screen;
    Press(p, target);
    // The press handler may have ended this pointer; look it up again.
    auto it = pointers_.find(id);
    if (it != pointers_.end() && Alive(it->second) && it->second.pressed->kind == WidgetKind::Pad)
        UpdatePad(*it->second.pressed);
}

void UiTree::PointerMove(long id, Vec2 screen) {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;
    it->second.pos = screen;
    if (Alive(it->second) && it->second.pressed->kind == WidgetKind::Pad) {
        Layout(w_, h_);
        UpdatePad(*it->second.pressed);
    }
}

void UiTree::PointerUp(long id, Vec2 screen) {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;
    PointerState p = it->second;
    // Forget the pointer before any handler runs, so handlers see the new state.
    pointers_.erase(it);
    if (!Alive(p)) return;
    Layout(w_, h_);
    bool over = HitTest(screen) == p.pressed;
    if (p.pressed->kind == WidgetKind::Pad) {
        Widget* pad = p.pressed;
        Release(p, over);
        if (Alive(p)) UpdatePad(*pad);
        return;
    }
    Release(p, over);
}

bool UiTree::PressButton(std::string_view name) {
    Widget* w = Find(name);
    if (!w || w->kind != WidgetKind::Button || !w->activeInHierarchy() || !w->usable) return false;
    auto it = virtualHeld_.find(name);
    if (it != virtualHeld_.end()) {
        if (Alive(it->second)) return true;  // already held: a repeat, not a new press
        virtualHeld_.erase(it);
    }
    PointerState& p = virtualHeld_[std::string(name)];
    Press(p, w);
    return true;
}

bool UiTree::ReleaseButton(std::string_view name) {
    auto it = virtualHeld_.find(name);
    if (it == virtualHeld_.end()) return false;
    PointerState p = it->second;
    virtualHeld_.erase(it);
    if (!Alive(p)) return false;
    bool usable = p.pressed->usable && p.pressed->activeInHierarchy();
    Release(p, true);
    return usable;
}

bool UiTree::ClickButton(std::string_view name) {
    if (!PressButton(name)) return false;
    ReleaseButton(name);
    return true;
}

// ---------------------------------------------------------------------------------
// Keyboard and gamepad focus

bool UiTree::InTree(const Widget* target) const {
    if (!target) return false;
    std::vector<const Widget*> stack{root_.get()};
    while (!stack.empty()) {
        const Widget* w = stack.back();
        stack.pop_back();
        if (w == target) return true;
        for (auto& c : w->children) stack.push_back(c.get());
    }
    return false;
}

// A button the focus may rest on: one a pointer could press at its centre right now,
// so a dialogue over a screen keeps the focus inside it.
bool UiTree::Focusable(Widget& w) {
    if (w.kind != WidgetKind::Button || !w.navigable || w.touchControl || !w.usable || !w.activeInHierarchy()) return false;
    if (w.screenMax.x - w.screenMin.x <= 0 || w.screenMax.y - w.screenMin.y <= 0) return false;
    return HitTest((w.screenMin + w.screenMax) * 0.5f) == &w;
}

std::vector<Widget*> UiTree::FocusCandidates() {
    Layout(w_, h_);
    std::vector<Widget*> out;
    std::vector<Widget*> stack{root_.get()};
    while (!stack.empty()) {
        Widget* w = stack.back();
        stack.pop_back();
        if (!w->active) continue;
        if (Focusable(*w)) out.push_back(w);
        for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) stack.push_back(it->get());
    }
    // Reading order: rows first, then left to right; half a small button counts as the
    // same row, so a row of buttons of different heights reads left to right.
    std::stable_sort(out.begin(), out.end(), [&](Widget* a, Widget* b) {
        float ay = (a->screenMin.y + a->screenMax.y) * 0.5f, by = (b->screenMin.y + b->screenMax.y) * 0.5f;
        if (std::fabs(ay - by) > 12.f * scale_) return ay < by;
        return a->screenMin.x < b->screenMin.x;
    });
    return out;
}

Widget* UiTree::FirstCandidate() {
    auto all = FocusCandidates();
    for (Widget* w : all)
        if (w->focusFirst) return w;
    return all.empty() ? nullptr : all.front();
}

Widget* UiTree::focused() {
    if (!focus_ || !InTree(focus_) || focus_->name != focusName_) return nullptr;
    Layout(w_, h_);
    return Focusable(*focus_) ? focus_ : nullptr;
}

void UiTree::SetFocus(Widget* w) {
    focus_ = w;
    focusName_ = w ? w->name : std::string();
}

bool UiTree::Navigate(Nav direction) {
    Widget* from = focused();
    if (!from || !focusVisible_) {
        // The first key shows where the focus is (or puts it on the screen's first
        // button) rather than moving it somewhere the player has not seen yet.
        // A key pressed while nothing can take the focus (a screen fading in) still
        // puts the interface under the keys: the first button to appear takes it.
        Widget* start = from ? from : FirstCandidate();
        SetFocus(start);
        focusVisible_ = true;
        firstsShown_.clear();
        for (Widget* w : FocusCandidates())
            if (w->focusFirst) firstsShown_.push_back(w->name);
        return start != nullptr;
    }
    Vec2 dir = direction == Nav::Up ? Vec2{0, -1} : direction == Nav::Down ? Vec2{0, 1} : direction == Nav::Left ? Vec2{-1, 0} : Vec2{1, 0};
    Vec2 c = (from->screenMin + from->screenMax) * 0.5f;
    Widget* best = nullptr;
    float bestScore = 0;
    for (Widget* w : FocusCandidates()) {
        if (w == from) continue;
        // The nearest edge-to-edge gap along the direction, so a wide button next to a
        // narrow one is reached the way the eye expects.
        Vec2 p = (w->screenMin + w->screenMax) * 0.5f;
        Vec2 d = p - c;
        float along = d.x * dir.x + d.y * dir.y;
        if (along <= 1.f) continue;
        float across = std::fabs(d.x * dir.y - d.y * dir.x);
        // Across the direction, overlapping extents count as in line.
        float halfFrom = dir.x != 0 ? (from->screenMax.y - from->screenMin.y) * 0.5f : (from->screenMax.x - from->screenMin.x) * 0.5f;
        float halfTo = dir.x != 0 ? (w->screenMax.y - w->screenMin.y) * 0.5f : (w->screenMax.x - w->screenMin.x) * 0.5f;
        float off = std::max(0.f, across - halfFrom - halfTo);
        float score = along + 3.f * off + 0.25f * across;
        if (!best || score < bestScore) {
            best = w;
            bestScore = score;
        }
    }
    if (best) SetFocus(best);
    return best != nullptr;
}

bool UiTree::ActivateFocus() {
    Widget* w = focused();
    if (!w || !focusVisible_) return false;
    std::string name = w->name;
    // Through the named press, so a keyboard press acts exactly as a pointer's.
    PressButton(name);
    ReleaseButton(name);
    return true;
}

void UiTree::RefreshFocus() {
    if (!focusVisible_) return;
    // A screen or dialogue that opens puts the focus on its first choice; a focus whose
    // button went away moves to the first button of what is shown now. While the
    // keyboard or a gamepad is in use the focus so stays on the screen, even across a
    // moment with nothing to focus (a screen fading in).
    std::vector<std::string> firsts;
    Widget* opened = nullptr;
    for (Widget* w : FocusCandidates()) {
        if (!w->focusFirst) continue;
        firsts.push_back(w->name);
        if (!opened && std::find(firstsShown_.begin(), firstsShown_.end(), w->name) == firstsShown_.end()) opened = w;
    }
    firstsShown_ = std::move(firsts);
    Widget* now = focused();
    if (!now) {
        // A dialogue that covered the focused button, or a screen that replaced it: the
        // button is remembered, and the focus goes back to it once it is there again
        // (the dialogue closed) rather than to a first choice uncovered with it.
        if (!focusName_.empty()) RememberWayBack(focusName_);
        Widget* back = WayBack();
        SetFocus(back ? back : opened ? opened : FirstCandidate());
    } else if (opened && opened != now) {
        RememberWayBack(now->name);
        SetFocus(opened);
    }
}

void UiTree::RememberWayBack(const std::string& name) {
    if (!wayBack_.empty() && wayBack_.back() == name) return;
    wayBack_.push_back(name);
    constexpr size_t kDeepest = 8;  // dialogues stack a few deep, not more
    if (wayBack_.size() > kDeepest) wayBack_.erase(wayBack_.begin());
}

Widget* UiTree::WayBack() {
    auto candidates = FocusCandidates();
    for (size_t i = wayBack_.size(); i-- > 0;) {
        auto it = std::find_if(candidates.begin(), candidates.end(), [&](Widget* w) { return w->name == wayBack_[i]; });
        if (it == candidates.end()) continue;
        wayBack_.resize(i);
        return *it;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------
// Layout files

namespace {

using nlohmann::json;

class LayoutReader {
public:
    explicit LayoutReader(std::string file) : file_(std::move(file)) {}

    std::vector<std::unique_ptr<Widget>> ReadRoot(const json& doc) {
        if (!doc.is_object()) Fail("", "", "the layout must be an object with a \"widgets\" list");
        for (auto& [key, v] : doc.items())
            if (key != "widgets") Fail("", key, "unknown key");
        auto it = doc.find("widgets");
        if (it == doc.end()) Fail("", "widgets", "missing");
        return ReadList(*it, "", "widgets");
    }

private:
    std::string file_;

    [[noreturn]] void Fail(const std::string& widget, const std::string& key, const std::string& problem) const {
        throw DataError(file_, widget, key, problem);
    }

    std::vector<std::unique_ptr<Widget>> ReadList(const json& list, const std::string& owner, const std::string& key) {
        if (!list.is_array()) Fail(owner, key, "expected a list of widgets");
        std::vector<std::unique_ptr<Widget>> out;
        for (size_t i = 0; i < list.size(); ++i) {
            // An unnamed widget is named by its place, so the message still points at it.
            std::string place = (owner.empty() ? "" : owner + ".") + key + "[" + std::to_string(i) + "]";
            out.push_back(ReadWidget(list[i], place));
        }
        return out;
    }

    float Number(const json& v, const std::string& w, const std::string& key) const {
        if (!v.is_number()) Fail(w, key, "expected a number");
        return JsonValue(v, {file_, w}, key).Number();
    }

    Vec2 Pair(const json& v, const std::string& w, const std::string& key) const {
        if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
            Fail(w, key, "expected a list of two numbers");
        return {Number(v[0], w, key), Number(v[1], w, key)};
    }

    std::string Text(const json& v, const std::string& w, const std::string& key) const {
        if (!v.is_string()) Fail(w, key, "expected a string");
        return v.get<std::string>();
    }

    bool Flag(const json& v, const std::string& w, const std::string& key) const {
        if (!v.is_boolean()) Fail(w, key, "expected true or false");
        return v.get<bool>();
    }

    std::unique_ptr<Widget> ReadWidget(const json& o, const std::string& place) {
        if (!o.is_object()) Fail(place, "", "expected a widget object");
        auto w = std::make_unique<Widget>();
        auto nameIt = o.find("name");
        if (nameIt == o.end()) Fail(place, "name", "missing");
        w->name = Text(*nameIt, place, "name");
        if (w->name.empty()) Fail(place, "name", "must not be empty");
        const std::string& n = w->name;
        auto kindIt = o.find("kind");
        if (kindIt == o.end()) Fail(n, "kind", "missing");
        static const std::map<std::string, WidgetKind> kinds = {
            {"panel", WidgetKind::Panel}, {"label", WidgetKind::Label},   {"image", WidgetKind::Image},
            {"button", WidgetKind::Button}, {"slider", WidgetKind::Slider}, {"pad", WidgetKind::Pad}};
        auto k = kinds.find(Text(*kindIt, n, "kind"));
        if (k == kinds.end()) Fail(n, "kind", "expected panel, label, image, button, slider or pad");
        w->kind = k->second;

        bool haveMin = false, haveMax = false;
        for (auto& [key, v] : o.items()) {
            if (key == "name" || key == "kind") continue;
            if (key == "anchor") w->anchor = Pair(v, n, key);
            else if (key == "pivot") w->pivot = Pair(v, n, key);
            else if (key == "offset") w->offset = Pair(v, n, key);
            else if (key == "size") {
                w->size = Pair(v, n, key);
                if (w->size.x < 0 || w->size.y < 0) Fail(n, key, "must not be negative");
            } else if (key == "color") {
                if (!v.is_array() || (v.size() != 3 && v.size() != 4)) Fail(n, key, "expected [r, g, b] or [r, g, b, a]");
                float c[4] = {1, 1, 1, 1};
                for (size_t i = 0; i < v.size(); ++i) {
                    c[i] = Number(v[i], n, key);
                    if (c[i] < 0 || c[i] > 1) Fail(n, key, "components must lie in 0..1");
                }
                w->color = {c[0], c[1], c[2], c[3]};
            } else if (key == "text") w->text = Text(v, n, key);
            else if (key == "fontSize") {
                w->fontSize = Number(v, n, key);
                if (w->fontSize <= 0) Fail(n, key, "must be above 0");
            } else if (key == "align") {
                std::string a = Text(v, n, key);
                if (a == "left") w->align = TextAlign::Left;
                else if (a == "centre") w->align = TextAlign::Centre;
                else if (a == "right") w->align = TextAlign::Right;
                else Fail(n, key, "expected left, centre or right");
            } else if (key == "sprite") w->sprite = Text(v, n, key);
            else if (key == "shape") {
                w->shape = Text(v, n, key);
                if (w->shape != "rect" && w->shape != "round" && w->shape != "circle")
                    Fail(n, key, "expected rect, round or circle");
            } else if (key == "fillAmount") {
                w->fillAmount = Number(v, n, key);
                if (w->fillAmount < 0 || w->fillAmount > 1) Fail(n, key, "must lie in 0..1");
            } else if (key == "radialFill") w->radialFill = Flag(v, n, key);
            else if (key == "horizontalFill") w->horizontalFill = Flag(v, n, key);
            else if (key == "angle") w->angle = Number(v, n, key);
            else if (key == "value") w->value = Number(v, n, key);
            else if (key == "min") { w->minValue = Number(v, n, key); haveMin = true; }
            else if (key == "max") { w->maxValue = Number(v, n, key); haveMax = true; }
            else if (key == "usable") w->usable = Flag(v, n, key);
            else if (key == "active") w->active = Flag(v, n, key);
            else if (key == "touchControl") w->touchControl = Flag(v, n, key);
            else if (key == "navigable") w->navigable = Flag(v, n, key);
            else if (key == "focusFirst") w->focusFirst = Flag(v, n, key);
            else if (key == "analog") w->analog = Flag(v, n, key);
            else if (key == "alpha") {
                w->alpha = Number(v, n, key);
                if (w->alpha < 0 || w->alpha > 1) Fail(n, key, "must lie in 0..1");
            }
            else if (key == "wrap") w->wrap = Flag(v, n, key);
            else if (key == "fitText") w->fitText = Flag(v, n, key);
            else if (key == "padding") {
                w->padding = Number(v, n, key);
                if (w->padding < 0) Fail(n, key, "must not be negative");
            }
            else if (key == "children") {
                for (auto& c : ReadList(v, n, key)) w->Add(std::move(c));
            } else Fail(n, key, "unknown key");
        }
        if ((haveMin || haveMax) && w->maxValue <= w->minValue) Fail(n, haveMax ? "max" : "min", "max must be above min");
        return w;
    }
};

}  // namespace

void UiTree::LoadJson(const std::string& text, const std::string& source) {
    json doc = ParseJsonText(text, source);
    // Read everything first: a broken file adds nothing to the tree.
    auto widgets = LayoutReader(source).ReadRoot(doc);
    for (auto& w : widgets) root_->Add(std::move(w));
}

std::set<std::string> UiTree::ButtonNames() const {
    std::set<std::string> out;
    std::vector<const Widget*> todo{root_.get()};
    while (!todo.empty()) {
        const Widget* w = todo.back();
        todo.pop_back();
        if (w->kind == WidgetKind::Button) out.insert(w->name);
        for (auto& c : w->children) todo.push_back(c.get());
    }
    return out;
}

void UiTree::LoadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw DataError(path, "", "", "cannot open the layout file");
    std::ostringstream ss;
    ss << in.rdbuf();
    LoadJson(ss.str(), path);
}

void WidgetRef::SetActive(bool shown) const {
    if (Widget* w = get()) w->active = shown;
}

void WidgetRef::SetUsable(bool usable) const {
    if (Widget* w = get()) w->usable = usable;
}

void WidgetRef::SetText(const std::string& text) const {
    if (Widget* w = get()) w->text = text;
}

bool WidgetRef::Shown() const {
    Widget* w = get();
    return w && w->activeInHierarchy();
}

void InspectWidget(Inspector& in, const char* field, WidgetRef& ref) {
    std::string name = ref.name();
    in.Field(field, name, RefKind::Widget);
    ref.SetName(name);
}

}  // namespace vb
