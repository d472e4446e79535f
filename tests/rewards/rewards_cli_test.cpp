// The reward screens through the game's own binary: a scripted visit of the menu claims
// an achievement, opens a treasure and spins a wheel; the report and `veilbrand save`
// show what came of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace vb {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

int Veilbrand(const fs::path& dir, const std::string& args, std::string& out) {
    std::string cmd = std::string(VB_BINARY) + " " + args + " --data-dir " + (dir / "data").string() + " >" +
                      (dir / "out").string() + " 2>" + (dir / "err").string();
    int status = std::system(cmd.c_str());
    out = Slurp(dir / "out");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(RewardsCli, AScriptedVisitClaimsOpensAndSpinsAndTheSaveShowsIt) {
    fs::path dir = fs::temp_directory_path() / ("veilbrand-rewards-cli-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    std::string out;
    // The time server's address is a closed port, not the default one, which a player's
    // own time server may be answering on.
    for (const char* set : {"FirstTime 1", "lvlAt 12", "killSlimes 11", "MyGold 10", "timeUrl http://127.0.0.1:1/getdate.php"})
        ASSERT_EQ(Veilbrand(dir, std::string("save set ") + set, out), 0) << set;
    // Once the main menu has faded in: act 1's maps, the achievements from the quick
    // menu, then the treasure and the tavern of the list.
    std::ofstream(dir / "visit.txt") << "2.6 click StartGame\n"
                                        "2.9 click Act1\n"
                                        "3.2 click QuickMenuButton\n"
                                        "3.6 click QuickAchievPanelOpen\n"
                                        "3.9 click AchievSlimesClaim\n"
                                        "4.2 click AchievBack\n"
                                        "4.5 click Chest1\n"
                                        "4.8 click Treasure1Claim\n"
                                        "5.1 click Treasure1CollectItem\n"
                                        "5.4 click Tavern1\n"
                                        "5.7 click Tavern1Spin\n"
                                        "17.3 click Tavern1Collect\n";
    ASSERT_EQ(Veilbrand(dir, "--headless --scene 0 --seconds 18 --input " + (dir / "visit.txt").string() + " --report json", out), 0)
        << Slurp(dir / "err");
    auto report = nlohmann::json::parse(out);
    EXPECT_EQ(report["achievements"]["claimed"], 1);
    EXPECT_EQ(report["achievements"]["earned"], 2) << "the slimes, and the sword from the chest";
    EXPECT_EQ(report["gift"], "offline") << "no time server was started";
    ASSERT_EQ(Veilbrand(dir, "save show", out), 0);
    for (const char* line : {"ClaimedAchievSlime10 = 1", "GiftBroneSword = 1", "closedChestTreasure_1 = 1", "collectAllWeapon = 1",
                             "redIconWeapon = 1", "isGiftSpinTavern_1 = 1", "tavernPrize_1 = 0", "collectSpins = 1"})
        EXPECT_NE(out.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << out;
    // The wallet took the achievement's 100 and the wheel's prize.
    ASSERT_EQ(Veilbrand(dir, "save get MyGold", out), 0);
    EXPECT_GT(std::stoi(out), 110);
    // The time server's address is a setting like any other.
    ASSERT_EQ(Veilbrand(dir, "save set timeUrl https://time.example/getdate.php", out), 0);
    ASSERT_EQ(Veilbrand(dir, "save get timeUrl", out), 0);
    EXPECT_EQ(out, "https://time.example/getdate.php\n");
    EXPECT_NE(Veilbrand(dir, "save set tavernPrize_1 lots", out), 0) << "a prize is a whole number";
}

}  // namespace
}  // namespace vb
