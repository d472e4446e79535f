/*
 * Runs the server and the game as separate programs, so a test judges them by exit codes, printed
 * text and files on disk. A test makes one folder with FreshDir, hands it to CloudServer for the
 * database and the output, and gives each Device a subfolder. SignUp stores the address and
 * account there, where later commands find them. Each Run waits for its command and replaces
 * lastOut and lastErr, so read them before the next one.
 */
#pragma once
// A real veilbrand-cloud on a free loopback port for the length of a test, and
// devices (data folders) that talk to it through the game's own binary.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/server_process.hpp"

namespace vb::test {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string.
inline std::string Slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Real exit codes are 0 to 255, so -1 can only mean that the shell did not exit normally.
inline int Sh(const std::string& cmd) {
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The process id keeps test programs running side by side apart. A second call with the same name
// in one process wipes the first folder.
inline fs::path FreshDir(const std::string& name) {
    fs::path p = fs::temp_directory_path() / ("veilbrand-cloud-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

class CloudServer : public ServerProcess {
public:
    explicit CloudServer(const fs::path& dir)
        : ServerProcess(VB_CLOUD_BINARY, {"--port", "0", "--db", (dir / "cloud.db").string()}, dir / "server.out") {}
};

// One player's data folder, reached through the game's own commands.
struct Device {
    fs::path dir;
    std::string lastOut, lastErr;
    Device(const fs::path& root, const std::string& name) : dir(root / name) { fs::create_directories(dir); }
    // The shell splits args, so callers quote within it. Input comes from /dev/null, so no command
    // can wait for typing.
    int Run(const std::string& args) {
        std::string cmd = std::string(VB_BINARY) + " " + args + " --data-dir " + dir.string() + " >" +
                          (dir / "last.out").string() + " 2>" + (dir / "last.err").string() + " </dev/null";
        int rc = Sh(cmd);
        lastOut = Slurp(dir / "last.out");
        lastErr = Slurp(dir / "last.err");
        return rc;
    }
    void Set(const std::string& key, const std::string& value) {
        // A failed assertion here leaves only Set; the calling test goes on.
        ASSERT_EQ(Run("save set " + key + " '" + value + "'"), 0) << lastErr;
    }
    std::string Get(const std::string& key) {
        Run("save get " + key);
        return lastOut.substr(0, lastOut.find('\n'));
    }
    // A missing or non-numeric value reads as 0.
    int Gold() { return std::atoi(Get("MyGold").c_str()); }
    void SignUp(const std::string& url, const std::string& account, const std::string& token) {
        Set("FirstTime", "1");
        Set("cloudUrl", url);
        Set("cloudAccount", account);
        Set("cloudToken", token);
    }
};

}  // namespace vb::test
