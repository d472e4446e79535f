#pragma once
// The desktop HTTP client on libcurl's multi interface: transfers advance inside Poll,
// on the main loop, so there is no thread of our own and no lock. In the window Poll
// never waits: a slow server only keeps its request in flight. Headless runs ask for
// `waitForAnswers`, where Poll waits until every request in flight has its answer (each
// bounded by its own time-out), so a request sent in one frame is answered in the next
// and a scripted run stays the same from one run to the next.
#include <map>
#include <memory>
#include <vector>

#include "platform/http.hpp"

namespace vb {

class CurlHttpClient : public HttpClient {
public:
    explicit CurlHttpClient(bool waitForAnswers = false);
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;

    HttpRequestId Send(HttpRequest request, HttpCallback done) override;
    void Cancel(HttpRequestId id) override;
    void Poll() override;
    size_t InFlight() const override { return transfers_.size() + refusedCallbacks_.size(); }

    struct Transfer;

private:
    void* multi_;
    bool wait_;
    HttpRequestId lastId_ = 0;
    std::map<HttpRequestId, std::unique_ptr<Transfer>> transfers_;
    // Requests refused before reaching libcurl (bad URL, another scheme), answered at the
    // next Poll like any other failure.
    std::vector<std::pair<HttpRequestId, HttpReply>> refused_;
    std::map<HttpRequestId, HttpCallback> refusedCallbacks_;
    // Requests cancelled by a callback while Poll delivers answers.
    std::vector<HttpRequestId> cancelledNow_;
    struct Done {
        HttpRequestId id;
        HttpCallback callback;
        HttpReply reply;
    };
    void Collect(std::vector<Done>& done);
};

}  // namespace vb
