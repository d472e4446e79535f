// veilbrand-cloud: the cloud saved game for the desktop game. Keeps one saved game per
// account in a SQLite file and serves it over HTTP on the loopback address unless told
// otherwise. Exit codes: 0 stopped, 1 the port or the file cannot be used, 2 bad usage.
#include <chrono>
#include <cstdio>
#include <string>

#include "app/cloud/cloud_api.hpp"
#include "app/serve/serve.hpp"

namespace {

const char* kUsage =
    "usage: veilbrand-cloud [--port P] [--db FILE] [--host ADDRESS]\n"
    "  --port P        port to listen on (default 8090; 0 picks a free one)\n"
    "  --db FILE       the SQLite file of the saved games (default veilbrand-cloud.db)\n"
    "  --host ADDRESS  address to listen on (default 127.0.0.1, this machine only)\n"
    "Prints the address it serves, then answers until stopped (Ctrl-C).\n";

// Returns the exit code, so main can report and leave in one statement.
int Usage(const std::string& why) {
    std::fprintf(stderr, "veilbrand-cloud: %s\n%s", why.c_str(), kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int port = 8090;
    std::string db = "veilbrand-cloud.db", host = "127.0.0.1";
    for (int i = 1; i < argc; ++i) {
        std::string k = argv[i];
        // Tested before each argv[++i]. In the --port case the short-circuit also keeps `i` from
        // advancing past the last argument.
        bool more = i + 1 < argc;
        if (k == "--help" || k == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (k == "--port") {
            if (!more || !vb::serve::ParsePort(argv[++i], port)) return Usage("--port takes a port number, 0 to 65535");
        } else if (k == "--db") {
            if (!more) return Usage("--db takes a file");
            db = argv[++i];
        } else if (k == "--host") {
            if (!more) return Usage("--host takes an address");
            host = argv[++i];
        } else {
            return Usage("unknown option " + k);
        }
    }
    // Declared before `api`, which keeps a pointer to it; `server`, whose handlers refer to `api`,
    // comes last and so is destroyed first.
    vb::cloud::Db store(db);
    if (!store.ok()) {
        std::fprintf(stderr, "veilbrand-cloud: cannot use %s: %s\n", db.c_str(), store.error().c_str());
        return 1;
    }
    vb::cloud::Api api(store);

    httplib::Server server;
    // Lets the HTTP library refuse an oversized body while reading it; Handle applies the same
    // limit again for callers that bypass this server.
    server.set_payload_max_length(vb::cloud::kMaxRequestBytes);
    server.set_read_timeout(5, 0);
    server.set_write_timeout(5, 0);
    auto handle = [&api](const httplib::Request& req, httplib::Response& res) {
        // A missing Authorization header gives an empty string, which BearerToken refuses, so it
        // ends as a 401 for account requests.
        vb::cloud::Request r{req.method, req.path, req.get_header_value("Authorization"), req.body};
        // Whole seconds since the epoch, stored as the save's `modified` time.
        auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
        vb::cloud::Response out = api.Handle(r, now);
        res.status = out.status;
        res.set_header("Cache-Control", "no-store");
        res.set_content(out.body, "application/json");
        // One line a request; the token is never part of it.
        std::printf("%s %s %d\n", req.method.c_str(), req.path.substr(0, 80).c_str(), out.status);
        // Without the flush, lines would wait in the buffer when stdout is a file or pipe.
        std::fflush(stdout);
    };
    // Matches every path, so ParseRoute alone decides which resources exist and unknown ones still
    // get a JSON error.
    const char* pattern = R"(/.*)";
    server.Get(pattern, handle);
    server.Post(pattern, handle);
    server.Put(pattern, handle);
    server.Delete(pattern, handle);
    return vb::serve::ServeUntilStopped(server, "veilbrand-cloud", host, port, [&host](int bound) {
        // Prints the port passed to the callback, because `port` itself may be 0.
        std::printf("veilbrand-cloud: serving http://%s:%d\n", host.c_str(), bound);
    });
}
