/*
 * Runs a first-in, first-out queue of full-screen screens over the game and supplies the builders
 * that fill them. Each tick looks up the front screen's panel by name in the tree it is given,
 * builds it when missing, puts it back last among the root's children when something follows it,
 * then ticks the screen. No widget pointer is kept between frames, so a replaced tree leads to a
 * rebuild.
 */
#include "platform/overlay.hpp"

#include <algorithm>

namespace vb {

namespace {

// Searches the root's direct children only; null tells Tick to build the panel.
Widget* TopPanel(UiTree& ui, const std::string& name) {
    for (auto& c : ui.root().children)
        if (c->name == name) return c.get();
    return nullptr;
}

void RemovePanel(UiTree& ui, const std::string& name) { ui.root().RemoveChildren(name); }

}  // namespace

void OverlayScreens::Open(std::shared_ptr<ServiceOverlay> overlay) {
    // Null is dropped here, so Tick can dereference the front entry unchecked.
    if (overlay) queue_.push_back(std::move(overlay));
}

bool OverlayScreens::Covering() const { return !queue_.empty(); }

void OverlayScreens::Tick(float realDelta, UiTree& ui) {
    while (!queue_.empty()) {
        // This copy keeps the screen alive even after its queue entry is popped.
        auto current = queue_.front();
        if (current->finished()) {
            RemovePanel(ui, current->name());
            queue_.pop_front();
            continue;
        }
        Widget* panel = TopPanel(ui, current->name());
        if (!panel) {
            auto w = std::make_unique<Widget>();
            w->name = current->name();
            w->kind = WidgetKind::Panel;
            w->anchor = {0, 0};
            w->pivot = {0, 0};
            // Wider than any screen the canvas scales to, so the game never shows at
            // the edges of a window of another shape.
            w->offset = {-2000, -2000};
            // With the offset, x runs from -2000 to 3280: 2000 units past both sides of the 1280
            // canvas.
            w->size = {1280 + 4000, 720 + 4000};
            w->color = {0.02f, 0.02f, 0.04f, 0.96f};
            panel = &ui.root().Add(std::move(w));
            current->Build(*panel);
        } else if (ui.root().children.back().get() != panel) {
            // Something was added over the screen since: the screen stays on top.
            auto& kids = ui.root().children;
            auto it = std::find_if(kids.begin(), kids.end(), [&](auto& c) { return c.get() == panel; });
            // Moves only the panel: [A, panel, B, C] becomes [A, B, C, panel].
            std::rotate(it, it + 1, kids.end());
            ++Widget::structureVersion;  // the order of names changed
        }
        current->Tick(realDelta, *panel);
        // A screen that finishes in its own Tick is removed on the next pass, and the one waiting
        // is built and ticked in this same frame.
        if (current->finished()) continue;
        return;
    }
}

void OverlayScreens::Back(UiTree& ui) {
    ServiceOverlay* shown = current();
    // A finished screen stays queued until the next tick; the key is ignored meanwhile.
    if (!shown || shown->finished()) return;
    const std::string button = shown->backButton();
    if (!button.empty()) ui.ClickButton(button);
}

namespace overlay {

// The parent owns the new widget; the returned reference is valid only while it remains there.
Widget& Panel(Widget& parent, const std::string& name, Vec2 offset, Vec2 size, Color color, Vec2 anchor) {
    auto w = std::make_unique<Widget>();
    w->name = name;
    w->kind = WidgetKind::Panel;
    w->anchor = anchor;
    w->offset = offset;
    w->size = size;
    w->color = color;
    w->shape = "round";
    return parent.Add(std::move(w));
}

Widget& Label(Widget& parent, const std::string& name, const std::string& text, Vec2 offset, Vec2 size, float fontSize,
              Color color, Vec2 anchor) {
    auto w = std::make_unique<Widget>();
    w->name = name;
    w->kind = WidgetKind::Label;
    w->anchor = anchor;
    w->offset = offset;
    w->size = size;
    w->text = text;
    w->fontSize = fontSize;
    w->color = color;
    return parent.Add(std::move(w));
}

Widget& Button(Widget& parent, const std::string& name, const std::string& text, Vec2 offset, Vec2 size, Color color,
               std::function<void()> onClick, Vec2 anchor) {
    auto w = std::make_unique<Widget>();
    w->name = name;
    w->kind = WidgetKind::Button;
    w->anchor = anchor;
    w->offset = offset;
    w->size = size;
    w->text = text;
    w->fontSize = 26;
    w->color = color;
    w->shape = "round";
    w->onClick = std::move(onClick);
    return parent.Add(std::move(w));
}

}  // namespace overlay

}  // namespace vb
