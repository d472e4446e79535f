// The game in a real window, under an X server of the test's own (Xvfb): a recorded
// route plays there exactly as headless, the frames are measured, and the renderer is
// the one asked for, or the software one where OpenGL is a software one.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/sdl/sdl_platform.hpp"

namespace {

namespace fs = std::filesystem;

// An X server of the test process's own, for as long as it runs. It never resets: an
// X server by default starts over whenever its last client leaves and refuses
// connections meanwhile, which the game meets, as it asks whether there is a display
// before it opens its window. Its display number is drawn from the process id, well
// above the ones people and tools pick, so that servers of tests run at once stay apart.
// It is started by the first test that asks for it, so the many test processes that
// never open a window start no server.
class Xvfb {
public:
    // Empty when no server could be had.
    static const std::string& Display() {
        static Xvfb server;
        return server.display_;
    }
    ~Xvfb() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

private:
    std::string display_;
    Xvfb() {
        if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) return;
        for (int attempt = 0; attempt < 5 && display_.empty(); ++attempt) {
            int number = 2000 + static_cast<int>((::getpid() * 7 + attempt * 131) % 30000);
            int fds[2];
            if (pipe(fds) != 0) return;
            pid_ = fork();
            if (pid_ == 0) {
                close(fds[0]);
                std::string fd = std::to_string(fds[1]), name = ":" + std::to_string(number);
                int devnull = open("/dev/null", O_WRONLY);
                dup2(devnull, 1);
                dup2(devnull, 2);
                execlp("Xvfb", "Xvfb", name.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp", "-noreset",
                       nullptr);
                _exit(127);
            }
            close(fds[1]);
            // The server writes its number once it takes connections; one that cannot
            // have the display (it is taken) exits without a word. The number and its
            // line end come in two writes, and a server whose second write finds the
            // pipe closed stops on the spot, so the whole line is read before closing.
            std::string line;
            char c = 0;
            while (line.find('\n') == std::string::npos && read(fds[0], &c, 1) == 1) line += c;
            close(fds[0]);
            if (line.find('\n') != std::string::npos && Answers(number)) {
                display_ = ":" + std::to_string(number);
            } else {
                kill(pid_, SIGTERM);  // a server too slow to answer is not waited for as it runs
                waitpid(pid_, nullptr, 0);
                pid_ = -1;
            }
        }
    }
    pid_t pid_ = -1;
    // Whether the server takes connections on its socket (within a few seconds).
    static bool Answers(int number) {
        std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
        for (int i = 0; i < 100; ++i) {
            int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
            bool ok = fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
            if (fd >= 0) close(fd);
            if (ok) return true;
            usleep(50000);
        }
        return false;
    }
};

struct WindowRun {
    int code;
    std::vector<std::string> lines;
    std::string err;
};

fs::path Fresh(const std::string& name) {
    fs::path d = fs::temp_directory_path() / ("veilbrand-window-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

// A player past the first-run scene, so map 1-1 opens as itself.
std::string Player(const std::string& name) {
    fs::path d = Fresh(name);
    std::string cmd = std::string(VB_BINARY) + " save set FirstTime 1 --data-dir " + (d / "data").string() + " >/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return (d / "data").string();
}

WindowRun Veilbrand(const std::string& args, bool window) {
    fs::path d = Fresh("out");
    std::string env = window ? "DISPLAY=" + Xvfb::Display() + " " : "";
    std::string cmd = env + VB_BINARY + " " + args + " >" + (d / "out").string() + " 2>" + (d / "err").string();
    int status = std::system(cmd.c_str());
    WindowRun r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, {}, ""};
    std::ifstream out(d / "out");
    for (std::string line; std::getline(out, line);) r.lines.push_back(line);
    std::ifstream err(d / "err");
    std::stringstream ss;
    ss << err.rdbuf();
    r.err = ss.str();
    return r;
}

const std::string kRoute = std::string(" --scene 1 --seconds 3 --input ") + VB_SOURCE_DIR + "/data/scripts/1-1.txt";

TEST(Window, ARouteReportsTheSameAsHeadlessAndItsFramesAreMeasured) {
    if (Xvfb::Display().empty()) GTEST_SKIP() << "no Xvfb";
    WindowRun headless = Veilbrand("--headless --report json" + kRoute + " --data-dir " + Player("headless"), false);
    ASSERT_EQ(headless.code, 0) << headless.err;
    for (const char* renderer : {"", " --renderer software", " --renderer accelerated"}) {
        SCOPED_TRACE(renderer);
        WindowRun window = Veilbrand(std::string("--report json --frame-stats") + renderer + kRoute + " --data-dir " + Player("window"), true);
        ASSERT_EQ(window.code, 0) << window.err << "display " << Xvfb::Display();
        ASSERT_EQ(window.lines.size(), 2u) << window.err;
        EXPECT_EQ(window.lines[0], headless.lines.at(0));
        auto stats = nlohmann::json::parse(window.lines[1]);
        EXPECT_EQ(stats["frames"], 180);
        for (const char* key : {"fps", "cpuMsPerFrame", "slowestFrameMs", "corePercent", "residentMiB"})
            EXPECT_GT(stats[key].get<double>(), 0) << key;
        EXPECT_EQ(stats["targetFps"], 60);
        std::string drawn = stats["renderer"];
        // An X server of its own has no graphics card behind it: the OpenGL there is a
        // software one, which the game does not draw with unless told to.
        if (std::string(renderer).empty() || std::string(renderer) == " --renderer software") EXPECT_EQ(drawn, "software");
        else EXPECT_FALSE(drawn.empty());
    }
}

TEST(Window, ScreenshotsShowTheMapAndItsInterface) {
    if (Xvfb::Display().empty()) GTEST_SKIP() << "no Xvfb";
    fs::path png = Fresh("shot") / "map.png";
    WindowRun window = Veilbrand("--screenshot " + png.string() + kRoute + " --data-dir " + Player("shot"), true);
    ASSERT_EQ(window.code, 0) << window.err;
    ASSERT_TRUE(fs::exists(png));
    EXPECT_GT(fs::file_size(png), 10000u);
}

TEST(Window, OpenGlNamesOfSoftwareRasterisersAreKnown) {
    struct Case {
        const char* name;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true}, {"softpipe", true}, {"Software Rasterizer", true},
        {"Mesa DRI Intel(R) UHD Graphics 620 (KBL GT2)", false}, {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
        {"AMD Radeon RX 580 (radeonsi, polaris10, LLVM 15.0.6, DRM 3.49)", false},
    };
    for (auto& c : cases) EXPECT_EQ(vb::IsSoftwareOpenGl(c.name), c.software) << c.name;
}

}  // namespace
