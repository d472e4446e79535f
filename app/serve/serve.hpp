#pragma once
// What the project's small HTTP servers (the time server, the cloud) share: a port
// argument, a listening socket that is this server's alone, and a clean stop on Ctrl-C
// or SIGTERM.
#include <httplib.h>
#include <signal.h>

#include <charconv>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

namespace vb::serve {

// A port number 0 .. 65535 (0: the system picks a free one).
inline bool ParsePort(const std::string& text, int& port) {
    long long v = -1;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || p != text.data() + text.size() || v < 0 || v > 65535) return false;
    port = static_cast<int>(v);
    return true;
}

// Binds `host:port` (0 picks a free port), calls `announce` with the port bound, and
// answers until a stop signal. Returns 0 when stopped, 1 when the port cannot be had.
// Call before any thread is started: the signals are blocked for every thread after.
inline int ServeUntilStopped(httplib::Server& server, const std::string& name, const std::string& host, int port,
                             const std::function<void(int bound)>& announce) {
    // Ctrl-C and SIGTERM are taken by one thread that stops the server cleanly; the
    // server's own threads inherit the blocked mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // The library's default also shares the port with anyone (SO_REUSEPORT); a second
    // server on a port in use must fail instead of answering half the requests.
    server.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&yes), sizeof yes);
    });
    int bound = port == 0 ? server.bind_to_any_port(host) : (server.bind_to_port(host, port) ? port : -1);
    if (bound < 0) {
        std::fprintf(stderr, "%s: cannot listen on %s:%d (in use?)\n", name.c_str(), host.c_str(), port);
        return 1;
    }
    announce(bound);
    std::fflush(stdout);

    std::thread stopper([&] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        server.stop();
    });
    server.listen_after_bind();
    // Stopped some other way than by a signal: wake the stopper so it can end.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    return 0;
}

}  // namespace vb::serve
