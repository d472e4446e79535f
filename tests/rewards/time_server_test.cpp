// The whole gift cycle against the local time server (veilbrand-timeserver, started on
// a free port, its clock moved by its options), in process and through the game's own
// binary; and servers that answer badly, which never grant a gift nor hold a screen.
#include <gtest/gtest.h>

#include "progression/menu.hpp"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/desktop/curl_http.hpp"
#include "progression/daily_gift.hpp"
#include "progression/keys.hpp"
#include "tests/support/menu_fixture.hpp"
#include "tests/support/raw_http_server.hpp"
#include "tests/support/server_process.hpp"

namespace vb {
namespace {

namespace fs = std::filesystem;
using test::RawHttpServer;
using test::ServerProcess;

fs::path Fresh(const std::string& name) {
    fs::path p = fs::temp_directory_path() / ("veilbrand-time-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

struct TimeServer : ServerProcess {
    explicit TimeServer(const fs::path& dir, long long offsetSeconds = 0, long long offsetDays = 0)
        : ServerProcess(VB_TIMESERVER_BINARY,
                        {"--port", "0", "--offset-seconds", std::to_string(offsetSeconds), "--offset-days", std::to_string(offsetDays)},
                        dir / ("server" + std::to_string(offsetSeconds) + "_" + std::to_string(offsetDays) + ".out")) {}
    std::string endpoint() const { return url() + "/getdate.php"; }
};

std::optional<HttpReply> Fetch(const std::string& url) {
    CurlHttpClient http(true);
    std::optional<HttpReply> got;
    http.Get(url, [&](const HttpReply& r) { got = r; });
    http.Poll();
    return got;
}

TEST(TimeServerProgram, ServesTheDateAndTimeAndMovesItsClock) {
    fs::path dir = Fresh("serve");
    TimeServer now(dir), tomorrow(dir, 0, 1);
    ASSERT_TRUE(now.up()) << now.log();
    ASSERT_TRUE(tomorrow.up()) << tomorrow.log();
    auto a = Fetch(now.endpoint()), b = Fetch(tomorrow.endpoint());
    ASSERT_TRUE(a && a->Success()) << (a ? a->error : "");
    ASSERT_TRUE(b && b->Success());
    auto ta = ParseTimeReply(a->body), tb = ParseTimeReply(b->body);
    ASSERT_TRUE(ta) << a->body;
    ASSERT_TRUE(tb) << b->body;
    int64_t at = DayNumber(ta->DateNumber()) * 86400 + ta->secondsOfDay, bt = DayNumber(tb->DateNumber()) * 86400 + tb->secondsOfDay;
    EXPECT_NEAR(static_cast<double>(bt - at), 86400.0, 5.0);
    auto other = Fetch(now.url() + "/other");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 404);
}

TEST(TimeServerProgram, RefusesBadOptionsAndABusyPort) {
    fs::path dir = Fresh("options");
    for (const char* args : {"--port", "--port 70000", "--port x", "--offset-days 1.5", "--bogus"}) {
        int status = std::system((std::string(VB_TIMESERVER_BINARY) + " " + args + " >/dev/null 2>&1").c_str());
        EXPECT_EQ(WEXITSTATUS(status), 2) << args;
    }
    TimeServer first(dir);
    ASSERT_TRUE(first.up());
    int status = std::system((std::string(VB_TIMESERVER_BINARY) + " --port " + std::to_string(first.port()) + " >/dev/null 2>&1").c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

// In process, with the game's own HTTP client: claim, count down, and come back when
// the server's clock says the wait is over.
TEST(GiftCycle, AgainstTheLocalServerWithTheClockMoved) {
    fs::path dir = Fresh("cycle");
    // The server's clock stands at eight in the morning of today, so no wait below
    // reaches its midnight, where a new day brings the gift back whatever was claimed.
    const long long morning = 8 * 3600 - static_cast<long long>(std::time(nullptr) % 86400);
    MemoryStore store;
    CurlHttpClient http(true);
    auto menu = [&](const TimeServer& server) {
        store.SetString("timeUrl", server.endpoint());
        auto g = std::make_unique<test::MenuGame>(nullptr, &store, 1, &http);
        g->Steps(1);
        StartManager::MyInstance()->GiftInfo();  // the main menu's gift button
        g->Steps(3);
        return g;
    };
    {
        TimeServer server(dir, morning);
        ASSERT_TRUE(server.up());
        auto g = menu(server);
        ASSERT_EQ(DailyReward::MyInstance()->ReportState(), "claim");
        ASSERT_TRUE(g->Click("GiftClaim"));
        g->ads.Reward();
        g->Steps(4);
        EXPECT_EQ(store.GetInt("MyGold"), 200);
        EXPECT_EQ(DailyReward::MyInstance()->ReportState(), "countdown");
        auto left = ParseTimeOfDay(g->W("GiftTimeLabel").text);
        ASSERT_TRUE(left) << g->W("GiftTimeLabel").text;
        EXPECT_GE(*left, 4 * 3600 - 2);
        EXPECT_TRUE(ParseTimeOfDay(keys::Get(store, keys::giftTimer))) << keys::Get(store, keys::giftTimer);
    }
    {
        // Two hours on: still waiting, two hours left.
        TimeServer server(dir, morning + 2 * 3600);
        auto g = menu(server);
        EXPECT_EQ(DailyReward::MyInstance()->ReportState(), "countdown");
        // Two hours less the seconds this test has taken so far.
        auto left = ParseTimeOfDay(g->W("GiftTimeLabel").text);
        ASSERT_TRUE(left) << g->W("GiftTimeLabel").text;
        EXPECT_LE(*left, 2 * 3600);
        EXPECT_GE(*left, 2 * 3600 - 120);
        EXPECT_FALSE(g->Click("GiftClaim"));
    }
    {
        // The clock put back a day: the server cannot be trusted, no gift.
        TimeServer server(dir, morning, -1);
        auto g = menu(server);
        EXPECT_EQ(DailyReward::MyInstance()->ReportState(), "offline");
        EXPECT_FALSE(g->Click("GiftClaim"));
    }
    {
        // Four hours and a little on: the gift is there again.
        TimeServer server(dir, morning + 4 * 3600 + 10);
        auto g = menu(server);
        EXPECT_EQ(DailyReward::MyInstance()->ReportState(), "claim");
    }
    EXPECT_EQ(store.GetInt("MyGold"), 200);
}

// In the window the client never waits: a server that says nothing leaves the screen at
// "Checking" while the frames go on, then OFFLINE at its time-out.
TEST(GiftCycle, ASilentServerNeverHoldsTheScreen) {
    RawHttpServer silent(RawHttpServer::Mode::Silent);
    CurlHttpClient http(false);
    MemoryStore store;
    store.SetString("timeUrl", silent.Url());
    test::MenuGame g(nullptr, &store, 1, &http);
    TimeManager::MyInstance()->totalTimeout = 0.5f;
    g.Steps(1);
    StartManager::MyInstance()->GiftInfo();
    for (int i = 0; i < 20; ++i) g.Steps(1);
    EXPECT_EQ(DailyReward::MyInstance()->ReportState(), "checking");
    EXPECT_EQ(g.W("GiftTimeLabel").text, "Checking");
    for (int i = 0; i < 400 && DailyReward::MyInstance()->ReportState() == "checking"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        g.Steps(1);
    }
    EXPECT_EQ(DailyReward::MyInstance()->ReportState(), "offline");
    EXPECT_FALSE(g.Click("GiftClaim"));
}

// --- through the game's binary ------------------------------------------------------

struct RunResult {
    int code;
    nlohmann::json report;
    std::string err;
};

RunResult Headless(const fs::path& data, const std::string& script, double seconds) {
    fs::path in = data / "script.txt", out = data / "out.json", err = data / "err.txt";
    std::ofstream(in) << script;
    std::string cmd = std::string(VB_BINARY) + " --headless --scene 0 --seconds " + std::to_string(seconds) + " --input " +
                      in.string() + " --report json --data-dir " + data.string() + " >" + out.string() + " 2>" + err.string();
    int status = std::system(cmd.c_str());
    RunResult r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, nullptr, ""};
    std::ifstream e(err);
    std::stringstream es;
    es << e.rdbuf();
    r.err = es.str();
    std::ifstream o(out);
    std::stringstream os;
    os << o.rdbuf();
    try {
        r.report = nlohmann::json::parse(os.str());
    } catch (...) {
    }
    return r;
}

std::string SaveGet(const fs::path& data, const std::string& key) {
    fs::path out = data / "get.txt";
    std::system((std::string(VB_BINARY) + " save get " + key + " --data-dir " + data.string() + " >" + out.string() + " 2>/dev/null").c_str());
    std::ifstream in(out);
    std::string line;
    std::getline(in, line);
    return line;
}

void SaveSet(const fs::path& data, const std::string& key, const std::string& value) {
    ASSERT_EQ(std::system((std::string(VB_BINARY) + " save set " + key + " '" + value + "' --data-dir " + data.string() + " >/dev/null").c_str()), 0);
}

// The player opens the gift from the main menu (once it has faded in), watches the
// video to its end, closes it.
const char* kClaimScript =
    "2.6 click Gift\n"
    "3.3 click GiftClaim\n"
    "9.3 click AdClose\n";

TEST(GiftCli, ClaimsTheGiftAndSeesTheCountdownHeadless) {
    fs::path dir = Fresh("cli"), data = dir / "data";
    fs::create_directories(data);
    SaveSet(data, "FirstTime", "1");
    {
        TimeServer server(dir);
        ASSERT_TRUE(server.up());
        SaveSet(data, "timeUrl", server.endpoint());
        RunResult r = Headless(data, kClaimScript, 11.5);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.report["gift"], "countdown") << r.report.dump();
        EXPECT_EQ(SaveGet(data, "MyGold"), "200");
        EXPECT_TRUE(ParseTimeOfDay(SaveGet(data, "_timer"))) << SaveGet(data, "_timer");
    }
    {
        TimeServer later(dir, 4 * 3600 + 30);
        SaveSet(data, "timeUrl", later.endpoint());
        RunResult r = Headless(data, "2.6 click Gift\n", 3.5);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.report["gift"], "claim");
    }
}

struct Hostile {
    const char* name;
    RawHttpServer::Mode mode;
    std::string reply;
};

class GiftCliHostile : public ::testing::TestWithParam<Hostile> {};

// Whatever the server does, the run ends on time, the gift reads offline and nothing
// is granted or written.
TEST_P(GiftCliHostile, NeverGrantsAGift) {
    const Hostile& h = GetParam();
    fs::path dir = Fresh(std::string("hostile-") + std::to_string(static_cast<int>(h.mode)) + "-" + std::to_string(h.reply.size())),
             data = dir / "data";
    fs::create_directories(data);
    RawHttpServer server(h.mode);
    // A reply that would take longer than the game waits (its whole time-out, 6 s).
    server.trickleMs = 600;
    std::string reply = h.reply;
    server.respond = [reply](const std::string&) { return reply; };
    SaveSet(data, "FirstTime", "1");
    SaveSet(data, "_timer", "Standby");
    SaveSet(data, "_date", "20240501");
    SaveSet(data, "timeUrl", server.Url());
    // The claim button stays shut (a script clicking it would stop at that line).
    RunResult r = Headless(data, "2.6 click Gift\n", 11.5);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.report["gift"], "offline") << h.name;
    EXPECT_EQ(SaveGet(data, "_timer"), "Standby");
    EXPECT_EQ(SaveGet(data, "_date"), "20240501");
    EXPECT_EQ(SaveGet(data, "MyGold"), "0");
}

INSTANTIATE_TEST_SUITE_P(
    Servers, GiftCliHostile,
    ::testing::Values(Hostile{"closes the connection", RawHttpServer::Mode::Close, ""},
                      Hostile{"never answers", RawHttpServer::Mode::Silent, ""},
                      Hostile{"trickles", RawHttpServer::Mode::Trickle, ""},
                      Hostile{"answers without end", RawHttpServer::Mode::Endless, ""},
                      Hostile{"answers garbage", RawHttpServer::Mode::Reply, "\x16\x03\x01 not http at all\r\n\r\n"},
                      Hostile{"answers a malformed time", RawHttpServer::Mode::Reply,
                              RawHttpServer::HttpText("2024-05-01 10:00:00")},
                      Hostile{"answers a huge time", RawHttpServer::Mode::Reply,
                              RawHttpServer::HttpText("2024-05-01/10:00:00" + std::string(1 << 20, ' '))},
                      Hostile{"answers a date in the past", RawHttpServer::Mode::Reply,
                              RawHttpServer::HttpText("2024-04-30/10:00:00")}));

}  // namespace
}  // namespace vb
