// The trap arena, a map of every chest, breakable, falling trap, platform and hazard,
// played by the real executable: its report counts them, and its recorded route
// crosses them all to the exit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string Slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

json PlayArena(const std::string& name, const std::string& args) {
    fs::path dir = fs::temp_directory_path() / ("veilbrand-arena-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string data = (dir / "data").string();
    std::string bin = VB_BINARY;
    EXPECT_EQ(std::system((bin + " save set FirstTime 1 --data-dir " + data + " >/dev/null").c_str()), 0);
    std::string map = std::string(VB_SOURCE_DIR) + "/data/scenes/traps.tmj";
    int status = std::system((bin + " --headless --map " + map + " " + args + " --report json --data-dir " + data + " >" +
                              (dir / "out").string() + " 2>" + (dir / "err").string())
                                 .c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Slurp(dir / "err");
    return json::parse(Slurp(dir / "out"));
}

TEST(TrapArena, TheReportCountsEachFamilyAsPlaced) {
    json rep = PlayArena("count", "--seconds 0.2");
    // Barrels, blades, water, fire, poison, the acid ball, the shuttling saw and the two
    // spawners are hazards; the swinging log is a falling trap.
    EXPECT_EQ(rep["objects"], (json{{"breakables", 4}, {"fallingTraps", 5}, {"platforms", 4}, {"hazards", 11}}));
    EXPECT_EQ(rep["tally"]["chests"], (json{{"found", 0}, {"placed", 1}})) << "the boss chest is not the map's";
}

TEST(TrapArena, TheRecordedRouteCrossesEveryTrapToTheExit) {
    json rep = PlayArena("route", "--seconds 36 --input " + std::string(VB_SOURCE_DIR) + "/data/scripts/traps.txt");
    ASSERT_TRUE(rep["completed"].is_object()) << rep.dump();
    EXPECT_EQ(rep["completed"]["chests"], "1 / 1");
    EXPECT_EQ(rep["tally"]["chests"]["found"], 1);
    ASSERT_TRUE(rep["hero"].is_object());
    EXPECT_TRUE(rep["hero"]["alive"].get<bool>());
    // The chest, the crate and the boss chest were broken on the way; the signpost stands.
    EXPECT_EQ(rep["objects"]["breakables"], 1);
}

}  // namespace
