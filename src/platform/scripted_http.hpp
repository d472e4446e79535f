#pragma once
// The HTTP test double: it keeps every request and answers only when told, so a test
// decides whether an answer fails, comes late (after more frames), comes twice, never
// comes, or carries garbage. Answers are delivered by Poll, on the main loop, exactly as
// the real client delivers them. An optional responder answers every new request at the
// next Poll (a well-behaved or a hostile server in one function).
#include <deque>
#include <map>

#include "platform/http.hpp"

namespace vb {

class ScriptedHttp : public HttpClient {
public:
    struct Sent {
        HttpRequestId id;
        HttpRequest request;
    };

    // Answers each request as it arrives (delivered at the next Poll), when set.
    std::function<HttpReply(const HttpRequest&)> responder;

    HttpRequestId Send(HttpRequest request, HttpCallback done) override {
        HttpRequestId id = ++lastId_;
        sent.push_back({id, request});
        callbacks_[id] = std::move(done);
        if (responder) queued_.push_back({id, responder(request)});
        return id;
    }
    void Cancel(HttpRequestId id) override { callbacks_.erase(id); }
    void Poll() override {
        // Answers queued while delivering wait for the next Poll, as real ones would.
        std::deque<std::pair<HttpRequestId, HttpReply>> now;
        now.swap(queued_);
        for (auto& [id, reply] : now) {
            auto it = callbacks_.find(id);
            if (it == callbacks_.end()) continue;
            // A request answered twice keeps its callback until the last answer.
            HttpCallback cb = it->second;
            if (--pendingAnswers_[id] <= 0) {
                callbacks_.erase(id);
                pendingAnswers_.erase(id);
            }
            ++delivered;
            cb(reply);
        }
    }
    size_t InFlight() const override { return callbacks_.size(); }

    // Queues `reply` for request `id` (delivered at the next Poll). `times` 2 answers twice.
    void Answer(HttpRequestId id, HttpReply reply, int times = 1) {
        for (int i = 0; i < times; ++i) queued_.push_back({id, reply});
        pendingAnswers_[id] += times;
    }
    // Answers the latest request.
    void AnswerLast(HttpReply reply, int times = 1) {
        if (!sent.empty()) Answer(sent.back().id, std::move(reply), times);
    }
    void AnswerAll(const HttpReply& reply) {
        for (auto& [id, cb] : callbacks_) Answer(id, reply);
    }
    bool Pending(HttpRequestId id) const { return callbacks_.count(id) != 0; }

    std::vector<Sent> sent;
    int delivered = 0;

private:
    HttpRequestId lastId_ = 0;
    std::map<HttpRequestId, HttpCallback> callbacks_;
    std::map<HttpRequestId, int> pendingAnswers_;
    std::deque<std::pair<HttpRequestId, HttpReply>> queued_;
};

}  // namespace vb
