// The combat part of a headless run: a scripted fight through the on-screen buttons and
// the hero's vitals in the report.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

// Plays a short scripted fight in the built game as a child process and judges it from outside by
// its exit code, its error text and the JSON it prints. The script, the game's data and both
// captured outputs share one temporary directory, named after the process id so that runs side by
// side do not mix.
TEST(CombatCli, AScriptedFightReportsTheHerosVitals) {
    fs::path d = fs::temp_directory_path() / ("veilbrand-combat-cli-" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // script before the game opens it.
    std::ofstream(d / "fight.txt") << "# walk up to the practice dummy and swing the whole combo\n"
                                      "0.0 horizontal 1\n"
                                      "0.3 horizontal 0\n"
                                      "0.5 attack press\n0.52 attack release\n"
                                      "0.9 attack press\n0.92 attack release\n"
                                      "1.3 attack press\n1.32 attack release\n"
                                      "1.5 dash press\n1.52 dash release\n"
                                      "1.6 bow press\n1.62 bow release\n";
    std::string cmd = std::string(VB_BINARY) + " --headless --map " + VB_SOURCE_DIR + "/data/scenes/practice.tmj" +
                      " --seconds 2 --input " + (d / "fight.txt").string() + " --report json --data-dir " +
                      (d / "data").string() + " >" + (d / "out").string() + " 2>" + (d / "err").string();
    // Blocks until the game has ended, so both output files are complete when they are read.
    int status = std::system(cmd.c_str());
    std::stringstream out, err;
    out << std::ifstream(d / "out").rdbuf();
    err << std::ifstream(d / "err").rdbuf();
    // WEXITSTATUS has a meaning only when WIFEXITED holds, hence this order.
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << err.str();
    EXPECT_EQ(err.str().find("no usable button"), std::string::npos) << "every scripted button exists: " << err.str();
    auto hero = nlohmann::json::parse(out.str())["hero"];
    ASSERT_TRUE(hero.is_object());
    EXPECT_EQ(hero["health"], 100.0);
    EXPECT_EQ(hero["maxHealth"], 100.0);
    EXPECT_EQ(hero["invulnerable"], false);
    EXPECT_EQ(hero["alive"], true);
}

}  // namespace
