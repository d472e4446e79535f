// The interface layouts the game ships (data/ui), laid out on the reference screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/loader.hpp"
#include "platform/ui.hpp"

namespace vb {
namespace {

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
    }
    EXPECT_GT(files, 5);
}

}  // namespace
}  // namespace vb
