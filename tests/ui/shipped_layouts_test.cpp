// The interface layouts the game ships (data/ui), laid out on the reference screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/loader.hpp"
#include "platform/ui.hpp"

namespace vb {
namespace {

// A drawn panel smaller than the screen (a whole-screen veil holds anything).
bool IsWindow(const Widget& p) {
    if (p.kind != WidgetKind::Panel || p.color.a <= 0) return false;
    return p.screenMax.x - p.screenMin.x < 1280 || p.screenMax.y - p.screenMin.y < 720;
}

bool Within(const Widget& w, const Widget& p) {
    return w.screenMin.x >= p.screenMin.x - 0.5f && w.screenMin.y >= p.screenMin.y - 0.5f &&
           w.screenMax.x <= p.screenMax.x + 0.5f && w.screenMax.y <= p.screenMax.y + 0.5f;
}

// A button set on a window it sticks out of reads as part of whatever lies beside the
// window, and its corner is cut by the window's rounded edge.
TEST(ShippedLayouts, EveryButtonLiesWithinTheWindowItIsSetOn) {
    int files = 0;
    for (auto& entry : std::filesystem::directory_iterator(DataDir() + "/ui")) {
        if (entry.path().extension() != ".json") continue;
        ++files;
        UiTree ui;
        ui.LoadFile(entry.path().string());
        ui.Layout(1280, 720);
        std::vector<const Widget*> stack{&ui.root()};
        while (!stack.empty()) {
            const Widget* w = stack.back();
            stack.pop_back();
            for (auto& c : w->children) stack.push_back(c.get());
            const Widget* p = w->parent;
            // Windows: drawn panels smaller than the screen (a whole-screen veil holds anything).
            if (w->kind != WidgetKind::Button || !p || p->kind != WidgetKind::Panel || p->color.a <= 0) continue;
            if (p->screenMax.x - p->screenMin.x >= 1280 && p->screenMax.y - p->screenMin.y >= 720) continue;
            const bool inside = w->screenMin.x >= p->screenMin.x - 0.5f && w->screenMin.y >= p->screenMin.y - 0.5f &&
                                w->screenMax.x <= p->screenMax.x + 0.5f && w->screenMax.y <= p->screenMax.y + 0.5f;
            EXPECT_TRUE(inside) << entry.path().filename().string() << ": \"" << w->name << "\" sticks out of \"" << p->name
                                << "\"";
        }
        // A window's own buttons need not be its children: a button hidden at load
        // like the windows before it, and set after them on the same card, is shown
        // with them (one Close for several offers). It must lie within one of them.
        stack = {&ui.root()};
        while (!stack.empty()) {
            const Widget* card = stack.back();
            stack.pop_back();
            std::vector<const Widget*> windows;
            for (auto& c : card->children) {
                stack.push_back(c.get());
                // On a card, itself drawn: the screen's own top level sets its Back
                // buttons beside the panels they leave.
                if (c->active || !IsWindow(*card)) continue;
                if (IsWindow(*c)) windows.push_back(c.get());
                else if (c->kind == WidgetKind::Button && !windows.empty()) {
                    bool within = false;
                    for (const Widget* win : windows) within = within || Within(*c, *win);
                    EXPECT_TRUE(within) << entry.path().filename().string() << ": \"" << c->name
                                        << "\", shown with the windows before it, lies outside them all";
                }
            }
        }
    }
    EXPECT_GT(files, 5);
}

}  // namespace
}  // namespace vb
