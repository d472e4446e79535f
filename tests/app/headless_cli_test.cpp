// The public command line: headless runs, scripted input, reports and traces.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/wait.h>

#include "platform/headless/input_script.hpp"
#include "progression/equipment.hpp"
#include "tests/support/scenario.hpp"

namespace {

namespace fs = std::filesystem;

struct RunResult {
    int code;
    std::string out, err;
};

fs::path TempDir(const std::string& name) {
    fs::path d = fs::temp_directory_path() / ("veilbrand-cli-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

RunResult Veilbrand(const std::string& args) {
    fs::path dir = TempDir("run");
    std::string cmd = std::string(VB_BINARY) + " " + args + " >" + (dir / "out").string() + " 2>" + (dir / "err").string();
    int status = std::system(cmd.c_str());
    auto slurp = [](const fs::path& p) {
        std::ifstream in(p);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(dir / "out"), slurp(dir / "err")};
}

std::string Write(const fs::path& p, const std::string& text) {
    std::ofstream(p) << text;
    return p.string();
}

TEST(HeadlessCli, ReportsTheHeroAfterAScriptedRun) {
    fs::path d = TempDir("report");
    std::string script = Write(d / "walk.txt",
                               "# walk right, then jump with the on-screen button\n"
                               "0.0 horizontal 1\n"
                               "0.5 jump press\n"
                               "0.55 jump release\n"
                               "1.2 horizontal 0\n");
    RunResult r = Veilbrand("--headless --map " + std::string(VB_SOURCE_DIR) + "/data/scenes/practice.tmj --seconds 2 --seed 7 --input " + script + " --report json --data-dir " +
                      (d / "data").string());
    ASSERT_EQ(r.code, 0) << r.err;
    auto j = nlohmann::json::parse(r.out);
    EXPECT_NE(j["sceneFile"].get<std::string>().find("practice.tmj"), std::string::npos);
    EXPECT_NEAR(j["time"].get<double>(), 2.0, 1e-6);
    ASSERT_TRUE(j["hero"].is_object());
    for (const char* k : {"x", "y", "vx", "vy", "facing", "grounded", "wallSliding", "dashing", "jumpsLeft", "alive"})
        EXPECT_TRUE(j["hero"].contains(k)) << k;
    EXPECT_EQ(j["hero"]["facing"], 1);
    EXPECT_TRUE(j["hero"]["alive"].get<bool>());
}

TEST(HeadlessCli, ANewPlayersSwordKillsASlime) {
    // A fresh data folder: no equipment screen has ever written the weapon's keys.
    fs::path d = TempDir("first-sword");
    vb::test::MapDrawing drawing{R"(
#                    #
#                    #
#  P  e              #
######################
)", {{'e', "Enemy1"}}};
    drawing.properties = {{"ui", "hud,combat_hud"}};
    std::string map = vb::test::WriteMap(drawing, "first-sword");
    std::string script = "0.0 horizontal 1\n0.3 horizontal 0\n";
    for (int i = 0; i < 24; ++i) {
        double t = 0.4 + 0.25 * i;
        script += std::to_string(t) + " attack press\n" + std::to_string(t + 0.05) + " attack release\n";
    }
    RunResult r = Veilbrand("--headless --map " + map + " --seconds 7 --input " + Write(d / "swing.txt", script) +
                            " --report json --data-dir " + (d / "data").string());
    ASSERT_EQ(r.code, 0) << r.err;
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["enemies"]["dead"], 1) << r.out;
    EXPECT_EQ(j["killSlimes"], 1);
}

TEST(HeadlessCli, TheSameSeedAndInputGiveTheSameReportAndTrace) {
    fs::path d = TempDir("determinism");
    std::string script = Write(d / "s.txt", "0 horizontal 1\n0.3 dash press\n0.32 dash release\n0.8 jump press\n0.9 jump release\n1.1 horizontal -1\n1.4 key m\n");
    std::string common = "--headless --map " + std::string(VB_SOURCE_DIR) + "/data/scenes/practice.tmj --seconds 2.5 --seed 3 --input " + script + " --report json --data-dir " + (d / "data").string();
    RunResult a = Veilbrand(common + " --trace " + (d / "a.jsonl").string());
    RunResult b = Veilbrand(common + " --trace " + (d / "b.jsonl").string());
    ASSERT_EQ(a.code, 0) << a.err;
    EXPECT_EQ(a.out, b.out);
    std::ifstream ta(d / "a.jsonl"), tb(d / "b.jsonl");
    std::stringstream sa, sb;
    sa << ta.rdbuf();
    sb << tb.rdbuf();
    EXPECT_EQ(sa.str(), sb.str());
    // One line per physics step of 0.02 s.
    int lines = 0;
    std::string line;
    std::istringstream all(sa.str());
    bool sawDash = false;
    while (std::getline(all, line)) {
        ++lines;
        auto j = nlohmann::json::parse(line);
        if (j["hero"].is_object() && j["hero"]["dashing"].get<bool>()) sawDash = true;
    }
    EXPECT_NEAR(lines, 125, 1);
    EXPECT_TRUE(sawDash) << "the scripted dash reached the hero";
}

TEST(HeadlessCli, BadUsageAndBadDataHaveTheirExitCodes) {
    fs::path d = TempDir("errors");
    std::string bad = Write(d / "bad.txt", "0 horizontal 1\n0.5 jump sideways\n");
    std::string brokenMap = Write(d / "broken.tmj", "{\"type\": \"map\", \"width\": 3");
    struct Case {
        std::string args;
        int code;
        std::string message;
    } cases[] = {
        {"--headless --seconds 1 --frobnicate", 2, "unknown option"},
        {"--headless", 2, "--seconds"},
        {"--headless --seconds 1 --report xml", 2, "--report"},
        {"--headless --seconds 1 --input " + bad, 3, "line 2"},
        {"--headless --seconds 1 --map " + brokenMap, 3, "broken.tmj"},
        {"--headless --seconds 1 --scene 99", 3, "99"},
    };
    for (auto& c : cases) {
        RunResult r = Veilbrand(c.args + " --data-dir " + (d / "data").string());
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
    }
}

TEST(InputScript, ParsesEveryControlAndNamesTheBadLine) {
    auto events = vb::ParseInputScript(
        "# comment\n"
        "0 horizontal -0.5\n"
        "  \n"
        "0.25 attack press   # trailing comment\n"
        "0.25 attack release\n"
        "1 key M\n"
        "2 click ButtonPause\n");
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].kind, vb::ScriptEvent::Horizontal);
    EXPECT_FLOAT_EQ(events[0].value, -0.5f);
    EXPECT_EQ(events[1].target, "ButtonAttack");
    EXPECT_EQ(events[2].kind, vb::ScriptEvent::Release);
    EXPECT_EQ(events[3].target, "m");
    EXPECT_EQ(events[4].kind, vb::ScriptEvent::Click);

