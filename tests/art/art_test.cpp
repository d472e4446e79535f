// The art made in code and the generated sounds: every name the game uses exists, the
// geometry is drawable (convex polygons), the sprites keep the placement conventions,
// backdrop layers tile without seams, and the sound files are in the mixer's format.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "art/art.hpp"
#include "platform/audio.hpp"
#include "platform/render.hpp"

namespace vb {
namespace {

// ---- What the game names. -----------------------------------------------------------

struct Animation {
    // The middle part of a sprite name, which Hero() sets between the skin number and the frame
    // number.
    const char* name;
    // Frames are numbered from 0, so {"walk", 6} stands for walk_0 to walk_5.
    int frames;
};
// This table drives the loops over hero frames in ExpectedNames and in the size and pose tests, so
// an animation added here is checked there at once. The cases in
// StandingFramesHaveTheirFeetOnTheGround and the `singles` list in AnimationFramesAreDistinctPoses
// are written out by hand and need their own entry.
constexpr Animation kHeroAnimations[] = {
    {"idle", 2},    {"walk", 6},    {"jump", 1},    {"fall", 1},       {"flip", 4},       {"wall", 1},
    {"dash", 1},    {"attack1", 3}, {"attack2", 3}, {"attack3", 3},    {"jumpattack", 3}, {"bow", 2},
};
// Skins count from 1 to this number inclusive. The numbers just outside, 0 and 9, must make
// BuildHero throw, and the animator folder must hold this many HeroSkin files.
constexpr int kSkins = 8;

// The six coins have to stay first: CoinsDifferOnlyInColour takes entries 0 to 5 as the coins, so
// a pickup put in front of them would be compared with coin_gold.
const char* const kPickups[] = {"coin_bronze", "coin_silver", "coin_gold", "coin_blue", "coin_green", "coin_red",
                                "quiver",      "heart",       "heart_small"};
const char* const kEffectsAndProps[] = {"arrow",          "fireball",      "blood_0",   "chunks_0",     "hit_spark_0",
                                        "checkpoint_off", "checkpoint_on", "exit_door", "secret_cover", "sign"};
const char* const kIcons[] = {"icon_jump", "icon_dash", "icon_sword", "icon_bow", "icon_pause", "icon_coin", "icon_quiver"};

// Hero(3, "walk", 2) gives "hero3_walk_2". The number is not checked here; a name that was not
// registered shows up as an exception from Get or a failed Has.
std::string Hero(int skin, const std::string& anim, int frame) {
    return "hero" + std::to_string(skin) + "_" + anim + "_" + std::to_string(frame);
}

// The hero has 30 frames per skin, which makes 240 names for eight skins; the pickups, props and
// icons add 26, and each scenery adds three layers. EveryShapeIsDrawable walks the same list, so a
// name added here has its geometry checked as well.
std::vector<std::string> ExpectedNames() {
    std::vector<std::string> names;
    for (int s = 1; s <= kSkins; ++s)
        for (auto& a : kHeroAnimations)
            for (int f = 0; f < a.frames; ++f) names.push_back(Hero(s, a.name, f));
    for (auto* n : kPickups) names.push_back(n);
    for (auto* n : kEffectsAndProps) names.push_back(n);
    for (auto* n : kIcons) names.push_back(n);
    // Sceneries count from 1, like skins, and their palette name goes in the middle, as in
    // "backdrop_act2_far".
    for (int a = 1; a <= art::kSceneries; ++a)
        for (const char* layer : {"_sky", "_far", "_near"}) names.push_back(std::string("backdrop_") + art::SceneryPalette(a) + layer);
    return names;
}

class ArtTest : public ::testing::Test {
protected:
    // gtest calls this once before the first test of the suite, not before each one. The sprite
    // library is shared by the tests of a process, so a test that replaces a sprite has to put the
    // old one back.
    static void SetUpTestSuite() { RegisterArt(); }
    // Throws on an unknown name, which gtest reports as a failure of that one test with the name
    // in the message, where following a null pointer would end the whole run. The sprite stays in
    // the library and is handed out by reference.
    static const Sprite& Get(const std::string& name) {
        const Sprite* s = SpriteLibrary::Get().Find(name);
        if (!s) throw std::runtime_error("no sprite " + name);
        return *s;
    }
};

// ---- Geometry checks. ---------------------------------------------------------------

// A polygon is drawable by a triangle fan when it is simple and convex: every turn goes
// the same way and the turns add up to exactly one revolution (a pentagram turns the
// same way at each corner but goes round twice).
std::string ConvexityFault(const std::vector<Vec2>& p) {
    if (p.size() < 3) return "fewer than 3 points";
    // `area` gathers twice the signed area by the shoelace formula, which is why it is halved
    // where it is checked. `turning` gathers the signed angle turned at the corners, in radians.
    double area = 0, turning = 0;
    int sign = 0;
    size_t n = p.size();
    for (size_t i = 0; i < n; ++i) {
        // Three points in a row make one corner. The indices wrap, so the edge from the last point
        // back to the first and the corners at both its ends are looked at too: with four points,
        // the last round takes points 3, 0 and 1.
        Vec2 a = p[i], b = p[(i + 1) % n], c = p[(i + 2) % n];
        area += double(a.x) * b.y - double(b.x) * a.y;
        double ex = b.x - a.x, ey = b.y - a.y, fx = c.x - b.x, fy = c.y - b.y;
        // An edge without length has no direction, and the angle taken from it below would mean
        // nothing, so it is refused first. This also catches an outline that repeats its first
        // point at the end.
        if (std::hypot(ex, ey) < 1e-6 || std::hypot(fx, fy) < 1e-6) return "repeated point";
        double cross = ex * fy - ey * fx, dot = ex * fx + ey * fy;
        // atan2 of cross and dot gives the turn with its sign, between -pi and pi. A square turns
        // four times by 90 degrees, 360 in all; a pentagram turns five times by 144, which is 720.
        turning += std::atan2(cross, dot);
        // A point in the middle of a straight edge turns by nothing and may not decide the
        // direction, so it leaves `sign` alone. The first real corner sets it and later ones must
        // agree.
        if (std::fabs(cross) > 1e-7) {
            int s = cross > 0 ? 1 : -1;
            if (sign != 0 && s != sign) return "concave corner";
            sign = s;
        }
    }
    // Points on one line pass the corner test, as none of their turns has a sign; their area of
    // zero gives them away.
    if (std::fabs(area) * 0.5 < 1e-6) return "no area";
    // The sign of the sum depends on whether the outline runs clockwise or not, and both are
    // allowed, so its absolute value is compared with one revolution.
    if (std::fabs(std::fabs(turning) - 2 * std::numbers::pi) > 1e-3) return "winds more than once";
    return "";
}

// The check is itself tested, since the sprite tests rest on it. The bow tie fails because its
// third corner turns against the first two; the pentagram gets past the corner test and fails on
// its winding.
TEST(ConvexityCheck, TellsDrawableFromBrokenOutlines) {
    struct Case {
        const char* what;
        std::vector<Vec2> pts;
        bool ok;
    };
    const Case cases[] = {
        {"triangle", {{0, 0}, {1, 0}, {0, 1}}, true},
        {"clockwise square", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, true},
        {"square with a point on an edge", {{0, 0}, {0.5f, 0}, {1, 0}, {1, 1}, {0, 1}}, true},
        {"arrowhead", {{0, 0}, {1, 0.5f}, {0, 1}, {0.4f, 0.5f}}, false},
        {"bow tie", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, false},
        {"pentagram", {{0, 1}, {0.59f, -0.81f}, {-0.95f, 0.31f}, {0.95f, 0.31f}, {-0.59f, -0.81f}}, false},
        {"collinear", {{0, 0}, {1, 0}, {2, 0}}, false},
        {"two points", {{0, 0}, {1, 0}}, false},
        {"repeated point", {{0, 0}, {1, 0}, {1, 0}, {0, 1}}, false},
    };
    for (auto& c : cases) EXPECT_EQ(ConvexityFault(c.pts).empty(), c.ok) << c.what << ": " << ConvexityFault(c.pts);
}

TEST(ArtKit, PolygonsAreCleanedBeforeTheyAreKept) {
    Sprite s;
    // Six points go in: the second (0, 1) repeats its neighbour and the last (0, 0) closes the
    // outline, which leaves the four corners of the square.
    art::AddPoly(s, {{0, 0}, {0, 1}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}, {});
    ASSERT_EQ(s.shapes.size(), 1u);
    EXPECT_EQ(s.shapes[0].points.size(), 4u) << "repeated and closing points are dropped";
    EXPECT_EQ(ConvexityFault(s.shapes[0].points), "");
    art::AddPoly(s, {{0, 0}, {1, 1}, {2, 2}}, {});
    art::AddPoly(s, {{0, 0}, {1, 1}}, {});
    // The count is still 1 after the three points on one line and the two-point outline, so
    // AddPoly drops such input without an error and a caller cannot rely on a shape having been
    // added.
    EXPECT_EQ(s.shapes.size(), 1u) << "slivers without area are not kept";
}

// The vertical extent covered by a convex polygon at `x`, if it reaches that far.
bool SpanAt(const std::vector<Vec2>& p, float x, float& lo, float& hi) {
    // The range starts inside out, with lo above hi. An edge that reaches `x` puts it right, so lo
    // <= hi at the end says whether any did.
    lo = std::numeric_limits<float>::max();
    hi = -lo;
    for (size_t i = 0; i < p.size(); ++i) {
        Vec2 a = p[i], b = p[(i + 1) % p.size()];
        // The product is positive when both ends lie strictly on the same side of `x`. An end
        // exactly at `x` gives zero and counts, which the backdrop tests need when they measure at
        // the very edge of a layer.
        if ((a.x - x) * (b.x - x) > 0) continue;
        // A vertical edge would divide by almost zero below, so both its ends are taken as they
        // are.
        if (std::fabs(b.x - a.x) < 1e-7f) {
            lo = std::min({lo, a.y, b.y});
            hi = std::max({hi, a.y, b.y});
        } else {
            // Linear interpolation along the edge: from (0, 2) to (4, 4), at x = 1, it gives 2 + 2
            // * 1 / 4 = 2.5.
            float y = a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
            lo = std::min(lo, y);
            hi = std::max(hi, y);
        }
    }
    return lo <= hi;
}

// Set of distinct colours a sprite is drawn in.
std::set<std::vector<float>> Colours(const Sprite& s) {
    // A set forgets order and repetition, so two sprites compare equal when they use the same
    // colours, however often and wherever. The floats are compared exactly, so the slightest
    // change of shade counts as another colour.
    std::set<std::vector<float>> out;
    for (auto& sh : s.shapes) out.insert({sh.color.r, sh.color.g, sh.color.b, sh.color.a});
    return out;
}

// Shapes are compared pair by pair in drawing order. Colour and line width are left out on purpose
// of the comparison: coins that differ in colour match here, and a pose that is merely recoloured
// does not count as a new one.
bool SameShapes(const Sprite& a, const Sprite& b) {
    if (a.shapes.size() != b.shapes.size()) return false;
    for (size_t i = 0; i < a.shapes.size(); ++i) {
        auto &p = a.shapes[i], &q = b.shapes[i];
        if (p.kind != q.kind || !(p.points == q.points) || !(p.centre == q.centre) || p.radius != q.radius) return false;
    }
    return true;
}

// The limit lies a little under 1 so that rounding in an opaque colour does not make it count;
// ColumnAt draws the line at the same value.
int Translucent(const Sprite& s) {
    return static_cast<int>(std::count_if(s.shapes.begin(), s.shapes.end(), [](const Shape& sh) { return sh.color.a < 0.99f; }));
}

// ---- Names and registration. --------------------------------------------------------

TEST_F(ArtTest, EverySpriteTheGameNamesIsRegistered) {
    for (auto& n : ExpectedNames()) EXPECT_TRUE(SpriteLibrary::Get().Has(n)) << n;
}

TEST_F(ArtTest, HeroAnimatorsOnlyNameRegisteredSprites) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(VB_SOURCE_DIR) / "data" / "animators";
    int files = 0;
    for (auto& e : fs::directory_iterator(dir)) {
        std::string file = e.path().filename().string();
        // rfind with position 0 can match at the start alone, which makes this a prefix test.
        // Other animators in the folder are passed over.
        if (file.rfind("HeroSkin", 0) != 0) continue;
        ++files;
        std::ifstream in(e.path());
        // Broken JSON makes parse throw, and a missing key makes at() throw, so a damaged animator
        // fails the test and is not skipped.
        auto doc = nlohmann::json::parse(in);
        for (auto& state : doc.at("states"))
            for (auto& frame : state.at("frames")) {
                std::string sprite = frame.at("sprite").get<std::string>();
                EXPECT_TRUE(SpriteLibrary::Get().Has(sprite)) << file << " names " << sprite;
            }
    }
    // Without this count, a folder with no hero animators in it would pass, as the loop above
    // would have checked nothing.
    EXPECT_EQ(files, kSkins);
}

TEST_F(ArtTest, RegisteringTwiceChangesNothing) {
    auto before = SpriteLibrary::Get().Names();
    size_t shapes = Get("hero3_walk_2").shapes.size();
    size_t layerShapes = Get("backdrop_act2_far").shapes.size();
    RegisterArt();
    EXPECT_EQ(SpriteLibrary::Get().Names(), before);
    EXPECT_EQ(Get("hero3_walk_2").shapes.size(), shapes);
    EXPECT_EQ(Get("backdrop_act2_far").shapes.size(), layerShapes);

    // Nothing is rebuilt either: a sprite swapped in after the first call survives.
    Sprite original = Get("coin_red");
    Sprite marker;
    // A radius that stands out makes the marker easy to tell from the real coin: if the second
    // RegisterArt built the sprite again, 0.123 would be gone.
    art::AddDisc(marker, {0, 0}, 0.123f, Color::White());
    SpriteLibrary::Get().Register("coin_red", marker);
    RegisterArt();
    EXPECT_FLOAT_EQ(Get("coin_red").shapes.at(0).radius, 0.123f);
    // Puts the copy taken earlier back. Tests that run later in this process, such as the one
    // comparing the coins, would otherwise find the marker disc.
    SpriteLibrary::Get().Register("coin_red", original);
}

TEST_F(ArtTest, BuildingAnUnknownPoseOrSkinFails) {
    // The arguments lie one step outside the valid range on either side, 0 and kSkins + 1, where a
    // wrong comparison in the range check would show.
    EXPECT_THROW(art::BuildHero(0, "idle", 0), std::invalid_argument);
    EXPECT_THROW(art::BuildHero(kSkins + 1, "idle", 0), std::invalid_argument);
    EXPECT_THROW(art::BuildHero(1, "cartwheel", 0), std::invalid_argument);
    EXPECT_THROW(art::BuildSky(art::kSceneries + 1), std::invalid_argument);
    EXPECT_THROW(art::GroundOutline(0, art::Layer::Far, 0), std::invalid_argument);
}

// ---- Geometry of everything registered. ----------------------------------------------

TEST_F(ArtTest, EveryShapeIsDrawable) {
    for (auto& name : ExpectedNames()) {
        const Sprite& s = Get(name);
        // Asked separately because a sprite without shapes would go through the loop below without
        // a single check.
        EXPECT_FALSE(s.shapes.empty()) << name;
        for (size_t i = 0; i < s.shapes.size(); ++i) {
            const Shape& sh = s.shapes[i];
            switch (sh.kind) {
                case Shape::Polygon:
                    EXPECT_EQ(ConvexityFault(sh.points), "") << name << " polygon " << i;
                    break;
                case Shape::Circle:
                    EXPECT_GT(sh.radius, 0) << name << " circle " << i;
                    break;
                case Shape::Line:
                    // An ASSERT and not an EXPECT, since the next line reads points[0] and
                    // points[1].
                    ASSERT_EQ(sh.points.size(), 2u) << name << " line " << i;
                    EXPECT_GT((sh.points[1] - sh.points[0]).Length(), 1e-4f) << name << " line " << i;
                    EXPECT_GT(sh.width, 0) << name << " line " << i;
                    break;
            }
            // Both comparisons have to hold, so a colour component that is NaN fails as well.
            for (float c : {sh.color.r, sh.color.g, sh.color.b, sh.color.a}) EXPECT_TRUE(c >= 0 && c <= 1) << name << " colour of shape " << i;
        }
    }
}

// ---- The hero. -----------------------------------------------------------------------

TEST_F(ArtTest, HeroFramesFitAroundTheBody) {
    for (int skin = 1; skin <= kSkins; ++skin)
        for (auto& a : kHeroAnimations)
            for (int f = 0; f < a.frames; ++f) {
                std::string n = Hero(skin, a.name, f);
                const Sprite& s = Get(n);
                // The limits apply to the whole drawing, so a swung blade, its trail or a cape
                // counts towards the size as much as the body.
                EXPECT_LE(s.size().x, 1.6f) << n;
                EXPECT_LE(s.size().y, 2.4f) << n;
                // The body's centre is the origin, so every frame covers it.
                EXPECT_LT(s.boundsMin.x, 0) << n;
                EXPECT_GT(s.boundsMax.x, 0) << n;
                EXPECT_LT(s.boundsMin.y, 0) << n;
                EXPECT_GT(s.boundsMax.y, 0) << n;
            }
}

TEST_F(ArtTest, StandingFramesHaveTheirFeetOnTheGround) {
    // A run has a moment with both feet off the ground, but never sinks into it.
    struct Case {
        const char* anim;
        int frames;
        float maxLift;
    };
    // The lift is how far above the ground the lowest point of a frame may be. It is zero for
    // poses that stand still, and 0.05 for the walk.
    const Case cases[] = {{"idle", 2, 0}, {"walk", 6, 0.05f}, {"attack1", 3, 0}, {"attack2", 3, 0}, {"attack3", 3, 0}, {"bow", 2, 0}};
    for (auto& c : cases)
        for (int skin : {1, 5, 8})
            for (int f = 0; f < c.frames; ++f) {
                // The lowest point of the whole sprite stands for the feet, and the ground lies
                // 0.9 below the body's centre. With the tolerance, a walk frame may bottom out
                // between -0.901 and -0.849. Anything else drawn lower than the feet would fail
                // here too.
                float feet = Get(Hero(skin, c.anim, f)).boundsMin.y;
                EXPECT_GE(feet, -0.9f - 1e-3f) << Hero(skin, c.anim, f);
                EXPECT_LE(feet, -0.9f + c.maxLift + 1e-3f) << Hero(skin, c.anim, f);
            }
}

TEST_F(ArtTest, SomersaultTurnsAQuarterEachFrame) {
    const Sprite& first = Get("hero1_flip_0");
    for (int f = 0; f < 4; ++f) {
        const Sprite& s = Get(Hero(1, "flip", f));
        Vec2 mid = (s.boundsMin + s.boundsMax) * 0.5f;
        EXPECT_NEAR(mid.x, 0, 0.01f) << f;
        EXPECT_NEAR(mid.y, 0, 0.01f) << f;
        // A quarter turn swaps width and height, so the odd frames must measure the other way
        // round: if frame 0 were 1.0 by 1.4, frames 1 and 3 would be 1.4 by 1.0.
        Vec2 expect = f % 2 ? Vec2{first.size().y, first.size().x} : first.size();
        EXPECT_NEAR(s.size().x, expect.x, 0.01f) << f;
        EXPECT_NEAR(s.size().y, expect.y, 0.01f) << f;
    }
    // Frame 2 is frame 0 upside down: every point mirrored through the origin.
    const Sprite& half = Get("hero1_flip_2");
    ASSERT_EQ(half.shapes.size(), first.shapes.size());
    // A half turn about the origin takes (0.2, 0.5) to (-0.2, -0.5). The shapes are matched by
    // index, so both frames must be built in the same order. Only the point lists are compared,
    // not centres or radii.
    for (size_t i = 0; i < first.shapes.size(); ++i)
        for (size_t k = 0; k < first.shapes[i].points.size(); ++k) {
            EXPECT_NEAR(half.shapes[i].points[k].x, -first.shapes[i].points[k].x, 1e-4f);
            EXPECT_NEAR(half.shapes[i].points[k].y, -first.shapes[i].points[k].y, 1e-4f);
        }
}

TEST_F(ArtTest, WallSlideReachesForTheWallAhead) {
    for (int skin = 1; skin <= kSkins; ++skin) {
        const Sprite& wall = Get(Hero(skin, "wall", 0));
        // The hero faces +x, so the right edge of the bounds is the reaching hand. It has to get
        // at least 0.38 out from the centre but stay short of 0.8.
        EXPECT_GE(wall.boundsMax.x, 0.38f) << skin;
        EXPECT_LT(wall.boundsMax.x, 0.8f) << skin;
    }
    // Without a cape behind him, the leading hand is his furthest point from the centre.
    const Sprite& plain = Get("hero1_wall_0");
    EXPECT_LT(-plain.boundsMin.x, plain.boundsMax.x) << "the body hangs back, the hand leads";
}

TEST_F(ArtTest, AnimationFramesAreDistinctPoses) {
    // Each frame is compared with the one before it, starting at frame 1, so animations of a
    // single frame are passed over here and rely on the comparison between animations below.
    for (int skin : {1, 5})
        for (auto& a : kHeroAnimations)
            for (int f = 1; f < a.frames; ++f)
                EXPECT_FALSE(SameShapes(Get(Hero(skin, a.name, f - 1)), Get(Hero(skin, a.name, f)))) << Hero(skin, a.name, f);
    // Distinct animations too: a pose table copied under another name would pass the
    // checks above.
    std::vector<std::string> singles = {"jump_0", "fall_0", "wall_0", "dash_0", "idle_0", "attack1_0", "attack2_0", "attack3_0", "jumpattack_0", "bow_0"};
    // Starting j after i takes each pair once and keeps a pose from being compared with itself:
    // ten names make 45 pairs.
    for (size_t i = 0; i < singles.size(); ++i)
        for (size_t j = i + 1; j < singles.size(); ++j)
            EXPECT_FALSE(SameShapes(Get("hero1_" + singles[i]), Get("hero1_" + singles[j]))) << singles[i] << " vs " << singles[j];
}

TEST_F(ArtTest, OnlyTheMiddleSwingFrameLeavesATrail) {
    // The trail is drawn translucent, in several bands or streaks.
    for (int skin : {1, 7})
        for (const char* anim : {"attack1", "attack2", "attack3", "jumpattack"}) {
            // The frames are counted against each other, not against a fixed number, because a
            // skin can have translucent parts of its own, as the fire glow of skin 7. Counts of 2,
            // 5 and 2 would pass; 2, 4 and 2 would not, as the trail must add three shapes.
            int before = Translucent(Get(Hero(skin, anim, 0))), during = Translucent(Get(Hero(skin, anim, 1))),
                after = Translucent(Get(Hero(skin, anim, 2)));
            EXPECT_GE(during - before, 3) << Hero(skin, anim, 1);
            EXPECT_EQ(before, after) << Hero(skin, anim, 2);
        }
}

TEST_F(ArtTest, EverySkinLooksDifferent) {
    for (int a = 1; a <= kSkins; ++a)
        for (int b = a + 1; b <= kSkins; ++b) {
            const Sprite &sa = Get(Hero(a, "idle", 0)), &sb = Get(Hero(b, "idle", 0));
            // Two skins may share some colours; the test fails when their whole sets are the same.
            EXPECT_NE(Colours(sa), Colours(sb)) << "skins " << a << " and " << b << " share every colour";
        }
    auto hasColour = [](const Sprite& s, auto pred) {
        return std::any_of(s.shapes.begin(), s.shapes.end(), [&](const Shape& sh) { return pred(sh.color); });
    };
    EXPECT_TRUE(hasColour(Get("hero8_idle_0"), [](Color c) { return c.r > 0.85f && c.g > 0.6f && c.b < 0.4f && c.a > 0.99f; }))
        << "the gold armour";
    // The low alpha is what separates a glow from solid paint of the same hue. The same predicate
    // is then tried on skin 1, where it must find nothing, which shows that it does not match just
    // any sprite.
    auto fireGlow = [](Color c) { return c.r > 0.9f && c.g > 0.3f && c.b < 0.3f && c.a < 0.5f; };
    EXPECT_TRUE(hasColour(Get("hero7_idle_0"), fireGlow)) << "the fire glow";
    EXPECT_FALSE(hasColour(Get("hero1_idle_0"), fireGlow)) << "plain leather does not burn";
}

// ---- Pickups, effects and icons. ------------------------------------------------------

TEST_F(ArtTest, PropsAreSizedAndPlaced) {
    // Pickups and effects are centred on their origin; props standing on the floor
    // have their base half a tile below it, where a tile-centred map point's floor is.
    enum Place { Centre, OnFloor };
    struct Case {
        const char* name;
        // One range per prop is enough for either orientation, since it is held against the longer
        // side: the width for the arrow, the height for the door.
        float minSide, maxSide;  // the larger side of the bounds
        Place place;
    };
    const Case cases[] = {
        {"coin_bronze", 0.4f, 0.6f, Centre},    {"coin_silver", 0.4f, 0.6f, Centre},     {"coin_gold", 0.4f, 0.6f, Centre},
        {"coin_blue", 0.4f, 0.6f, Centre},      {"coin_green", 0.4f, 0.6f, Centre},      {"coin_red", 0.4f, 0.6f, Centre},
        {"quiver", 0.4f, 0.6f, Centre},         {"heart", 0.4f, 0.6f, Centre},           {"heart_small", 0.2f, 0.4f, Centre},
        {"arrow", 0.78f, 0.82f, Centre},        {"fireball", 0.35f, 0.8f, Centre},       {"blood_0", 0.4f, 1.0f, Centre},
        {"chunks_0", 0.4f, 1.0f, Centre},       {"hit_spark_0", 0.4f, 1.0f, Centre},     {"secret_cover", 1.8f, 2.2f, Centre},
        {"exit_door", 1.9f, 2.3f, OnFloor},     {"checkpoint_on", 1.5f, 2.2f, OnFloor},  {"checkpoint_off", 1.5f, 2.2f, OnFloor},
        {"sign", 0.7f, 1.3f, OnFloor},
    };
    for (auto& c : cases) {
        const Sprite& s = Get(c.name);
        float side = std::max(s.size().x, s.size().y);
        EXPECT_GE(side, c.minSide) << c.name;
        EXPECT_LE(side, c.maxSide) << c.name;
        // The middle of the bounds must lie on the origin for centred sprites. For those on the
        // floor this holds along x only; in y their base is checked, so they may grow upwards
        // within their size range.
        Vec2 mid = (s.boundsMin + s.boundsMax) * 0.5f;
        EXPECT_NEAR(mid.x, 0, 0.02f) << c.name;
        if (c.place == Centre)
            EXPECT_NEAR(mid.y, 0, 0.02f) << c.name;
        else
            EXPECT_NEAR(s.boundsMin.y, -0.5f, 0.01f) << c.name;
    }
    EXPECT_GT(Get("exit_door").size().y, Get("exit_door").size().x) << "a doorway stands upright";
    const Sprite& arrow = Get("arrow");
    // An arrow 0.8 long has to be less than 0.16 high.
    EXPECT_GT(arrow.size().x, 5 * arrow.size().y) << "the arrow lies along x";
}

TEST_F(ArtTest, ProjectilesPointAlongPlusX) {
    // The arrow ends in a point at +x and carries its fletching at the back.
    const Sprite& arrow = Get("arrow");
    const Shape* front = nullptr;
    float frontX = -1e9f;
    // Finds the shape that owns the point furthest along +x. The comparison is strict, so the
    // first shape to reach that x is kept when several do.
    for (auto& sh : arrow.shapes)
        for (auto& p : sh.points)
            if (p.x > frontX) frontX = p.x, front = &sh;
    ASSERT_NE(front, nullptr);
    ASSERT_EQ(front->kind, Shape::Polygon) << "the arrow's front is a head, not a shaft end";
    int atTip = 0;
    // Each comparison adds 0 or 1. A head with a blunt, upright front edge would have two points
    // within 0.01 of the front and count 2.
    for (auto& p : front->points) atTip += p.x > frontX - 0.01f;
    EXPECT_EQ(atTip, 1) << "the head is pointed";
    float mid = (arrow.boundsMin.x + arrow.boundsMax.x) * 0.5f;
    for (auto& sh : arrow.shapes) {
        // The shaft is skipped because it is no polygon, and the head is told apart by its
        // address, not by its looks. The polygons that remain are taken for fletching.
        if (sh.kind != Shape::Polygon || &sh == front) continue;
        for (auto& p : sh.points) EXPECT_LT(p.x, mid) << "fletching sits behind the middle";
    }

    // The fireball's hot core leads and its tail trails.
    const Sprite& fire = Get("fireball");
    const Shape* core = nullptr;
    // The largest circle is taken as the core. Its centre must lie ahead of the middle of the
    // bounds, which holds when the rest of the drawing stretches further back than forward.
    for (auto& sh : fire.shapes)
        if (sh.kind == Shape::Circle && (!core || sh.radius > core->radius)) core = &sh;
    ASSERT_NE(core, nullptr);
    EXPECT_GT(core->centre.x, (fire.boundsMin.x + fire.boundsMax.x) * 0.5f);
}

TEST_F(ArtTest, IconsFillTheUnitBox) {
    for (auto* n : kIcons) {
        const Sprite& s = Get(n);
        // The box has no tolerance, so an icon may touch its sides but not cross them, and a
        // line's thickness matters if the bounds include it.
        EXPECT_GE(s.boundsMin.x, -0.5f) << n;
        EXPECT_GE(s.boundsMin.y, -0.5f) << n;
        EXPECT_LE(s.boundsMax.x, 0.5f) << n;
        EXPECT_LE(s.boundsMax.y, 0.5f) << n;
        EXPECT_GE(std::max(s.size().x, s.size().y), 0.6f) << n << " is too small to read";
    }
}

TEST_F(ArtTest, CoinsDifferOnlyInColour) {
    for (int i = 0; i < 6; ++i) {
        const Sprite& s = Get(kPickups[i]);
        EXPECT_TRUE(SameShapes(s, Get("coin_gold"))) << kPickups[i];
        EXPECT_GE(s.shapes.size(), 3u) << kPickups[i] << " needs a rim, a face and a glint";
    }
    // A set of palettes: two coins with the same colours would fall together and leave fewer than
    // six.
    std::set<std::set<std::vector<float>>> palettes;
    for (int i = 0; i < 6; ++i) palettes.insert(Colours(Get(kPickups[i])));
    EXPECT_EQ(palettes.size(), 6u);
}

// ---- Backdrops. ----------------------------------------------------------------------

struct LayerCase {
    // The scenery number handed to the outline functions. It has to belong to the same scenery as
    // `name`, because the tests hold the sprite of that name against the outline of this number.
    int act;
    art::Layer layer;
    const char* name;
};
// Two rows for each scenery, written by hand. The sky test counts up to kSceneries by itself, but
// a new scenery gets its far and near layers checked only once it has rows here.
const LayerCase kLayers[] = {{1, art::Layer::Far, "backdrop_act1_far"},  {1, art::Layer::Near, "backdrop_act1_near"},
                             {2, art::Layer::Far, "backdrop_act2_far"},  {2, art::Layer::Near, "backdrop_act2_near"},
                             {3, art::Layer::Far, "backdrop_act3_far"},  {3, art::Layer::Near, "backdrop_act3_near"},
                             {4, art::Layer::Far, "backdrop_cave_far"},  {4, art::Layer::Near, "backdrop_cave_near"},
                             {5, art::Layer::Far, "backdrop_ruins_far"}, {5, art::Layer::Near, "backdrop_ruins_near"}};

TEST_F(ArtTest, BackdropsHaveTheirStatedFrames) {
    for (int a = 1; a <= art::kSceneries; ++a) {
        const Sprite& sky = Get(std::string("backdrop_") + art::SceneryPalette(a) + "_sky");
        // The sky measures 80 by 40 around the origin. The layers below are 60 wide, the far ones
        // 20 high and the near ones 14.
        EXPECT_NEAR(sky.boundsMin.x, -40, 1e-3f);
        EXPECT_NEAR(sky.boundsMax.x, 40, 1e-3f);
        EXPECT_NEAR(sky.boundsMin.y, -20, 1e-3f);
        EXPECT_NEAR(sky.boundsMax.y, 20, 1e-3f);
    }
    for (auto& c : kLayers) {
        const Sprite& s = Get(c.name);
        bool far = c.layer == art::Layer::Far;
        EXPECT_NEAR(s.boundsMin.x, -30, 1e-3f) << c.name;
        EXPECT_NEAR(s.boundsMax.x, 30, 1e-3f) << c.name;
        EXPECT_NEAR(s.boundsMin.y, far ? -10 : -7, 1e-3f) << c.name;
        EXPECT_NEAR(s.boundsMax.y, far ? 10 : 7, 1e-3f) << c.name;
    }
}

TEST_F(ArtTest, BackdropOutlinesArePeriodic) {
    for (auto& c : kLayers) {
        art::LayerFrame f = art::LayerSize(c.layer);
        EXPECT_NEAR(art::GroundOutline(c.act, c.layer, -f.width / 2), art::GroundOutline(c.act, c.layer, f.width / 2), 1e-3f) << c.name;
        EXPECT_NEAR(art::CeilingOutline(c.act, c.layer, -f.width / 2), art::CeilingOutline(c.act, c.layer, f.width / 2), 1e-3f) << c.name;
        // The outline must repeat after one layer width, or a seam would show where two copies
        // meet. The step of 1.37 does not divide that width evenly, so the samples do not fall on
        // round positions.
        for (float x = -f.width / 2; x < f.width / 2; x += 1.37f) {
            EXPECT_NEAR(art::GroundOutline(c.act, c.layer, x), art::GroundOutline(c.act, c.layer, x + f.width), 2e-3f) << c.name << " x " << x;
            EXPECT_NEAR(art::CeilingOutline(c.act, c.layer, x), art::CeilingOutline(c.act, c.layer, x + f.width), 2e-3f) << c.name << " x " << x;
        }
        // Something to see: the ground rises inside the frame, and leaves room above.
        float lo = 1e9f, hi = -1e9f;
        for (float x = -f.width / 2; x <= f.width / 2; x += 0.25f) {
            lo = std::min(lo, art::GroundOutline(c.act, c.layer, x));
            hi = std::max(hi, art::GroundOutline(c.act, c.layer, x));
        }
        // The ground must stay above the layer's bottom at every sampled x, so that it has some
        // height to draw throughout, and must differ by more than 1.5 between its lowest and
        // highest sample.
        EXPECT_GT(lo, f.bottom) << c.name;
        EXPECT_LT(hi, f.top()) << c.name;
        EXPECT_GT(hi - lo, 1.5f) << c.name << " is flat";
    }
}

// The drawn silhouette at `x`: the top of the opaque strips standing on the layer's
// bottom, and the lowest reach of those hanging from its top.
struct Column {
    // The starting values lie far outside any layer, so the first strip found replaces them
    // through max and min.
    float ground = -1e9f, ceiling = 1e9f;  // without ground strips, ground stays unset
    // Set when something opaque reaches the layer's bottom at this x, whether ground or a pillar.
    bool covered = false;
};
Column ColumnAt(const Sprite& s, art::LayerFrame f, float x) {
    Column c;
    // With nothing hanging at this x, the ceiling is the top of the layer, which is what an
    // outline that does not come down there should give as well.
    c.ceiling = f.top();
    for (auto& sh : s.shapes) {
        // Translucent shapes are decoration over the silhouette and could hide a gap, so they do
        // not count.
        if (sh.kind != Shape::Polygon || sh.color.a < 0.99f) continue;
        float lo, hi;
        if (!SpanAt(sh.points, x, lo, hi)) continue;
        // A strip that spans the whole height is hanging rock down to the floor (a
        // pillar), not ground.
        bool fromTop = hi >= f.top() - 1e-3f, fromBottom = lo <= f.bottom + 1e-3f;
        c.covered |= fromBottom;
        // The top is asked about first, so that a pillar counts as ceiling. In a far layer, a
        // strip from -10 to 10 sets the ceiling to -10 and leaves the ground unset.
        if (fromTop)
            c.ceiling = std::min(c.ceiling, lo);
        else if (fromBottom)
            c.ground = std::max(c.ground, hi);
    }
    return c;
}

// How far to either side the outline is consulted, in world units. It must not be smaller than the
// distance between the samples the drawing is made from, or a correct cliff would be rejected.
constexpr float kSampling = 0.06f;

TEST_F(ArtTest, BackdropLayersAreDrawnFromTheirOutlinesAndJoinAtTheEdges) {
    for (auto& c : kLayers) {
        const Sprite& s = Get(c.name);
        art::LayerFrame f = art::LayerSize(c.layer);
        // Both edges are measured on the drawing itself, as a periodic outline alone does not
        // prove that the strips reach the edges. If pillars stand at both, both grounds are unset
        // and compare equal.
        Column left = ColumnAt(s, f, -f.width / 2), right = ColumnAt(s, f, f.width / 2);
        EXPECT_NEAR(left.ground, right.ground, 0.02f) << c.name;
        EXPECT_NEAR(left.ceiling, right.ceiling, 0.02f) << c.name;
        // The step is much finer than the strips, which gives over 4000 columns per layer. The
        // checks inside are ASSERTs, so the first bad column ends the test and thousands more are
        // not reported.
        for (float x = -f.width / 2; x <= f.width / 2; x += 0.0137f) {
            Column col = ColumnAt(s, f, x);
            ASSERT_TRUE(col.covered) << c.name << " has a gap at x " << x;
            // The outline is drawn from samples a few centimetres apart, so across a
            // cliff (a tree's tier, a tower's wall) the drawing may lie anywhere
            // between the outline's values one sample either side.
            auto within = [&](float drawn, auto outline) {
                float lo = 1e9f, hi = -1e9f;
                for (float dx : {-kSampling, 0.f, kSampling}) {
                    // The position is clamped to the layer, as nothing is drawn outside it. The
                    // value is raised to the bottom, as a drawing cannot go lower: a ceiling
                    // outline of -12 in a far layer is expected to be drawn at -10.
                    float v = std::max(f.bottom, outline(std::clamp(x + dx, -f.width / 2, f.width / 2)));
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                }
                // If the outline reads 1.0, 1.0 and 3.0 at the three positions, anything from 0.98
                // to 3.02 is accepted. Where the outline is flat, the range shrinks to the
                // tolerance alone.
                return drawn >= lo - 0.02f && drawn <= hi + 0.02f;
            };
            // Hanging rock that reaches the bottom hides the ground, so there is no drawn ground
            // to compare. The ceiling is still checked.
            bool pillar = col.ceiling <= f.bottom + 1e-3f;
            if (!pillar) {
                ASSERT_TRUE(within(col.ground, [&](float u) { return art::GroundOutline(c.act, c.layer, u); }))
                    << c.name << " ground drawn at " << col.ground << " x " << x;
            }
            ASSERT_TRUE(within(col.ceiling, [&](float u) { return art::CeilingOutline(c.act, c.layer, u); }))
                << c.name << " ceiling drawn at " << col.ceiling << " x " << x;
        }
    }
}

// ---- Sounds. -------------------------------------------------------------------------

struct SoundCase {
    const char* name;
    // Seconds, both ends included.
    float minLen, maxLen;
    // Chooses how the clip's ends are judged: a loop must join up with its own start, other clips
    // must have faded out.
    bool loops;
};
// Clips are looked up by these names, so a sound file that is not listed here goes unchecked.
const SoundCase kSounds[] = {
    {"jump", 0.1f, 1.2f, false},     {"land", 0.1f, 1.2f, false},        {"dash", 0.1f, 1.2f, false},
    {"coin", 0.1f, 1.2f, false},     {"quiver", 0.1f, 1.2f, false},      {"swing1", 0.1f, 1.2f, false},
    {"swing2", 0.1f, 1.2f, false},   {"swing3", 0.1f, 1.2f, false},      {"hit", 0.1f, 1.2f, false},
    {"crit", 0.1f, 1.2f, false},     {"hurt", 0.1f, 1.2f, false},        {"death", 0.1f, 1.2f, false},
    {"enemy_death", 0.1f, 1.2f, false}, {"detected", 0.1f, 1.2f, false}, {"bow", 0.1f, 1.2f, false},
    {"fireball", 0.1f, 1.2f, false}, {"heart", 0.1f, 1.2f, false},       {"checkpoint", 0.1f, 1.2f, false},
    {"secret", 0.1f, 1.2f, false},   {"victory", 0.1f, 1.2f, false},     {"count_coins", 0.1f, 1.2f, false},
    {"click", 0.1f, 1.2f, false},    {"back", 0.1f, 1.2f, false},       {"music_act1", 7.9f, 8.1f, true},
    {"ambient_fire", 1.0f, 6.0f, true}, {"ambient_acid", 1.0f, 6.0f, true},
    // The bosses, their arenas and the intro movie.
    {"boss1_roar", 0.3f, 2.5f, false},  {"boss1_slam", 0.1f, 1.2f, false},   {"boss1_attack", 0.1f, 1.2f, false},
    {"boss2_roar", 0.3f, 2.5f, false},  {"boss2_jump", 0.1f, 1.2f, false},   {"boss2_land", 0.1f, 1.2f, false},
    {"boss2_blow1", 0.1f, 1.2f, false}, {"boss2_blow2", 0.1f, 1.2f, false},  {"boss2_daze", 0.1f, 1.2f, false},
    {"boss3_start", 0.3f, 2.5f, false}, {"boss3_spell", 0.1f, 1.2f, false},  {"boss3_power", 0.1f, 1.2f, false},
    {"boss3_summon", 0.1f, 1.5f, false}, {"boss3_shield_hit", 0.1f, 1.2f, false},
    {"boss3_shield_break", 0.1f, 1.5f, false}, {"summon_cast", 0.1f, 1.2f, false}, {"spell_burst", 0.1f, 1.2f, false},
    {"boss_death", 0.5f, 3.0f, false},  {"music_boss", 7.9f, 8.1f, true},   {"music_intro", 11.9f, 12.1f, true},
    {"wind", 1.0f, 8.0f, true},
};

struct Wav {
    // Empty when the file could be read; otherwise the last problem found. The other fields may be
    // partly filled in when it is set.
    std::string fault;
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    std::vector<int16_t> samples;
};

Wav ReadWav(const std::string& path) {
    Wav w;
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    // The fields are copied out with memcpy because a chunk may start at an offset that is not
    // aligned for the type. WAV numbers are little-endian and are taken over as they are, so this
    // reader expects a little-endian machine.
    auto u32 = [&](size_t at) { uint32_t v; std::memcpy(&v, bytes.data() + at, 4); return v; };
    auto u16 = [&](size_t at) { uint16_t v; std::memcpy(&v, bytes.data() + at, 2); return v; };
    // A file that could not be opened leaves `bytes` empty and ends here too. memcmp gives
    // non-zero when the bytes differ.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) || std::memcmp(bytes.data() + 8, "WAVE", 4)) {
        w.fault = "not a RIFF/WAVE file";
        return w;
    }
    // The RIFF size leaves out its own eight-byte header: a file of 1044 bytes states 1036.
    if (u32(4) + 8 != bytes.size()) w.fault = "RIFF size does not match the file";
    bool fmt = false;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        uint32_t size = u32(at + 4);
        // Checked before the chunk is touched, since the size comes from the file and the copies
        // below rely on it.
        if (at + 8 + size > bytes.size()) {
            w.fault = "chunk runs past the end";
            return w;
        }
        if (!std::memcmp(bytes.data() + at, "fmt ", 4) && size >= 16) {
            fmt = true;
            w.format = u16(at + 8);
            w.channels = u16(at + 10);
            w.rate = u32(at + 12);
            w.bits = u16(at + 22);
            // The bytes per second follow from the other fields: 22050 * 1 * 16 / 8 = 44100.
            if (u32(at + 16) != w.rate * w.channels * w.bits / 8) w.fault = "byte rate disagrees with the format";
        } else if (!std::memcmp(bytes.data() + at, "data", 4)) {
            if (!fmt) w.fault = "data before fmt";
            w.samples.resize(size / 2);
            std::memcpy(w.samples.data(), bytes.data() + at + 8, w.samples.size() * 2);
        }
        // Chunks are padded to an even length and the padding is not part of their size: a chunk
        // of 5 bytes takes 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    if (!fmt) w.fault = "no fmt chunk";
    return w;
}

