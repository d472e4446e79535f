// The grid path finder: shortest ways around ground with an agent's clearance, "no path"
// without a search, and the service's answers on the main loop, bounded per frame and
// dropped for agents that are gone.
#include <cmath>
#include <sstream>

#include "platform/pathfinding.hpp"
#include "tests/core/core_fixture.hpp"

namespace vb::coretest {
namespace {

// '#' is ground, one metre a cell, row 0 at the top; 'S' and 'G' mark the start and the
// goal (open cells). The grid's top-left corner is (0, height).
struct Drawn {
    std::vector<uint8_t> solid;
    int w = 0, h = 0;
    Vec2 start, goal;
};

Drawn Draw(const char* text) {
    std::vector<std::string> rows;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) rows.push_back(line);
    Drawn d;
    d.h = static_cast<int>(rows.size());
    for (auto& r : rows) d.w = std::max(d.w, static_cast<int>(r.size()));
    d.solid.assign(d.w * d.h, 0);
    for (int r = 0; r < d.h; ++r)
        for (int c = 0; c < static_cast<int>(rows[r].size()); ++c) {
            char ch = rows[r][c];
            Vec2 centre{c + 0.5f, d.h - r - 0.5f};
            if (ch == '#') d.solid[r * d.w + c] = 1;
            if (ch == 'S') d.start = centre;
            if (ch == 'G') d.goal = centre;
        }
    return d;
}

PathGrid GridOf(const Drawn& d) { return PathGrid(d.solid, d.w, d.h, {0, static_cast<float>(d.h)}, 1.f); }

float Length(const Path& p) {
    float l = 0;
    for (size_t i = 1; i < p.vectorPath.size(); ++i) l += (p.vectorPath[i].xy() - p.vectorPath[i - 1].xy()).Length();
    return l;
}

// The nearest ground to any point of the path, sampled every 2 cm.
float ClosestGround(const PathGrid& g, const Path& p) {
    float best = 1e9f;
    for (size_t i = 1; i < p.vectorPath.size(); ++i) {
        Vec2 a = p.vectorPath[i - 1].xy(), b = p.vectorPath[i].xy();
        int n = std::max(1, static_cast<int>((b - a).Length() / 0.02f));
        for (int k = 0; k <= n; ++k) {
            Vec2 q = a + (b - a) * (static_cast<float>(k) / n);
            for (int r = 0; r < g.height(); ++r)
                for (int c = 0; c < g.width(); ++c) {
                    if (!g.Solid(c, r)) continue;
                    float dx = std::max({0.f, c - q.x, q.x - (c + 1.f)});
                    float top = static_cast<float>(g.height() - r);
                    float dy = std::max({0.f, (top - 1.f) - q.y, q.y - top});
                    best = std::min(best, std::sqrt(dx * dx + dy * dy));
                }
        }
    }
    return best;
}

TEST(PathGrid, FindsTheShortWayAroundGroundKeepingClear) {
    struct Case {
        const char* name;
        const char* map;
        float clearance;
        float shortest;  // length of the best path for that clearance, within 0.5 m
    } cases[] = {
        {"a wall in the way", R"(
..............
......#.......
..S...#...G...
......#.......
......#.......
##############
)", 0.3f, 9.7f},
        {"open air: one straight leg", R"(
..........
.S......G.
..........
##########
)", 0.3f, 7.0f},
        {"a gap one cell wide lets a small agent through", R"(
.......
S..#..G
...#...
.......
#######
)", 0.3f, 6.3f},
    };
    for (const Case& c : cases) {
        Drawn d = Draw(c.map);
        PathGrid g = GridOf(d);
        Path p = g.Find(d.start, d.goal, c.clearance);
        ASSERT_FALSE(p.error) << c.name;
        ASSERT_GE(p.vectorPath.size(), 2u) << c.name;
        EXPECT_EQ(p.vectorPath.front().xy(), d.start) << c.name;
        EXPECT_EQ(p.vectorPath.back().xy(), d.goal) << c.name;
        EXPECT_NEAR(Length(p), c.shortest, 0.5f) << c.name;
        EXPECT_GE(ClosestGround(g, p), c.clearance - 0.02f) << c.name << ": the path grazes the ground";
    }
    // In open air the string is pulled straight: start and goal alone.
    Drawn open = Draw(cases[1].map);
    EXPECT_EQ(GridOf(open).Find(open.start, open.goal, 0.3f).vectorPath.size(), 2u);
}

TEST(PathGrid, ClearanceAndCornersDecideWhatIsPassable) {
    // One cell wide: its centre is half a metre from the walls on either side.
    Drawn slot = Draw(R"(
...#...
S.....G
...#...
#######
)");
    PathGrid g = GridOf(slot);
    Path small = g.Find(slot.start, slot.goal, 0.45f);
    EXPECT_FALSE(small.error);
    EXPECT_TRUE(g.Find(slot.start, slot.goal, 0.55f).error) << "too big for the slot, and no other way";

    // Two blocks that meet at a corner leave no way through between them.
    Drawn corner = Draw(R"(
.....#
..S.#.
...#..
..#.G.
.#....
#.....
)");
    PathGrid cg = GridOf(corner);
    Path p = cg.Find(corner.start, corner.goal, 0.f);
    EXPECT_TRUE(p.error) << "the diagonal squeeze between touching corners is closed";
}

TEST(PathGrid, AnUnreachableGoalAnswersNoPathWithoutASearch) {
    Drawn d = Draw(R"(
..........
.S...####.
.....#G.#.
.....####.
##########
)");
    PathGrid g = GridOf(d);
    Path p = g.Find(d.start, d.goal, 0.3f);
    EXPECT_TRUE(p.error);
    EXPECT_TRUE(p.vectorPath.empty());
    EXPECT_EQ(g.lastExpansions(), 0) << "the sealed room is known to be apart before any search";
    // Points that are no numbers answer no path rather than searching anywhere.
    EXPECT_TRUE(g.Find({NAN, 1}, d.goal, 0.3f).error);
}

TEST(PathGrid, AGoalInsideGroundMovesToTheNearestOpenCell) {
    Drawn d = Draw(R"(
.........
.S.......
.........
######.##
#########
#########
#########
)");
    PathGrid g = GridOf(d);
    // A hero's feet sink into the floor tile under him: the way ends just above it.
    Path p = g.Find(d.start, {6.5f, 2.2f}, 0.3f);
    ASSERT_FALSE(p.error);
    Vec2 end = p.vectorPath.back().xy();
    EXPECT_FLOAT_EQ(end.x, 6.5f);
    EXPECT_FLOAT_EQ(end.y, 3.5f) << "the open notch in the floor is the nearest open cell";
    // Deep in the rock, more than two cells from any open one.
    EXPECT_TRUE(g.Find(d.start, {1.5f, 0.5f}, 0.3f).error);
}

// --- the service on the main loop --------------------------------------------------------

class PathServiceLoop : public CoreFixture {
protected:
    void Ground(const char* map) {
        Drawn d = Draw(map);
        scene().paths().BuildGrid(d.solid, d.w, d.h, {0, static_cast<float>(d.h)}, 1.f);
        drawn = d;
    }
    Drawn drawn;
};

const char* kRoom = R"(
............
.S..#....G..
....#.......
############
)";

