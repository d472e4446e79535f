// The look of chests, traps, platforms and hazards: every sprite the data names exists,
// every shape can be drawn, and no two kinds share a look.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>

#include "app/game_setup.hpp"
#include "platform/render.hpp"
#include "platform/store.hpp"

namespace vb::test {
namespace {

namespace fs = std::filesystem;

// Every "sprite" value in the templates and animator controllers.
std::set<std::string> SpritesTheDataNames() {
    std::set<std::string> out;
    // The lambda calls itself by name, which needs a std::function rather than auto. It goes down
    // through nested objects and arrays, so a sprite is found at whatever depth it sits.
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& j) {
        if (j.is_object()) {
            for (auto& [k, v] : j.items()) {
                // Empty names are left out, and the set drops repeats. The value is walked even
                // under a "sprite" key, so an object there is still searched.
                if (k == "sprite" && v.is_string() && !v.get<std::string>().empty()) out.insert(v.get<std::string>());
                walk(v);
            }
        } else if (j.is_array()) {
            for (auto& v : j) walk(v);
        }
    };
    for (const char* dir : {"templates", "animators"})
        for (auto& e : fs::directory_iterator(fs::path(VB_SOURCE_DIR) / "data" / dir)) {
            std::ifstream in(e.path());
            // A malformed or empty file makes parse throw, which fails the test rather than
            // silently losing that file's names.
            walk(nlohmann::json::parse(in));
        }
    return out;
}

struct ArtWorld {
    // Members are built in the order they are declared, not the order listed here. Store and audio
    // must stay above rt, whose constructor takes both.
    ArtWorld() : audio(DataDir() + "/sounds"), rt(store, audio, 1) { SetupGame(rt); }
    MemoryStore store;
    SilentAudio audio;
    Runtime rt;
};

TEST(LevelArt, EverySpriteTheDataNamesIsRegistered) {
    ArtWorld w;
    auto names = SpritesTheDataNames();
    // Guards the loop below, which would pass without checking anything if the walk found no
    // names.
    EXPECT_GT(names.size(), 100u);
    for (auto& n : names) EXPECT_TRUE(SpriteLibrary::Get().Has(n)) << n;
}

// Convex, wound either way, with no three points on one line making a sliver.
bool Convex(const std::vector<Vec2>& p) {
    int sign = 0;
    for (size_t i = 0, n = p.size(); i < n; ++i) {
        Vec2 a = p[i], b = p[(i + 1) % n], c = p[(i + 2) % n];
        // The sign of the cross product tells which way the outline turns at b. For (0,0), (1,0),
        // (1,1) it is 1*1 - 0*0 = 1, a left turn.
        float cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        // A corner on a straight edge gives nearly zero, so it has no say in the winding.
        if (std::fabs(cross) < 1e-7f) continue;
        int s = cross > 0 ? 1 : -1;
        if (sign && s != sign) return false;
        sign = s;
    }
    // With no turn at all the sign is still 0, so an empty list, one or two points, or points all
    // on one line are refused.
    return sign != 0;
}

// The main look of each kind.
const char* kLooks[] = {"chest",       "chest_billboard", "chest_boss1",     "chest_boss2",      "chest_boss3",
                        "crate",       "billboard",       "acid_drop",       "rock",             "iron_weight",
                        "log",         "swing_log",       "platform_crack_0", "platform_crack_boss_0",
                        "platform_moving", "mushroom_jump_0", "saw_0",       "trap_circle_0",    "water_0",
                        "fire_vent",   "fire_jet_0",      "mushroom_green_0", "acid_ball",       "acid_pool",
                        "barrel",      "explosion_1",     "ceiling_hole",    "arena_wall"};

TEST(LevelArt, EveryShapeCanBeDrawnAndNoTwoKindsLookAlike) {
    ArtWorld w;
    auto& lib = SpriteLibrary::Get();
    for (const std::string& name : lib.Names()) {
        const Sprite* s = lib.Find(name);
        for (size_t i = 0; i < s->shapes.size(); ++i) {
            const Shape& sh = s->shapes[i];
            if (sh.kind == Shape::Polygon) { EXPECT_TRUE(Convex(sh.points)) << name << " polygon " << i; }
            if (sh.kind == Shape::Circle) { EXPECT_GT(sh.radius, 0) << name << " circle " << i; }
        }
    }
    auto signature = [&](const char* name) {
        const Sprite* s = lib.Find(name);
        // Flattens the shapes in drawing order, so the same shapes in another order count as
        // another look. The sprite's name is left out, or two identical drawings would never
        // match.
        std::vector<float> sig;
        for (auto& sh : s->shapes) {
            sig.push_back(static_cast<float>(sh.kind));
            sig.insert(sig.end(), {sh.color.r, sh.color.g, sh.color.b, sh.centre.x, sh.centre.y, sh.radius});
            for (auto& p : sh.points) sig.insert(sig.end(), {p.x, p.y});
        }
        return sig;
    };
    std::set<std::vector<float>> seen;
    for (const char* name : kLooks) {
        // An ASSERT, because the next lines use the result of Find without a null check.
        ASSERT_TRUE(lib.Has(name)) << name;
        EXPECT_GE(lib.Find(name)->shapes.size(), 3u) << name << " is more than a blob";
        // Vectors compare number by number, so insert reports false only when an earlier kind has
        // exactly the same signature.
        EXPECT_TRUE(seen.insert(signature(name)).second) << name << " looks like another kind";
    }
    // The frames of a cracking slab grow more cracks; the arena's kind has its own look.
    EXPECT_LT(lib.Find("platform_crack_0")->shapes.size(), lib.Find("platform_crack_2")->shapes.size());
    EXPECT_NE(signature("platform_crack_0"), signature("platform_crack_boss_0"));
}

}  // namespace
}  // namespace vb::test
