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

extern char** environ;

namespace vb::test {

namespace fs = std::filesystem;

inline std::string Slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline int Sh(const std::string& cmd) {
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline fs::path FreshDir(const std::string& name) {
    fs::path p = fs::temp_directory_path() / ("veilbrand-cloud-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

class CloudServer {
public:
    explicit CloudServer(const fs::path& dir) : out_(dir / "server.out") {
        std::string db = (dir / "cloud.db").string(), out = out_.string();
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&fa, 2, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        std::string bin = VB_CLOUD_BINARY;
        char* argv[] = {bin.data(), const_cast<char*>("--port"), const_cast<char*>("0"), const_cast<char*>("--db"),
                        db.data(), nullptr};
        if (posix_spawn(&pid_, bin.c_str(), &fa, nullptr, argv, environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
        // The first line names the port it took.
        for (int i = 0; i < 500 && pid_ > 0 && port_ == 0; ++i) {
            std::string text = Slurp(out_);
            auto at = text.find("serving http://127.0.0.1:");
            if (at != std::string::npos && text.find('\n', at) != std::string::npos)
                port_ = std::atoi(text.c_str() + at + 25);
            else std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~CloudServer() { Stop(); }
    void Stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    bool up() const { return port_ > 0; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string log() const { return Slurp(out_); }

private:
    fs::path out_;
    pid_t pid_ = -1;
    int port_ = 0;
};

// One player's data folder, reached through the game's own commands.
struct Device {
    fs::path dir;
    std::string lastOut, lastErr;
    Device(const fs::path& root, const std::string& name) : dir(root / name) { fs::create_directories(dir); }
    int Run(const std::string& args) {
        std::string cmd = std::string(VB_BINARY) + " " + args + " --data-dir " + dir.string() + " >" +
                          (dir / "last.out").string() + " 2>" + (dir / "last.err").string() + " </dev/null";
        int rc = Sh(cmd);
        lastOut = Slurp(dir / "last.out");
        lastErr = Slurp(dir / "last.err");
        return rc;
    }
    void Set(const std::string& key, const std::string& value) {
        ASSERT_EQ(Run("save set " + key + " '" + value + "'"), 0) << lastErr;
    }
    std::string Get(const std::string& key) {
        Run("save get " + key);
        return lastOut.substr(0, lastOut.find('\n'));
    }
    int Gold() { return std::atoi(Get("MyGold").c_str()); }
    void SignUp(const std::string& url, const std::string& account, const std::string& token) {
        Set("FirstTime", "1");
        Set("cloudUrl", url);
        Set("cloudAccount", account);
        Set("cloudToken", token);
    }
};

}  // namespace vb::test
