#pragma once
// HTTP requests to outside services (the time server, the cloud saved game).
//
// A request is handed over at once and answered later: its callback runs on the main
// loop, from Runtime::Frame before the frame's game work (Poll), never on a network
// thread and never inside Send itself, so a handler may touch scene objects and the
// store. A client that keeps its word answers every request exactly once; handlers must
// still survive an answer that never comes, comes late, comes twice or carries garbage,
// which is what the test double (scripted_http.hpp) makes happen.
//
// The limits travel with the request: a connect time-out, a total time-out and a cap on
// the reply's size. Only http and https are spoken, and a redirect may not leave the
// scheme the request started with. An owner that goes away before its answer cancels
// the request (or checks a liveness token in its callback): a callback outliving its
// owner is the caller's fault, not the client's.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vb {

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    // Sent as "Name: value" lines, in this order.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    double connectTimeoutSeconds = 3;
    // From the start of the request to the last byte of the reply.
    double totalTimeoutSeconds = 8;
    // A reply body (or header block) larger than this ends the request as failed.
    size_t maxReplyBytes = 64 * 1024;
};

struct HttpReply {
    // A complete reply arrived, whatever its status. False for a time-out, a refused or
    // broken connection, a reply over the size cap, a bad or forbidden URL.
    bool ok = false;
    int status = 0;  // the HTTP status, 0 when no reply arrived
    std::string body;
    // Reply headers, names in lower case, in the order they came.
    std::vector<std::pair<std::string, std::string>> headers;
    // Why no reply arrived (for the log), empty when ok.
    std::string error;

    bool Success() const { return ok && status >= 200 && status < 300; }
    // The first header of that (lower-case) name, or empty.
    std::string Header(const std::string& lowerName) const {
        for (auto& [k, v] : headers)
            if (k == lowerName) return v;
        return {};
    }
    static HttpReply Failed(std::string why) {
        HttpReply r;
        r.error = std::move(why);
        return r;
    }
    static HttpReply Text(int status, std::string body) {
        HttpReply r;
        r.ok = true;
        r.status = status;
        r.body = std::move(body);
        return r;
    }
};

using HttpRequestId = uint64_t;
using HttpCallback = std::function<void(const HttpReply&)>;

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Starts a request; `done` runs from a later Poll. Never 0.
    virtual HttpRequestId Send(HttpRequest request, HttpCallback done) = 0;
    // A GET of `url` with the default limits.
    HttpRequestId Get(const std::string& url, HttpCallback done) {
        HttpRequest r;
        r.url = url;
        return Send(std::move(r), std::move(done));
    }
    // Drops a request still in flight: its callback will not run. Unknown ids are fine.
    virtual void Cancel(HttpRequestId id) = 0;
    // Runs the callbacks of the requests answered since the last call. The runtime calls
    // it once per frame; callbacks may send new requests.
    virtual void Poll() = 0;
    // Requests sent and neither answered nor cancelled yet.
    virtual size_t InFlight() const = 0;
};

}  // namespace vb
