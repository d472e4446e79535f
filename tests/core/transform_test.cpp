// Placement of objects in a hierarchy, with the turn about the vertical axis that
// characters use to face left.
#include <cmath>

#include "tests/core/core_fixture.hpp"

namespace vb::coretest {
namespace {

// Rotations go through float sines and cosines, so a quarter turn leaves tiny remainders where
// exact arithmetic gives 0.
constexpr float kEps = 1e-4f;

// Evaluates its first argument once and prints that expression on failure. The do-while wrapper
// makes it a single statement, so it also fits under an if without braces.
#define EXPECT_VEC2(actual, ex, ey)                  \
    do {                                             \
        Vec2 a_ = (actual);                          \
        EXPECT_NEAR(a_.x, (ex), kEps) << #actual;    \
        EXPECT_NEAR(a_.y, (ey), kEps) << #actual;    \
    } while (0)

// Rows fill this in field order and may stop early: {{10, 0}, 90} is a position and an angle in
// degrees, with no turn and scale 1.
struct Placement {
    Vec2 position;
    float angle = 0;
    bool turned = false;
    Vec2 scale{1, 1};
};

void Place(GameObject& o, const Placement& p) {
    o.transform.localPosition = {p.position, 0};
    o.transform.localAngle = p.angle;
    o.transform.localTurned = p.turned;
    o.transform.localScale = p.scale;
}

struct HierarchyCase {
    const char* what;
    Placement parent, child;
    Vec2 world;   // the child's world position
    Vec2 right;   // the child's world right axis
    bool turned;  // the child's accumulated turn
};

class CoreTransform : public CoreFixture, public ::testing::WithParamInterface<HierarchyCase> {};

TEST_P(CoreTransform, ChildFollowsParent) {
    const auto& c = GetParam();
    GameObject& parent = scene().CreateObject("parent");
    GameObject& child = scene().CreateObject("child", &parent);
    Place(parent, c.parent);
    Place(child, c.child);
    EXPECT_VEC2(child.position().xy(), c.world.x, c.world.y);
    EXPECT_VEC2(child.right(), c.right.x, c.right.y);
    EXPECT_EQ(child.turned(), c.turned);
}

// A turned parent flips the x of its child's offset, so 10 and 1 give 9, not 11. A child's own
// turn changes its right axis but not its position, which is why two turns still sit at 9 while
// facing right again. In the last row the 30 degree axis (0.866, 0.5) has only its x flipped.
INSTANTIATE_TEST_SUITE_P(CoreHierarchy, CoreTransform,
    ::testing::Values(
        HierarchyCase{"plain offset", {{10, 0}}, {{1, 2}}, {11, 2}, {1, 0}, false},
        HierarchyCase{"turned parent mirrors the offset", {{10, 0}, 0, true}, {{1, 2}}, {9, 2}, {-1, 0}, true},
        HierarchyCase{"two turns cancel", {{10, 0}, 0, true}, {{1, 2}, 0, true}, {9, 2}, {1, 0}, false},
        HierarchyCase{"turned child of a plain parent", {{10, 0}}, {{1, 2}, 0, true}, {11, 2}, {-1, 0}, true},
        HierarchyCase{"parent rotated a quarter", {{10, 0}, 90}, {{1, 0}}, {10, 1}, {0, 1}, false},
        HierarchyCase{"scaled parent", {{0, 0}, 0, false, {2, 3}}, {{1, 1}}, {2, 3}, {1, 0}, false},
        HierarchyCase{"turned parent keeps the child's aim mirrored", {{0, 0}, 0, true}, {{0, 0}, 30}, {0, 0},
                      {-0.8660254f, 0.5f}, true}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names and needs them
        // unique, so two rows must not differ in punctuation alone. The cast is needed because
        // isalnum is undefined for negative char values.
        std::string s = info.param.what;
        for (auto& ch : s)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return s;
    });

TEST_F(CoreFixture, CoreTransformGrandchildOfTwoTurnsSitsOnTheOriginalSide) {
    GameObject& a = scene().CreateObject("a");
    GameObject& b = scene().CreateObject("b", &a);
    GameObject& c = scene().CreateObject("c", &b);
    Place(a, {{10, 0}, 0, true});
    Place(b, {{2, 0}, 0, true});  // world x 8
    Place(c, {{1, 0}});           // two turns: one metre further right of b
    EXPECT_VEC2(b.position().xy(), 8, 0);
    EXPECT_VEC2(c.position().xy(), 9, 0);
    EXPECT_VEC2(c.right(), 1, 0);
}

TEST_F(CoreFixture, CoreTransformSetPositionUnderATurnedParentLandsThereAndMovesWithIt) {
    GameObject& parent = scene().CreateObject("parent");
    GameObject& child = scene().CreateObject("child", &parent);
    Place(parent, {{10, 0}, 0, true});
    child.SetPosition(Vec2{5, 5});
    EXPECT_VEC2(child.position().xy(), 5, 5);
    // Five metres ahead of a parent facing left.
    EXPECT_VEC2(child.transform.localPosition.xy(), 5, 5);
    // The local offset stays at 5 and is still mirrored, so the child lands at 11 - 5 = 6. Once
    // Turn180 takes the mirroring away, the same offset gives 11 + 5 = 16.
    parent.transform.localPosition = {11, 0, 0};
    EXPECT_VEC2(child.position().xy(), 6, 5);
    parent.Turn180();
    EXPECT_VEC2(child.position().xy(), 16, 5);
}

TEST_F(CoreFixture, CoreTransformSetPositionUnderARotatedScaledParent) {
    GameObject& parent = scene().CreateObject("parent");
    GameObject& child = scene().CreateObject("child", &parent);
    Place(parent, {{1, 1}, 90, false, {2, 2}});
    child.SetPosition(Vec2{-3, 5});
    EXPECT_VEC2(child.position().xy(), -3, 5);
    // SetPosition has to undo the parent's placement in reverse: the world offset from (1, 1) is
    // (-4, 4), turning it back a quarter gives (4, 4), and dividing by the scale of 2 gives (2,
    // 2).
    EXPECT_VEC2(child.transform.localPosition.xy(), 2, 2);
}

TEST_F(CoreFixture, CoreTransformSetParentKeepsTheWorldPositionOrTheLocalOne) {
    GameObject& parent = scene().CreateObject("parent");
    Place(parent, {{10, 0}, 0, true});
    GameObject& kept = scene().CreateObject("kept");
    GameObject& moved = scene().CreateObject("moved");
    Place(kept, {{3, 4}});
    Place(moved, {{3, 4}});

    // By default the local position is recomputed: world x 3 under a turned parent at 10 becomes
    // local 7. With false the local 3 is kept and the world x becomes 10 - 3 = 7. Both sevens come
    // from the same mirroring, so the checks name the space they look at.
    kept.SetParent(&parent);
    moved.SetParent(&parent, false);
    EXPECT_VEC2(kept.position().xy(), 3, 4);
    EXPECT_VEC2(kept.transform.localPosition.xy(), 7, 4);
    EXPECT_VEC2(moved.position().xy(), 7, 4);
    ASSERT_EQ(parent.children().size(), 2u);

    // Back to the root: the world position stays once more.
    kept.SetParent(nullptr);
    EXPECT_VEC2(kept.position().xy(), 3, 4);
    EXPECT_EQ(parent.children().size(), 1u);
    EXPECT_EQ(kept.parent(), nullptr);
}

TEST_F(CoreFixture, CoreTransformWorldAngleAndTurnRebuildThePlacement) {
    // A copy placed at the root with the object's world angle and turn (after-images)
    // must look the same as the object itself.
    GameObject& parent = scene().CreateObject("parent");
    GameObject& child = scene().CreateObject("child", &parent);
    // Both objects have an angle and the parent is turned as well, so worldAngle and turned must
    // agree on the order in which turn and rotation apply. With either angle at zero, a wrong
    // order could go unnoticed.
    Place(parent, {{0, 0}, 20, true});
    Place(child, {{1, 0}, 35});
    GameObject& copy = scene().CreateObject("copy");
    copy.transform.localAngle = child.worldAngle();
    copy.transform.localTurned = child.turned();
    // The copy is never moved to the child's position, so only the four terms for direction and
    // scale are compared.
    Affine2 m = child.WorldMatrix(), n = copy.WorldMatrix();
    EXPECT_NEAR(m.a, n.a, kEps);
    EXPECT_NEAR(m.b, n.b, kEps);
    EXPECT_NEAR(m.c, n.c, kEps);
    EXPECT_NEAR(m.d, n.d, kEps);
}

TEST_F(CoreFixture, CoreTransformFindFollowsChildPaths) {
    GameObject& root = scene().CreateObject("root");
    GameObject& alive = scene().CreateObject("Alive", &root);
    GameObject& wall = scene().CreateObject("WallCheck", &alive);
    EXPECT_EQ(root.Find("Alive"), &alive);
    EXPECT_EQ(root.Find("Alive/WallCheck"), &wall);
    // Each part of a path is looked up among direct children only, so a grandchild is not found by
    // its bare name. A part that matches nothing makes the whole result null, even when the parts
    // before it were found.
    EXPECT_EQ(root.Find("WallCheck"), nullptr);
    EXPECT_EQ(root.Find("Alive/Nope"), nullptr);
    EXPECT_EQ(wall.root(), &root);
}

}  // namespace
}  // namespace vb::coretest
