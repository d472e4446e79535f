// The public command line: headless runs, scripted input, reports and traces.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/wait.h>

#include "platform/headless/input_script.hpp"
#include "progression/equipment.hpp"
#include "tests/support/scenario.hpp"

namespace {

namespace fs = std::filesystem;

// What one finished run of the program left behind. The code is its exit status, or -1 when the
// process did not end by a normal exit.
struct RunResult {
    int code;
    std::string out, err;
};

// The process id keeps test programs that run side by side apart. Within one process the same name
// gives the same path, emptied again, so a second call with a name wipes what the first one held.
// Each test therefore takes a name of its own, and "run" belongs to the captures of Veilbrand.
fs::path TempDir(const std::string& name) {
    fs::path d = fs::temp_directory_path() / ("veilbrand-cli-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

// Runs the program through the shell and waits for it to end. The arguments are one string that
// the shell splits at spaces, so a whole option line can be passed as it would be typed. Both
// streams go to files, which are read only after the process has ended and are replaced by the
// next call.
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
    // WEXITSTATUS has a meaning only when WIFEXITED holds, so other endings become -1, a code that
    // no test here expects.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(dir / "out"), slurp(dir / "err")};
}

// The stream is a temporary: it is flushed and closed at the end of its statement, so the file is
// complete before its path reaches a command line. An existing file is replaced. Returning the
// path lets a call stand inside the argument string.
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
    // The last event sets the axis to 0 at 1.2 s, and no event ever points left, so the hero must
    // still face right at 2 s.
    EXPECT_EQ(j["hero"]["facing"], 1);
    EXPECT_TRUE(j["hero"]["alive"].get<bool>());
}

TEST(HeadlessCli, ANewPlayersSwordKillsASlime) {
    // A fresh data folder: no equipment screen has ever written the weapon's keys.
    fs::path d = TempDir("first-sword");
    // The slime stands three cells to the right of the hero. The short walk from 0 to 0.3 s closes
    // in on it before the first swing at 0.4 s.
    vb::test::MapDrawing drawing{R"(
#                    #
#                    #
#  P  e              #
######################
)", {{'e', "Enemy1"}}};
    // An "attack" event presses the widget ButtonAttack, so the map has to load interface layouts
    // that carry it; without the button the script would be stopped.
    drawing.properties = {{"ui", "hud,combat_hud"}};
    std::string map = vb::test::WriteMap(drawing, "first-sword");
    std::string script = "0.0 horizontal 1\n0.3 horizontal 0\n";
    // Swings every 0.25 s, each held for 0.05 s and released before the next press. The last
    // starts at 0.4 + 0.25 * 23 = 6.15 s, which leaves time for its blow to count before the run
    // ends at 7 s.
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

// Both runs use the same data folder, so the second starts with whatever the first left there.
// Equal output therefore also requires that those leftovers make no difference.
TEST(HeadlessCli, TheSameSeedAndInputGiveTheSameReportAndTrace) {
    fs::path d = TempDir("determinism");
    // Mixes held axis, dash, jump, a turn to the left and a key, so that a difference in any of
    // these kinds of input would show in the trace.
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
    // The trace holds one JSON object on each line, so it is parsed line by line. A step may have
    // no hero object, hence the check before its fields are read.
    while (std::getline(all, line)) {
        ++lines;
        auto j = nlohmann::json::parse(line);
        if (j["hero"].is_object() && j["hero"]["dashing"].get<bool>()) sawDash = true;
    }
    // 2.5 s in steps of 0.02 s make 125 lines; one more or less is allowed for the step at either
    // end.
    EXPECT_NEAR(lines, 125, 1);
    EXPECT_TRUE(sawDash) << "the scripted dash reached the hero";
}

// Route plans close in on the enemy on the hero's own level and wait for a raft: the
// trace tells a shooter on a ledge high above from one on the road further off, and says
// where each moving platform is.
TEST(HeadlessCli, TheTraceTellsTheEnemyOnTheHerosLevelAndWhereThePlatformsAre) {
    fs::path d = TempDir("trace-level");
    // Seen from the hero, the ledge's shooter is 1 cell across and 6 up, about 6.1 cells away, and
    // the road's shooter is 12 cells across on the same row. So "nearest" must pick the first and
    // "level" the second; with only one shooter the two fields could not be told apart. The
    // platform starts 19 cells to the right.
    vb::test::MapDrawing drawing{R"(
#                        #
#   N                    #
#  ###                   #
#                        #
#                        #
#                        #
#                        #
#  P           N      M  #
##########################
)", {{'N', "Enemy_StandAimNoBroken"}, {'M', "MovingPlatform"}}};
    std::string map = vb::test::WriteMap(drawing, "trace-level");
    RunResult r = Veilbrand("--headless --map " + map + " --seconds 0.2 --trace " + (d / "t.jsonl").string() +
                            " --data-dir " + (d / "data").string());
    ASSERT_EQ(r.code, 0) << r.err;
    std::ifstream in(d / "t.jsonl");
    std::string text;
    nlohmann::json line;
    // Stops at the first step that has a hero. If none has, the variable keeps the last step read,
    // or stays null for an empty trace, and the assertion after the loop fails with its message.
    while (std::getline(in, text)) {
        line = nlohmann::json::parse(text);
        if (line["hero"].is_object()) break;
    }
    ASSERT_TRUE(line["hero"].is_object()) << "no step with the hero";
    const auto& e = line["enemies"];
    ASSERT_TRUE(e["nearest"].is_object() && e["level"].is_object()) << e.dump();
    EXPECT_GT(e["nearest"]["dy"].get<double>(), 3) << "the nearest is the one on the ledge: " << e.dump();
    EXPECT_GT(e["level"]["dx"].get<double>(), 10) << "the one on his level is the one on the road: " << e.dump();
    EXPECT_LT(std::abs(e["level"]["dy"].get<double>()), 3) << e.dump();
    ASSERT_TRUE(line.contains("platforms") && line["platforms"].size() == 1) << line.dump();
    // A platform's x is a place in the map, while the enemies' dx and dy are offsets from the
    // hero, so his x is subtracted here. The drawing puts 19 cells between them.
    EXPECT_GT(line["platforms"][0]["x"].get<double>() - line["hero"]["x"].get<double>(), 15) << line.dump();
}

// Every file of a folder with its bytes; empty when the folder does not exist.
std::map<std::string, std::string> Files(const fs::path& dir) {
    // Keyed by the path relative to the folder and kept sorted, so two snapshots compare whatever
    // order the file system lists the entries in. Subfolders have entries too, so a new or
    // vanished one counts as a change.
    std::map<std::string, std::string> out;
    std::error_code ec;
    // With the error code, a missing folder gives an iterator already at its end instead of an
    // exception, and the map stays empty.
    for (auto& e : fs::recursive_directory_iterator(dir, ec)) {
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        out[fs::relative(e.path(), dir).string()] = ss.str();
    }
    return out;
}

// Exit code 2 stands for a command line that is refused: an unknown option, a missing or malformed
// value, or a folder given as the script. Code 3 stands for a well-formed request whose script,
// map or scene cannot be used.
TEST(HeadlessCli, ARefusedRunHasItsExitCodeAndChangesNothingInTheStore) {
    fs::path d = TempDir("errors");
    const std::string practice = std::string(VB_SOURCE_DIR) + "/data/scenes/practice.tmj";
    std::string bad = Write(d / "bad.txt", "0 horizontal 1\n0.5 jump sideways\n");
    std::string badKey = Write(d / "key.txt", "0 horizontal 1\n0.5 key NOSUCHKEY\n");
    std::string badClick = Write(d / "click.txt", "0 horizontal 1\n0.5 click NoSuchButton\n");
    // Cut off in the middle of the object, so the JSON parser itself must fail and the message
    // must still name the file.
    std::string brokenMap = Write(d / "broken.tmj", "{\"type\": \"map\", \"width\": 3");
    std::string tmx = Write(d / "level.tmx", "<?xml version=\"1.0\"?>\n<map/>\n");
    // Starts from the practice map, so that the position is the only thing wrong with it. 1e39 is
    // a valid number in JSON and fits a double, but lies beyond the largest float, about 3.4e38.
    std::string farAway = [&] {
        std::ifstream in(practice);
        auto m = nlohmann::json::parse(in);
        // Taken by reference, since the changed x has to land in the document that is written out.
        // Tile layers and empty object layers are passed over.
        for (auto& layer : m["layers"])
            if (layer.contains("objects") && !layer["objects"].empty()) layer["objects"][0]["x"] = 1e39;
        return Write(d / "far.tmj", m.dump());
    }();
    fs::create_directories(d / "folder");
    // Holds a valid length for the run, so that each case using it is refused for what it adds.
    // The cases about --seconds write their own line.
    const std::string run = "--headless --seconds 1 ";
    // The message is a part of the error text that must appear, so a run refused with the right
    // code for another reason still fails. Among the seeds, 18446744073709551616 is 2^64, one more
    // than 64 bits hold.
    struct Case {
        std::string args;
        int code;
        std::string message;
    } cases[] = {
        {run + "--frobnicate", 2, "unknown option"},
        {"--headless", 2, "--seconds"},
        {run + "--report xml", 2, "--report"},
        {run + "--renderer opengl", 2, "--renderer takes software or accelerated"},
        {run + "--renderer software", 2, "--renderer is for the window"},
        {run + "--frame-stats", 2, "--frame-stats measures the window"},
        {"--headless --seconds nan", 2, "--seconds takes"},
        {"--headless --seconds inf", 2, "--seconds takes"},
        {"--headless --seconds 1e300", 2, "--seconds takes"},
        {"--headless --seconds -1", 2, "--seconds takes"},
        {run + "--seed nan", 2, "--seed takes"},
        {run + "--seed 1e30", 2, "--seed takes"},
        {run + "--seed 1.5", 2, "--seed takes"},
        {run + "--seed -1", 2, "--seed takes"},
        {run + "--seed 18446744073709551616", 2, "--seed takes"},
        {run + "--scene nan", 2, "--scene takes"},
        {run + "--scene 1e10", 2, "--scene takes"},
        {run + "--scene 0x1", 2, "--scene takes"},
        {run + "--scene 99999999999", 2, "--scene takes"},
        {run + "--input " + (d / "folder").string(), 2, "is a folder"},
        {run + "--input " + bad, 3, "line 2"},
        {run + "--input " + badKey, 3, "line 2: no key \"NOSUCHKEY\""},
        {run + "--map " + practice + " --input " + badClick, 3, "line 2: no button \"NoSuchButton\" in any interface layout"},
        {run + "--map " + brokenMap, 3, "broken.tmj"},
        {run + "--map " + tmx, 3, "Tiled JSON (.tmj)"},
        {run + "--map " + farAway, 3, "property \"x\": out of range"},
        {run + "--map /nonexistent.tmj", 3, "/nonexistent.tmj: the map file cannot be read"},
        {run + "--scene 99", 3, "99"},
        {run + "--scene 999", 3, "no scene with index 999"},
    };
    // A player with progress, and one who never played: neither store changes.
    fs::path kept = d / "kept", fresh = d / "fresh";
    ASSERT_EQ(Veilbrand("save set MyGold 5 --data-dir " + kept.string()).code, 0);
    const auto before = Files(kept);
    // An empty first snapshot would make the comparisons below pass without comparing anything.
    ASSERT_FALSE(before.empty());
    for (auto& c : cases)
        for (const fs::path& data : {kept, fresh}) {
            // Each case runs once on the player's folder and once on a folder that does not exist.
            // Both are checked after every run, so a failure names the arguments that caused it.
            RunResult r = Veilbrand(c.args + " --data-dir " + data.string());
            EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
            EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
            // Names only: the bytes of a store are no reading matter.
            auto now = Files(kept);
            std::string changed;
            for (auto& [name, bytes] : now)
                if (!before.count(name) || before.at(name) != bytes) changed += name + " ";
            // The loop before this one finds files that are new or altered; only a walk over the
            // old snapshot finds those that have disappeared.
            for (auto& [name, bytes] : before)
                if (!now.count(name)) changed += name + "(gone) ";
            EXPECT_EQ(changed, "") << c.args;
            // Never created by the test, so its mere existence would show that a refused run had
            // already opened a store there.
            EXPECT_FALSE(fs::exists(fresh)) << c.args;
        }
}

TEST(HeadlessCli, AWholeSeedOfSixtyFourBitsIsTaken) {
    fs::path d = TempDir("seed");
    // This is 2^64 - 1, the largest value of 64 bits. A double cannot hold it and rounds it up to
    // 2^64, so a seed read by way of a double would be wrong or refused. The refused runs above
    // try the next number.
    RunResult r = Veilbrand("--headless --seconds 0.1 --seed 18446744073709551615 --map " + std::string(VB_SOURCE_DIR) +
                            "/data/scenes/practice.tmj --data-dir " + (d / "data").string());
    EXPECT_EQ(r.code, 0) << r.err;
}

TEST(InputScript, AButtonTheSceneLacksStopsTheScriptWhileAnUnusableOneIsOnlyMissed) {
    vb::UiTree ui;
    // One button that exists but cannot be used, and one widget that is no button: the first leads
    // to a missed event, the second to an error.
    ui.LoadJson(R"({"widgets": [{"name": "ButtonJump", "kind": "button", "usable": false},
                                {"name": "Title", "kind": "label"}]})", "test layout");
    vb::Input input;
    vb::InputScriptPlayer unusable(vb::ParseInputScript("0 jump press\n"));
    // A press on an unusable button does not throw. Apply returns a text for each missed event,
    // with its line in the script.
    auto missed = unusable.Apply(0, input, ui);
    ASSERT_EQ(missed.size(), 1u);
    EXPECT_NE(missed[0].find("line 1"), std::string::npos) << missed[0];
    struct Case {
        const char* script;
        int line;
        const char* says;
    } cases[] = {{"0 horizontal 1\n0.5 click ButtonPause\n", 2, "no button \"ButtonPause\" in this scene"},
                 {"0 click Title\n", 1, "\"Title\" is not a button"}};
    for (auto& c : cases) {
        // A new player for each case, so that no position in an earlier script carries over.
        vb::InputScriptPlayer script(vb::ParseInputScript(c.script));
        try {
            script.Apply(1, input, ui);
            ADD_FAILURE() << c.script;
        } catch (const vb::ScriptError& e) {
            EXPECT_EQ(e.line(), c.line);
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

TEST(InputScript, ParsesEveryControlAndNamesTheBadLine) {
    // Nine lines give seven events: the comment and the blank line yield none. The indexes checked
    // below count events, not lines.
    auto events = vb::ParseInputScript(
        "# comment\n"
        "0 horizontal -0.5\n"
        "  \n"
        "0.25 attack press   # trailing comment\n"
        "0.25 attack release\n"
        "1 key M\n"
        "2 click ButtonPause\n"
        "3 key jump press\n"
        "3.5 key jump release\n");
    ASSERT_EQ(events.size(), 7u);
    EXPECT_EQ(events[5].kind, vb::ScriptEvent::KeyPress);
    EXPECT_EQ(events[5].target, "jump");
    EXPECT_EQ(events[6].kind, vb::ScriptEvent::KeyRelease);
    EXPECT_EQ(events[0].kind, vb::ScriptEvent::Horizontal);
    EXPECT_FLOAT_EQ(events[0].value, -0.5f);
    // The short control name is turned into the name of its on-screen button during parsing.
    EXPECT_EQ(events[1].target, "ButtonAttack");
    EXPECT_EQ(events[2].kind, vb::ScriptEvent::Release);
    // Key names are lowered, so "M" and "m" are the same key.
    EXPECT_EQ(events[3].target, "m");
    EXPECT_EQ(events[4].kind, vb::ScriptEvent::Click);

    struct Bad {
        const char* text;
        int line;
    } bad[] = {{"0 horizontal 2\n", 1},   {"x horizontal 1\n", 1},     {"0 jump\n", 1},
               {"0 jump press now\n", 1}, {"0 fly press\n", 1},        {"0 dash maybe\n", 1},
               {"0 key m\n-1 key m\n", 2}, {"0 horizontal one\n", 1}, {"0 key m\n1 key nosuchkey\n", 2},
               {"0 key space\n0 key left\n0 key f13\n", 3}, {"0 key m\n1 key m hold\n", 2},
               {"0 key m press now\n", 1}};
    for (auto& b : bad) {
        // Each text has its own try block, so one that is wrongly accepted is reported and the
        // rest are still tested.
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
    // Each run of "save set" writes one key; the shell splits the text into the key and its value.
    for (const char* kv : {"MyGold 1000", "FirstTime 1"}) ASSERT_EQ(Veilbrand(std::string("save set ") + kv + " --data-dir " + data).code, 0);
    std::string script = std::string(VB_SOURCE_DIR) + "/data/scripts/shop.txt";
    // At 4.5 s the script is still in the menu, so the report shows the equipment screen with the
    // purchases made. The same script goes on into the map in the longer run below.
    RunResult menu = Veilbrand("--headless --scene 0 --seconds 4.5 --input " + script + " --report json --data-dir " + data);
    ASSERT_EQ(menu.code, 0) << menu.err;
    // A press on a button that cannot be used does not fail the run, so the exit code alone would
    // hide a purchase that never happened. The error stream tells.
    EXPECT_EQ(menu.err.find("no usable button"), std::string::npos) << menu.err;
    auto m = nlohmann::json::parse(menu.out);
    EXPECT_EQ(m["scene"], 0);
    EXPECT_EQ(m["screen"], "equipment");
    EXPECT_EQ(m["tab"], "runes");
    EXPECT_EQ(m["equipped"], nlohmann::json::parse(R"({"weapon": 1, "armor": 1, "runes": [1]})"));
    const auto& c = vb::Catalogue();
    // The prices of the weapon and the armor are read from the catalogue, so this sum follows a
    // change to them.
    const int spent = c.weapons[1].weaponPrice + c.armors[1].armorPrice + 400;
    EXPECT_EQ(m["wallet"], 1000 - spent);

    // The whole script on a fresh copy of the store: into the map.
    fs::path d2 = TempDir("shop-map");
    // The first folder now holds the bought items and less gold. The script has to start again
    // from 1000 gold and nothing bought, or its clicks would meet another shop.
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
    // The rune's bonus is a share of the damage, cut to a whole number before it is added,
    // separately for each end of the range. With a share of 0.25 and a damage of 10, for example,
    // 2.5 becomes 2 and the result is 12.
    EXPECT_EQ(j["hero"]["swordDamage"][0], w.minDmg + static_cast<int>(edge * w.minDmg));
    EXPECT_EQ(j["hero"]["swordDamage"][1], w.maxDmg + static_cast<int>(edge * w.maxDmg));
    // The bow's range comes from the armor worn, not from the weapon.
    EXPECT_EQ(j["hero"]["bowDamage"], nlohmann::json::array({c.armors[1].minDmgRange, c.armors[1].maxDmgRange}));
    EXPECT_EQ(j["hero"]["maxHealth"], 100 + c.armors[1].health);
    EXPECT_EQ(j["hero"]["armorId"], c.armors[1].armorId) << "the hero wears the hood's look";
    EXPECT_FALSE(j.contains("screen")) << "the menu's fields belong to the menu";
}

TEST(HeadlessCli, TheMenuReportsItsScreenWalletAndOutfitFromTheFirstFrame) {
    fs::path d = TempDir("menu-report");
    std::string data = (d / "data").string();
    // Writes the outfit straight into the store, so the menu has to read it from there; nothing is
    // bought or put on during the run.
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
    // Armor 2 comes from the keys written above. No key was written for a weapon or a rune, so the
    // weapon reads 0 and the list of runes is empty.
    EXPECT_EQ(j["equipped"], nlohmann::json::parse(R"({"weapon": 0, "armor": 2, "runes": []})"));
}

}  // namespace

namespace {

TEST(HeadlessCli, ADraftMapPlaysToItsEndButLeavesTheSaveAsItWas) {
    fs::path d = TempDir("draft");
    std::string data = (d / "data").string();
    ASSERT_EQ(Veilbrand("save set FirstTime 1 --data-dir " + data).code, 0);
    ASSERT_EQ(Veilbrand("save set MyGold 40 --data-dir " + data).code, 0);
    // Any start puts the starter gear on first; the draft must change nothing after that.
    ASSERT_EQ(Veilbrand("--headless --seconds 0 --data-dir " + data).code, 0);
    // Taken after the start of zero seconds, so the changes any start makes are already in it and
    // only the draft's own could show up later.
    RunResult before = Veilbrand("save show --data-dir " + data);
    // Both coins lie on the hero's way to the exit. The wallet starts at 40 and each coin adds 1,
    // which gives the 42 expected at the end.
    vb::test::MapDrawing drawing{R"(
#                        #
#                        #
#  P   C   C       X     #
##########################
)", {{'C', "CoinGold"}, {'X', "ExitZone"}}};
    drawing.system = "CameraRig AfterImagePool Controls MapSystems";
    drawing.properties = {{"ui", "hud,combat_hud,flow_hud"}};
    std::string map = vb::test::WriteMap(drawing, "draft");
    // The axis is set once and never released, so the hero walks through the coins and into the
    // exit zone without further input.
    RunResult r = Veilbrand("--headless --map " + map + " --seconds 6 --input " + Write(d / "walk.txt", "0 horizontal 1\n") +
                            " --report json --data-dir " + data);
    ASSERT_EQ(r.code, 0) << r.err;
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["draft"], true);
    // Without an object here the hero never reached the exit, and an unchanged save would prove
    // nothing about a finished draft.
    ASSERT_TRUE(j["completed"].is_object()) << r.out;
    EXPECT_EQ(j["completed"]["wallet"], 42) << "the run counts what it earns";
    RunResult after = Veilbrand("save show --data-dir " + data);
    EXPECT_EQ(after.out, before.out) << "the save is as it was";
    // A map of the play order opened from its file is that map, and counts.
    RunResult real = Veilbrand("--headless --map " + std::string(VB_SOURCE_DIR) + "/data/scenes/1-1.tmj --seconds 1 --report json --data-dir " + data);
    ASSERT_EQ(real.code, 0) << real.err;
    auto k = nlohmann::json::parse(real.out);
    EXPECT_EQ(k["draft"], false);
    EXPECT_EQ(k["scene"], 1);
}

}  // namespace

namespace {

TEST(HeadlessCli, AScriptHoldsTheKeyboardsJumpAsAPlayerWould) {
    fs::path d = TempDir("jumpkey");
    std::string map = std::string(VB_SOURCE_DIR) + "/data/scenes/practice.tmj";
    // Each call is a whole new run from time 0 that ends at the given second, so the report gives
    // the height at that moment. The script file is replaced every time. A larger y is higher up.
    auto heightAt = [&](const std::string& script, double seconds) {
        RunResult r = Veilbrand("--headless --map " + map + " --seconds " + std::to_string(seconds) + " --input " +
                                Write(d / "s.txt", script) + " --report json --data-dir " + (d / "data").string());
        EXPECT_EQ(r.code, 0) << r.err;
        return nlohmann::json::parse(r.out)["hero"]["y"].get<double>();
    };
    // With an empty script the hero only stands, and one second lets him settle. This is the
    // ground height the jump is measured from.
    double standing = heightAt("", 1.0);
    // Pressed at 1 s: off the ground in the same tenth of a second.
    EXPECT_GT(heightAt("1.0 key jump press\n", 1.1), standing + 0.3);
    // Let go at once: a hop, lower than the held jump at its top.
    double held = heightAt("1.0 key jump press\n", 1.45);
    // Sampled at the same 1.45 s as the held jump, so only the release after 0.02 s differs
    // between the two. The hop must be at least half a unit lower, which fails if the release of
    // the key is ignored.
    double hop = heightAt("1.0 key jump press\n1.02 key jump release\n", 1.45);
    EXPECT_LT(hop, held - 0.5);
}

}  // namespace
