/*
 * Tests the save command twice: first by calling its function with text streams, then by running
 * the built program through a shell. Each call names a data folder, and what one call stores is
 * checked by a later call that reads it. The tests hold the command to its exit codes: 0 for
 * success, 2 for bad usage, 3 for a damaged store or rejected snapshot, and 1 for a store path
 * that cannot be a store. After a refusal they also compare the contents with those from before.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "app/save_command.hpp"
#include "store_fixture.hpp"

namespace vb {
namespace {

// What one call leaves behind: the exit code and the text of both streams, kept apart so that a
// test can demand an error message and an empty output.
struct Result {
    int code;
    std::string out, err;
};

// The test framework builds a new fixture for each test, so each starts with a data folder of its
// own. Calls within one test share that folder, which is all the fixture carries from one to the
// next.
class SaveCommand : public ::testing::Test {
protected:
    Result Run(std::vector<std::string> args) {
        std::ostringstream out, err;
        // The folder is passed as the default, used when the arguments have no --data-dir.
        int code = RunSaveCommand(args, dir.path(), out, err);
        return {code, out.str(), err.str()};
    }
    std::string Show() { return Run({"show"}).out; }
    test::DataDir dir;
};

TEST_F(SaveCommand, SetGetAndShowUseTheRegistryTypes) {
    EXPECT_EQ(Run({"set", "MyGold", "250"}).code, 0);
    // A whole number is accepted for a float key and printed back as 2.0, so the output shows the
    // type.
    EXPECT_EQ(Run({"set", "healthArmor", "2"}).code, 0);
    EXPECT_EQ(Run({"set", "_timer", "Standby \"now\""}).code, 0);
    EXPECT_EQ(Run({"set", "itemBuyWeapon[3]", "3"}).code, 0);
    EXPECT_EQ(Run({"get", "MyGold"}).out, "250\n");
    EXPECT_EQ(Run({"get", "healthArmor"}).out, "2.0\n");
    // The get command prints the text as it is, while show, below, puts it in quotes and escapes
    // the ones inside.
    EXPECT_EQ(Run({"get", "_timer"}).out, "Standby \"now\"\n");
    EXPECT_EQ(Run({"get", "killBats"}).out, "0\n") << "an unset key reads its absent value";
    // The lines come in byte order of the names, not in the order they were set: M, then the
    // underscore, then the small letters. Reading killBats above did not store it, so it is not
    // listed.
    EXPECT_EQ(Show(),
              "MyGold = 250\n"
              "_timer = \"Standby \\\"now\\\"\"\n"
              "healthArmor = 2.0\n"
              "itemBuyWeapon[3] = 3\n");
}

TEST_F(SaveCommand, RefusesBadUsageAndChangesNothing) {
    // A stored value gives the refused commands something to spoil.
    ASSERT_EQ(Run({"set", "MyGold", "10"}).code, 0);
    const std::string before = Show();
    // Wrong commands, unknown keys, and values that do not fit the key's type. A number must be
    // read to its end, so 10.5 is no int, and 2147483648 is one more than an int holds.
    const std::vector<std::string> cases[] = {
        {},
        {"frobnicate"},
        {"set", "MyGlod", "10"},
        {"set", "itemBuyWeapon[7]", "7"},
        {"set", "MyGold", "ten"},
        {"set", "MyGold", "10.5"},
        {"set", "MyGold", "2147483648"},
        {"set", "MyGold", ""},
        {"set", "healthArmor", "nan"},
        {"set", "healthArmor", "inf"},
        {"set", "MyGold", "-5"},  // the wallet never holds less than 0, as import and export say too
        {"set", "MyGold"},
        {"get", "NoSuchKey"},
        {"get"},
        {"show", "extra"},
        {"import"},
        {"import", "/nonexistent/snapshot.txt"},
        {"show", "--data-dir"},
    };
    for (const auto& args : cases) {
        Result r = Run(args);
        std::string line;
        for (auto& a : args) line += a + " ";
        EXPECT_EQ(r.code, 2) << line << r.err;
        EXPECT_FALSE(r.err.empty()) << line;
    }
    EXPECT_EQ(Show(), before);
}

TEST_F(SaveCommand, ExportAndImportCarryGoldAndOwnership) {
    ASSERT_EQ(Run({"set", "MyGold", "640"}).code, 0);
    ASSERT_EQ(Run({"set", "itemBuyArmor[7]", "7"}).code, 0);
    Result exported = Run({"export"});
    ASSERT_EQ(exported.code, 0);
    // The gold is the first field of the snapshot.
    EXPECT_EQ(exported.out.substr(0, 6), "640|1|");
    EXPECT_EQ(exported.out.back(), '\n');
    EXPECT_EQ(Run({"get", "saveGold"}).out, "0\n") << "printing is not a cloud upload";

    // The import goes into another folder, so the values shown at the end can only have come
    // through the file.
    test::DataDir other;
    std::string file = other.path() + "/snapshot.txt";
    test::WriteFile(file, exported.out);
    std::ostringstream out, err;
    const std::string otherStore = other.path() + "/store";
    // The default folder is empty here, so the option alone decides. It is given after the command
    // as two arguments and, further down, before the command as one with an equals sign.
    EXPECT_EQ(RunSaveCommand({"import", file, "--data-dir", otherStore}, "", out, err), 0) << err.str();
    std::ostringstream shown;
    RunSaveCommand({"--data-dir=" + otherStore, "show"}, "", shown, err);
    // The import also writes the starter weapon and armor, which hold their own index 0, though
    // neither was set in the first store.
    EXPECT_EQ(shown.str(), "MyGold = 640\nitemBuyArmor[0] = 0\nitemBuyArmor[7] = 7\nitemBuyWeapon[0] = 0\n");
}

TEST_F(SaveCommand, ARejectedImportExitsThreeAndChangesNothing) {
    ASSERT_EQ(Run({"set", "MyGold", "90"}).code, 0);
    const std::string before = Show();
    const std::string file = dir.path() + "/bad.txt";
    // Three fields and then 38 more make 41. Only the third is wrong, as a flag may not be 7, so
    // this text is refused for its value and not for its length.
    std::string flagOfSeven = "90|1|7|";
    for (int k = 3; k < 41; ++k) flagOfSeven += "0|";
    const std::string texts[] = {"90|1|\n", std::string(700, '1'), "-5|" + std::string(40 * 2, '|'), flagOfSeven};
    for (const std::string& text : texts) {
        test::WriteFile(file, text);
        Result r = Run({"import", file});
        // A file that can be read but holds a bad snapshot gives 3. One that cannot be opened
        // gives 2, as in the test of bad usage.
        EXPECT_EQ(r.code, 3) << text;
        EXPECT_NE(r.err.find("rejected, nothing changed"), std::string::npos) << r.err;
    }
    EXPECT_EQ(Show(), before);
}

TEST_F(SaveCommand, AFolderThatCannotHoldAStoreIsNamed) {
    // A data folder that is a file, and a store file that is a folder: each command
    // names the cause instead of showing an empty store or "disk I/O error".
    const std::string file = dir.path() + "/plain.txt";
    test::WriteFile(file, "not a folder");
    const std::string storeIsFolder = dir.path() + "/odd";
    // Makes a folder at the very path where the store file would be.
    std::filesystem::create_directories(StorePath(storeIsFolder));
    // The second case goes one level below the plain file, and the message must still name the
    // file that is in the way, not the longer path asked for.
    struct Case {
        std::string folder;
        int code;
        std::string says;
    } cases[] = {
        {file, 2, file + " is a file, not a folder"},
        {file + "/below", 2, file + " is a file, not a folder"},
        {storeIsFolder, 1, StorePath(storeIsFolder) + " is a folder, not a store file"},
    };
    for (const auto& c : cases)
        for (std::vector<std::string> cmd : {std::vector<std::string>{"show"}, {"get", "MyGold"}, {"set", "MyGold", "3"},
                                              {"export"}, {"check"}}) {
            cmd.push_back("--data-dir");
            cmd.push_back(c.folder);
            std::ostringstream out, err;
            int code = RunSaveCommand(cmd, "", out, err);
            EXPECT_EQ(code, c.code) << cmd[0] << " " << c.folder;
            EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
            // The output stays empty, so a script that reads it cannot take a failure for a value
            // or an empty store.
            EXPECT_EQ(out.str(), "") << cmd[0];
        }
    EXPECT_EQ(test::ReadFile(file), "not a folder");
}

TEST_F(SaveCommand, CheckReportsWithoutTouchingTheFile) {
    // Run before anything is set, while there is no store file yet.
    Result fresh = Run({"check"});
    EXPECT_EQ(fresh.code, 0) << "no store yet is a sound state";
    ASSERT_EQ(Run({"set", "lvlAt", "4"}).code, 0);
    Result sound = Run({"check"});
    EXPECT_EQ(sound.code, 0) << sound.err;
    EXPECT_NE(sound.out.find("sound, 1 values"), std::string::npos) << sound.out;

    test::WriteFile(dir.file(), "this is not a store at all, just some text long enough to be read");
    // The bytes are kept to show that check only reads: the file must be the same afterwards, and
    // no copy may have been set aside under a new name.
    const std::string bytes = test::ReadFile(dir.file());
    Result damaged = Run({"check"});
    EXPECT_EQ(damaged.code, 3);
    EXPECT_NE(damaged.err.find("damaged"), std::string::npos) << damaged.err;
    EXPECT_EQ(test::ReadFile(dir.file()), bytes);
    EXPECT_TRUE(dir.FilesStartingWith(std::string(kStoreFileName) + ".corrupt-").empty());
}

}  // namespace
}  // namespace vb

namespace vb {
namespace {

// The same commands through the built executable, as a player runs them.
std::pair<int, std::string> RunBinary(const std::string& args) {
    // The error text is thrown away, so the steps compare only the exit code and the output. A
    // shell runs the line, which is why the callers put paths in quotes.
    std::string cmd = std::string(VB_BINARY) + " save " + args + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[256];
    while (p && fgets(buf, sizeof buf, p)) out += buf;
    int status = p ? pclose(p) : -1;
    // A run that did not exit by itself gives -1, which no step expects.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(SaveCommandBinary, ExitCodesAndOutputs) {
    test::DataDir dir;
    const std::string d = "--data-dir '" + dir.path() + "' ";
    const std::string bad = dir.path() + "/bad.txt";
    // Far too few fields for a snapshot.
    test::WriteFile(bad, "1|2|3|");
    const std::pair<std::string, std::pair<int, std::string>> steps[] = {
        {d + "set MyGold 5", {0, ""}},
        {"get MyGold " + d, {0, "5\n"}},
        {d + "set Bogus 1", {2, ""}},
        {d + "import '" + bad + "'", {3, ""}},
        {d + "show", {0, "MyGold = 5\n"}},
        {d + "export", {0, "5|1|1|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|1|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|\n"}},
        {d + "check", {0, StorePath(dir.path()) + ": sound, 1 values\n"}},
    };
    // The steps share one folder and depend on their order: the gold set first is what the later
    // ones read, and show, coming after the rejected import, proves that it left the 5 alone.
    for (const auto& [args, expected] : steps) EXPECT_EQ(RunBinary(args), expected) << args;
}

}  // namespace
}  // namespace vb
