// The game's one random generator: its draw rules, forced results and replays.
#include <gtest/gtest.h>

#include <set>

#include "platform/random.hpp"

namespace vb {
namespace {

struct IntCase {
    int lo, hi;
    std::set<int> values;  // every value the draws must produce, and nothing else
};

class RandomInt : public ::testing::TestWithParam<IntCase> {};

TEST_P(RandomInt, UpperBoundIsExcluded) {
    const auto& c = GetParam();
    Random r(99);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) seen.insert(r.Range(c.lo, c.hi));
    EXPECT_EQ(seen, c.values) << "Range(" << c.lo << ", " << c.hi << ")";
}

INSTANTIATE_TEST_SUITE_P(RandomBounds, RandomInt,
                         ::testing::Values(IntCase{0, 2, {0, 1}}, IntCase{-2, 1, {-2, -1, 0}}, IntCase{5, 6, {5}},
                                           IntCase{3, 3, {3}},   // equal bounds give the lower one
                                           IntCase{7, 2, {7}},   // reversed bounds likewise
                                           IntCase{2147483646, 2147483647, {2147483646}},
                                           IntCase{-2147483647 - 1, -2147483647, {-2147483647 - 1}}));

TEST(RandomFloat, DrawsStayWithinBothEnds) {
    Random r(5);
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 20000; ++i) {
        float v = r.Range(-1.f, 3.f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_GE(lo, -1.f);
    EXPECT_LE(hi, 3.f);
    EXPECT_LT(lo, -0.99f);
    EXPECT_GT(hi, 2.99f);
    EXPECT_EQ(r.Range(2.5f, 2.5f), 2.5f);
    EXPECT_EQ(r.Range(4.f, 1.f), 4.f);
}

TEST(RandomForced, ForcedResultsComeFirstInOrderAndEachKindHasItsQueue) {
    Random a(42), b(42);
    a.ForceFloat(0.f);
    a.ForceFloat(1.f);
    a.ForceInt(2);
    EXPECT_TRUE(a.HasForced());
    // Both ends of a float draw can be forced, so a test can reach them.
    EXPECT_EQ(a.Range(0.f, 1.f), 0.f);
    EXPECT_EQ(a.Value(), 1.f);
    EXPECT_EQ(a.Range(0, 3), 2);
    EXPECT_FALSE(a.HasForced());
    // Forced results did not use the generator: both go on in step.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a.Range(0, 1000), b.Range(0, 1000));
}

TEST(RandomForced, ReseedingDropsForcedResults) {
    Random r(1);
    r.ForceInt(7);
    r.ForceFloat(0.5f);
    r.Seed(3);
    EXPECT_FALSE(r.HasForced());
    Random fresh(3);
    EXPECT_EQ(r.Range(0, 1 << 30), fresh.Range(0, 1 << 30));
}

TEST(RandomReplay, SameSeedSameSequence) {
    auto draw = [](uint64_t seed) {
        Random r(seed);
        std::vector<double> out;
        for (int i = 0; i < 50; ++i) out.push_back(i % 2 ? r.Range(0, 100) : r.Range(0.f, 1.f));
        return out;
    };
    EXPECT_EQ(draw(11), draw(11));
    EXPECT_NE(draw(11), draw(12));
}

}  // namespace
}  // namespace vb