TEST(Sounds, EveryClipIsShortMonoPcmAt22050) {
    // Maps the samples of each clip to its name, so that a sound copied under a second name is
    // found.
    std::map<std::vector<int16_t>, std::string> seen;
    for (auto& c : kSounds) {
        std::string path = std::string(VB_SOURCE_DIR) + "/data/sounds/" + c.name + ".wav";
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        Wav w = ReadWav(path);
        ASSERT_EQ(w.fault, "") << c.name;
        EXPECT_EQ(w.format, 1) << c.name << " is not PCM";
        EXPECT_EQ(w.channels, 1) << c.name;
        EXPECT_EQ(w.rate, 22050u) << c.name;
        EXPECT_EQ(w.bits, 16) << c.name;
        // Dividing by the fixed rate is right because the rate was checked just above: 22050
        // samples are one second.
        float len = w.samples.size() / 22050.f;
        EXPECT_GE(len, c.minLen) << c.name;
        EXPECT_LE(len, c.maxLen) << c.name;
        EXPECT_NEAR(WavLength(path), len, 1e-3f) << c.name << ": the game's own reading of the length";
        ASSERT_FALSE(w.samples.empty()) << c.name;
        int peak = 0;
        // Widened to int first, as the positive of -32768 does not fit in 16 bits.
        for (int16_t v : w.samples) peak = std::max(peak, std::abs(int(v)));
        EXPECT_GT(peak, 3000) << c.name << " is nearly silent";
        int edgeGap = std::abs(int(w.samples.front()) - int(w.samples.back()));
        if (c.loops) {
            // A seam is a step bigger than the sound's own sample-to-sample moves:
            // crackling fire moves a lot, a soft pad hardly at all.
            std::vector<int> steps;
            for (size_t i = 1; i < w.samples.size(); ++i) steps.push_back(std::abs(int(w.samples[i]) - int(w.samples[i - 1])));
            std::sort(steps.begin(), steps.end());
            // The step that 99.9 percent of the steps do not exceed. Taking the very largest would
            // let a single click inside the clip excuse another at the seam. For eight seconds,
            // about 176 steps lie above it.
            int usual = steps[steps.size() * 999 / 1000];
            // The floor of 300 is for soft sounds, whose own steps are so small that even an
            // inaudible seam would fail.
            EXPECT_LE(edgeGap, std::max(300, usual)) << c.name << " clicks where it wraps";
        } else {
            // 600 is under 2 percent of full scale, so the clip has to end close to silence.
            EXPECT_LT(std::abs(int(w.samples.back())), 600) << c.name << " is cut off, not faded out";
        }
        // emplace leaves an existing entry as it is, so on a repeat `it` points at the earlier
        // clip and the message can name both.
        auto [it, fresh] = seen.emplace(w.samples, c.name);
        EXPECT_TRUE(fresh) << c.name << " is the same sound as " << it->second;
    }
}

}  // namespace
}  // namespace vb
