// The bosses' look: every sprite their animators and templates name exists, is drawable
// and large enough to read as a boss, and the tells differ from the poses they interrupt.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "art/art.hpp"
#include "bosses/boss_art.hpp"
#include "platform/render.hpp"

namespace vb {
namespace {

class BossArt : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        RegisterArt();
        RegisterBossArt();
    }
    static const Sprite& Get(const std::string& name) {
        const Sprite* s = SpriteLibrary::Get().Find(name);
        if (!s) throw std::runtime_error("no sprite " + name);
        return *s;
    }
};

TEST_F(BossArt, EverySpriteTheBossAnimatorsNameIsRegisteredAndDrawable) {
    namespace fs = std::filesystem;
    int files = 0;
    for (const char* name : {"boss1", "boss2", "boss3", "summon_fly", "summon_land", "spell_power", "spell_burst",
                             "power_burst", "boss3_shield", "evil_mage"}) {
        std::ifstream in(fs::path(VB_SOURCE_DIR) / "data" / "animators" / (std::string(name) + ".json"));
        ASSERT_TRUE(in) << name;
        ++files;
        auto doc = nlohmann::json::parse(in);
        for (auto& state : doc.at("states"))
            for (auto& frame : state.at("frames")) {
                std::string sprite = frame.at("sprite").get<std::string>();
                ASSERT_TRUE(SpriteLibrary::Get().Has(sprite)) << name << " names " << sprite;
                for (const Shape& sh : Get(sprite).shapes) {
                    if (sh.kind == Shape::Polygon) { EXPECT_GE(sh.points.size(), 3u) << sprite; }
                    if (sh.kind == Shape::Circle) { EXPECT_GT(sh.radius, 0) << sprite; }
                    for (float c : {sh.color.r, sh.color.g, sh.color.b, sh.color.a}) EXPECT_TRUE(c >= 0 && c <= 1) << sprite;
                }
            }
    }
    EXPECT_EQ(files, 10);
    for (const char* n : {"boss_gate", "boss_wall", "icon_guard", "spell_normal", "movie_castle", "movie_moon"})
        EXPECT_TRUE(SpriteLibrary::Get().Has(n)) << n;
}

TEST_F(BossArt, EveryBossStandsHigherThanTwoHeroes) {
    // The hero is 1.8 m tall; a boss reads as one from afar.
    for (int act = 1; act <= 3; ++act)
        for (const BossPose& pose : BossPoses(act)) {
            const Sprite& s = Get(BossSpriteName(act, pose.name, 0));
            EXPECT_GE(s.size().y, 2.6f) << BossSpriteName(act, pose.name, 0);
            EXPECT_GE(s.size().x, 2.6f) << BossSpriteName(act, pose.name, 0);
        }
}

TEST_F(BossArt, TheTellsLookUnlikeThePosesTheyBreak) {
    auto same = [](const Sprite& a, const Sprite& b) {
        if (a.shapes.size() != b.shapes.size()) return false;
        for (size_t i = 0; i < a.shapes.size(); ++i)
            if (a.shapes[i].points != b.shapes[i].points || a.shapes[i].color != b.shapes[i].color) return false;
        return true;
    };
    struct Pair {
        const char* tell;
        const char* rest;
    } pairs[] = {{"boss1_jump_0", "boss1_idle_0"},     // the crouch before the leap
                 {"boss1_dive_0", "boss1_hover_0"},    // blazing eyes before the dive
                 {"boss1_bounce_0", "boss1_hover_0"},  // curled up before the bounce
                 {"boss2_attack_0", "boss2_idle_0"},   // the axe glowing before the blow
                 {"boss2_attack_2", "boss2_attack_1"},
                 {"boss3_cast_0", "boss3_idle_0"},     // the orb gathering light before the spell
                 {"boss3_summon_0", "boss3_idle_0"}};
    for (auto p : pairs) EXPECT_FALSE(same(Get(p.tell), Get(p.rest))) << p.tell << " against " << p.rest;
}

}  // namespace
}  // namespace vb
