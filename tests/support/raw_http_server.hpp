#pragma once
// A loopback server for tests that speaks whatever bytes a test wants: a proper HTTP
// reply, garbage, nothing at all, a reply that trickles in, one that never ends, or a
// connection closed before any reply. It listens on a free port chosen by the system.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vb::test {

class RawHttpServer {
public:
    enum class Mode {
        Reply,     // answers with `respond(request)`, all at once
        Close,     // reads the request and closes without a byte
        Silent,    // reads the request and never answers
        Trickle,   // a correct reply header, then the body one byte every `trickleMs`
        Endless,   // a reply header without a length, then a body that never ends
    };

    explicit RawHttpServer(Mode mode = Mode::Reply);
    ~RawHttpServer();
    RawHttpServer(const RawHttpServer&) = delete;

    int port() const { return port_; }
    std::string Url(const std::string& path = "/getdate.php") const;

    // The raw bytes sent back in Reply mode, from the raw request text (header and body).
    std::function<std::string(const std::string& request)> respond;
    int trickleMs = 300;

    // The requests received so far, raw.
    std::vector<std::string> Requests();

    // A complete HTTP/1.1 reply with a Content-Length.
    static std::string HttpText(const std::string& body, int status = 200, const std::string& extraHeaders = "");

private:
    Mode mode_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread acceptor_;
    std::vector<std::thread> connections_;
    std::mutex mutex_;
    std::vector<std::string> requests_;
    void Serve(int fd);
};

}  // namespace vb::test