TEST_F(PathServiceLoop, AnswersComeOnTheMainLoopAfterUpdateAtMostSoManyAFrame) {
    Ground(kRoom);
    auto& paths = scene().paths();
    paths.maxPerFrame = 3;
    Probe& p = Spawn("asker");
    Step();
    int answers = 0;
    bool inStep = false;
    for (int i = 0; i < 7; ++i)
        paths.Request(drawn.start, drawn.goal, 0.3f, p.Life(), [&](const Path& path) {
            EXPECT_FALSE(path.error);
            inStep = inStep || Clock().inFixedStep;
            TheJournal().Add("answer");
            ++answers;
        });
    TheJournal().Clear();
    Step();
    EXPECT_EQ(answers, 3);
    auto order = TheJournal().lines;
    ASSERT_GE(order.size(), 4u);
    EXPECT_EQ(order[0], "asker:FixedUpdate");
    EXPECT_EQ(order[1], "asker:Update");
    EXPECT_EQ(order[2], "answer") << "after every Update, before the late work";
    EXPECT_EQ(order.back(), "asker:LateUpdate");
    Step();
    EXPECT_EQ(answers, 6);
    Step();
    EXPECT_EQ(answers, 7);
    EXPECT_FALSE(inStep) << "never inside a physics step";
    EXPECT_EQ(paths.waiting(), 0u);
}

TEST_F(PathServiceLoop, AnswersForAgentsThatAreGoneOrReplacedAreDropped) {
    Ground(kRoom);
    auto makeSeeker = [&](const char* name) -> Seeker& {
        GameObject& o = scene().CreateObject(name);
        auto& s = o.AddComponent<Seeker>();
        scene().Awaken(o);
        return s;
    };
    Seeker& removed = makeSeeker("removed");
    Seeker& kept = makeSeeker("kept");
    Seeker& off = makeSeeker("switched off");
    int removedAnswers = 0, keptAnswers = 0, offAnswers = 0;
    std::vector<size_t> keptLengths;
    removed.StartPath(Vec3{drawn.start, 0}, Vec3{drawn.goal, 0}, [&](const Path&) { ++removedAnswers; });
    // A newer request of the same agent replaces the one still waiting.
    kept.StartPath(Vec3{drawn.start, 0}, Vec3{drawn.goal, 0}, [&](const Path&) { ++keptAnswers; });
    kept.StartPath(Vec3{drawn.start, 0}, Vec3{drawn.start + Vec2{1, 0}, 0}, [&](const Path& p) {
        ++keptAnswers;
        keptLengths.push_back(p.vectorPath.size());
    });
    off.StartPath(Vec3{drawn.start, 0}, Vec3{drawn.goal, 0}, [&](const Path&) { ++offAnswers; });
    EXPECT_FALSE(kept.IsDone());
    scene().Destroy(&removed.gameObject());
    off.gameObject().SetActive(false);
    Step();
    EXPECT_EQ(removedAnswers, 0);
    EXPECT_EQ(offAnswers, 0);
    EXPECT_EQ(keptAnswers, 1);
    EXPECT_EQ(keptLengths, std::vector<size_t>{2}) << "the newer request's answer";
    EXPECT_TRUE(kept.IsDone());
    EXPECT_EQ(kept.answers, 1);
    EXPECT_GE(scene().paths().dropped, 1);
}

TEST_F(PathServiceLoop, ASceneWithoutGroundGridAnswersNoPath) {
    Probe& p = Spawn("asker");
    bool error = false;
    scene().paths().Request({0, 0}, {3, 0}, 0.3f, p.Life(), [&](const Path& path) { error = path.error; });
    Step();
    EXPECT_TRUE(error);
}

}  // namespace
}  // namespace vb::coretest
