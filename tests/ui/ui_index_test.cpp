// Widgets are looked up by name every frame through the tree's index: it must answer
// as a walk of the tree would, also after widgets come and go.
#include <gtest/gtest.h>

#include "platform/ui.hpp"

namespace vb {
namespace {

std::unique_ptr<Widget> Named(const std::string& name) {
    auto w = std::make_unique<Widget>();
    w->name = name;
    return w;
}

TEST(UiIndex, FindsTheFirstOfANameAndFollowsAddsAndRemovals) {
    UiTree ui;
    Widget& a = ui.root().Add(Named("A"));
    Widget& inner = a.Add(Named("Twin"));
    Widget& b = ui.root().Add(Named("B"));
    b.Add(Named("Twin"));
    EXPECT_EQ(ui.Find("A"), &a);
    EXPECT_EQ(ui.Find("Twin"), &inner) << "the first met in a walk of the tree";
    EXPECT_EQ(ui.Find("Late"), nullptr);
    Widget& late = b.Add(Named("Late"));
    EXPECT_EQ(ui.Find("Late"), &late) << "a widget added after a lookup is found";
    EXPECT_EQ(ui.root().RemoveChildren("A"), 1u);
    ASSERT_NE(ui.Find("Twin"), nullptr);
    EXPECT_EQ(ui.Find("Twin")->parent, &b) << "a removed widget is never handed out";
    EXPECT_EQ(ui.Find("A"), nullptr);
}

}  // namespace
}  // namespace vb