    struct Bad {
        const char* text;
        int line;
    } bad[] = {{"0 horizontal 2\n", 1},   {"x horizontal 1\n", 1},     {"0 jump\n", 1},
               {"0 jump press now\n", 1}, {"0 fly press\n", 1},        {"0 dash maybe\n", 1},
               {"0 key m\n-1 key m\n", 2}, {"0 horizontal one\n", 1}};
    for (auto& b : bad) {
        try {
            vb::ParseInputScript(b.text);
            ADD_FAILURE() << "accepted: " << b.text;
        } catch (const vb::ScriptError& e) {
            EXPECT_EQ(e.line(), b.line) << b.text;
        }
    }
}

// The shipped shop script: a player with gold buys and wears a weapon, an armor and a
// rune in the menu, and map 1-1's hero then deals the new damage and has the new health.
TEST(HeadlessCli, TheShopScriptBuysAndWearsAndTheNextMapsHeroFeelsIt) {
    fs::path d = TempDir("shop");
    std::string data = (d / "data").string();
    for (const char* kv : {"MyGold 1000", "FirstTime 1"}) ASSERT_EQ(Veilbrand(std::string("save set ") + kv + " --data-dir " + data).code, 0);
    std::string script = std::string(VB_SOURCE_DIR) + "/data/scripts/shop.txt";
    RunResult menu = Veilbrand("--headless --scene 0 --seconds 4.5 --input " + script + " --report json --data-dir " + data);
    ASSERT_EQ(menu.code, 0) << menu.err;
    EXPECT_EQ(menu.err.find("no usable button"), std::string::npos) << menu.err;
    auto m = nlohmann::json::parse(menu.out);
    EXPECT_EQ(m["scene"], 0);
    EXPECT_EQ(m["screen"], "equipment");
    EXPECT_EQ(m["tab"], "runes");
    EXPECT_EQ(m["equipped"], nlohmann::json::parse(R"({"weapon": 1, "armor": 1, "runes": [1]})"));
    const auto& c = vb::Catalogue();
    const int spent = c.weapons[1].weaponPrice + c.armors[1].armorPrice + 400;
    EXPECT_EQ(m["wallet"], 1000 - spent);

    // The whole script on a fresh copy of the store: into the map.
    fs::path d2 = TempDir("shop-map");
    std::string data2 = (d2 / "data").string();
    for (const char* kv : {"MyGold 1000", "FirstTime 1"}) ASSERT_EQ(Veilbrand(std::string("save set ") + kv + " --data-dir " + data2).code, 0);
    RunResult map = Veilbrand("--headless --seconds 14 --input " + script + " --report json --data-dir " + data2);
    ASSERT_EQ(map.code, 0) << map.err;
    EXPECT_EQ(map.err.find("no usable button"), std::string::npos) << map.err;
    auto j = nlohmann::json::parse(map.out);
    ASSERT_EQ(j["scene"], 1) << "map 1-1 started from the pre-map panel";
    ASSERT_TRUE(j["hero"].is_object());
    const auto& w = c.weapons[1];
    const float edge = c.runes[1].meleeDmg;
    EXPECT_EQ(j["hero"]["swordDamage"][0], w.minDmg + static_cast<int>(edge * w.minDmg));
    EXPECT_EQ(j["hero"]["swordDamage"][1], w.maxDmg + static_cast<int>(edge * w.maxDmg));
    EXPECT_EQ(j["hero"]["bowDamage"], nlohmann::json::array({c.armors[1].minDmgRange, c.armors[1].maxDmgRange}));
    EXPECT_EQ(j["hero"]["maxHealth"], 100 + c.armors[1].health);
    EXPECT_EQ(j["hero"]["armorId"], c.armors[1].armorId) << "the hero wears the hood's look";
    EXPECT_FALSE(j.contains("screen")) << "the menu's fields belong to the menu";
}

TEST(HeadlessCli, TheMenuReportsItsScreenWalletAndOutfitFromTheFirstFrame) {
    fs::path d = TempDir("menu-report");
    std::string data = (d / "data").string();
    for (const char* kv : {"MyGold 77", "FirstTime 1", "lvlAt 3", "itemBuyArmor[2] 2", "putOnArmor 2"})
        ASSERT_EQ(Veilbrand(std::string("save set ") + kv + " --data-dir " + data).code, 0) << kv;
    std::string script = Write(d / "keys.txt",
                               "# the keyboard: Escape on the main menu asks before quitting\n"
                               "2.5 key escape\n");
    RunResult r = Veilbrand("--headless --scene 0 --seconds 3 --input " + script + " --report json --data-dir " + data);
    ASSERT_EQ(r.code, 0) << r.err;
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["screen"], "quit");
    EXPECT_EQ(j["wallet"], 77);
    EXPECT_EQ(j["equipped"], nlohmann::json::parse(R"({"weapon": 0, "armor": 2, "runes": []})"));
}

}  // namespace
