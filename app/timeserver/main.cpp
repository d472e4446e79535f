// veilbrand-timeserver: the daily gift's time server for one machine. Serves
// GET /getdate.php on the loopback address with the date and time of day (UTC), moved by
// --offset-days and --offset-seconds, so a player or a test can run the whole gift cycle
// and move the clock. Exit codes: 0 stopped, 2 bad usage, 1 the port cannot be used.
#include <charconv>
#include <chrono>
#include <cstdio>
#include <string>

#include "app/serve/serve.hpp"
#include "app/timeserver/time_service.hpp"

namespace {

const char* kUsage =
    "usage: veilbrand-timeserver [--port P] [--offset-days N] [--offset-seconds S]\n"
    "  --port P            port on 127.0.0.1 (default 8088; 0 picks a free one)\n"
    "  --offset-days N     move the served date by N days (may be negative)\n"
    "  --offset-seconds S  move the served time by S seconds (may be negative)\n"
    "Prints the address it serves, then answers until stopped (Ctrl-C).\n";

bool ParseInt(const std::string& s, long long& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

int Usage(const std::string& why) {
    std::fprintf(stderr, "veilbrand-timeserver: %s\n%s", why.c_str(), kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    long long port = 8088, offsetDays = 0, offsetSeconds = 0;
    for (int i = 1; i < argc; ++i) {
        std::string k = argv[i];
        auto number = [&](long long& out, long long lo, long long hi) {
            return i + 1 < argc && ParseInt(argv[++i], out) && out >= lo && out <= hi;
        };
        if (k == "--help" || k == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (k == "--port") {
            if (!number(port, 0, 65535)) return Usage("--port takes a port number, 0 to 65535");
        } else if (k == "--offset-days") {
            if (!number(offsetDays, -3650000, 3650000)) return Usage("--offset-days takes a whole number of days");
        } else if (k == "--offset-seconds") {
            if (!number(offsetSeconds, -315360000000LL, 315360000000LL)) return Usage("--offset-seconds takes a whole number of seconds");
        } else {
            return Usage("unknown option " + k);
        }
    }
    const long long offset = offsetDays * 86400 + offsetSeconds;

    httplib::Server server;
    // One request a connection: nothing to gain from keeping them, and a server asked to
    // stop need not wait for idle ones to time out.
    server.set_keep_alive_max_count(1);
    server.Get("/getdate.php", [offset](const httplib::Request&, httplib::Response& res) {
        auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
        res.set_header("Cache-Control", "no-store");
        res.set_content(vb::timeserver::TimeReply(now + offset), "text/plain");
    });
    return vb::serve::ServeUntilStopped(server, "veilbrand-timeserver", "127.0.0.1", static_cast<int>(port), [](int bound) {
        std::printf("veilbrand-timeserver: serving http://127.0.0.1:%d/getdate.php\n", bound);
    });
}
