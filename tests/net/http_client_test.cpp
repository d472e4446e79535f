// The HTTP client on libcurl against loopback servers that answer well and badly, the
// test double, and the runtime's delivery of answers on the main loop.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "platform/audio.hpp"
#include "platform/desktop/curl_http.hpp"
#include "platform/runtime.hpp"
#include "platform/scripted_http.hpp"
#include "tests/support/raw_http_server.hpp"

namespace vb {
namespace {

using test::RawHttpServer;

// Polls until the request is answered; a safety stop keeps a broken client from hanging
// the suite (a real answer or time-out comes long before it).
std::optional<HttpReply> Await(CurlHttpClient& http, HttpRequest request) {
    // An empty result means the stop was reached with no answer, so each caller asserts on it
    // before reading the reply. The callback only stores a copy here, since the reply handed to it
    // is a reference.
    std::optional<HttpReply> got;
    http.Send(std::move(request), [&](const HttpReply& r) { got = r; });
    // 3000 turns of 5 ms are at least 15 s, far above the longest total time-out passed in here,
    // which is 2 s. A client that keeps its own time-outs therefore leaves this loop with an
    // answer.
    for (int i = 0; i < 3000 && !got; ++i) {
        http.Poll();
        // The sleep keeps the loop from spinning on a Poll that does not wait, and is skipped once
        // the answer is in.
        if (!got) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return got;
}

// Builds a request with tight limits so that a failing case ends soon. The cap and the total
// time-out can be set per case, and the method is left at its default, which the first test sees
// on the wire as GET.
HttpRequest Get(const std::string& url, size_t cap = 64 * 1024, double total = 2) {
    HttpRequest r;
    r.url = url;
    r.maxReplyBytes = cap;
    r.totalTimeoutSeconds = total;
    r.connectTimeoutSeconds = 1;
    return r;
}

TEST(CurlHttp, AGoodReplyBringsStatusBodyAndHeaders) {
    RawHttpServer server;
    // The header is sent as X-Thing and looked up below as x-thing, so the lookup has to ignore
    // case.
    server.respond = [](const std::string&) { return RawHttpServer::HttpText("2024-05-01/10:00:00", 200, "X-Thing: Yes\r\n"); };
    CurlHttpClient http;
    auto r = Await(http, Get(server.Url()));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->Success()) << r->error;
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, "2024-05-01/10:00:00");
    EXPECT_EQ(r->Header("x-thing"), "Yes");
    EXPECT_EQ(http.InFlight(), 0u);
    // This one asserts because the next line indexes the list. Exactly one request also shows that
    // the client did not retry.
    ASSERT_EQ(server.Requests().size(), 1u);
    // rfind with position 0 can match only at the very start, so a result of 0 means the raw
    // request begins with this line.
    EXPECT_EQ(server.Requests()[0].rfind("GET /getdate.php HTTP/1.1\r\n", 0), 0u) << server.Requests()[0];
}

TEST(CurlHttp, AGeneralRequestCarriesItsMethodHeadersAndBody) {
    RawHttpServer server;
    server.respond = [](const std::string&) { return RawHttpServer::HttpText("stored", 201); };
    CurlHttpClient http;
    HttpRequest req = Get(server.Url("/save"));
    req.method = "PUT";
    req.headers = {{"Authorization", "Bearer abc"}, {"Content-Type", "text/plain"}};
    // The 5000 bytes also have to arrive whole, which the last check of this test looks for in the
    // raw request.
    req.body = std::string(5000, 'x');  // large enough that libcurl would ask for 100-continue
    auto r = Await(http, req);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 201);
    EXPECT_EQ(r->body, "stored");
    std::string raw = server.Requests().at(0);
    EXPECT_EQ(raw.rfind("PUT /save HTTP/1.1\r\n", 0), 0u);
    EXPECT_NE(raw.find("Authorization: Bearer abc\r\n"), std::string::npos);
    // With an Expect header libcurl holds the body back for a while to wait for a 100 reply, so a
    // server that never sends one would delay every large upload.
    EXPECT_EQ(raw.find("Expect:"), std::string::npos);
    EXPECT_NE(raw.find(std::string(5000, 'x')), std::string::npos);
}

TEST(CurlHttp, AnErrorStatusIsAReplyButNoSuccess) {
    RawHttpServer server;
    server.respond = [](const std::string&) { return RawHttpServer::HttpText("nope", 404); };
    CurlHttpClient http;
    auto r = Await(http, Get(server.Url()));
    ASSERT_TRUE(r);
    // ok says that a complete reply came, whatever its status, while Success also judges the
    // status. A 404 therefore gives true here and false on the next line.
    EXPECT_TRUE(r->ok);
    EXPECT_FALSE(r->Success());
    EXPECT_EQ(r->status, 404);
}

// Each bad server ends its request as failed, with a reason for the log.
TEST(CurlHttp, BadServersEndTheirRequestsAsFailed) {
    struct Case {
        const char* name;
        RawHttpServer::Mode mode;
        std::string reply;  // Reply mode only
        size_t cap;
        const char* reason;  // part of the error text
    };
    // The cap cases go wrong in different ways: the endless body passes 4096 bytes while it is
    // read, the stated length is refused although only the four bytes 2024 follow, and 5000 bytes
    // exceed the cap in a reply that is otherwise in order. The garbage reply is built with an
    // explicit length because a zero byte inside it would end a plain literal.
    const Case cases[] = {
        {"closed before a reply", RawHttpServer::Mode::Close, "", 1024, ""},
        {"silent past the time-out", RawHttpServer::Mode::Silent, "", 1024, "no complete reply within 0.6 s"},
        {"trickling past the time-out", RawHttpServer::Mode::Trickle, "", 1024, "no complete reply within 0.6 s"},
        {"an endless body", RawHttpServer::Mode::Endless, "", 4096, "larger than 4096 bytes"},
        {"a stated length over the cap", RawHttpServer::Mode::Reply,
         "HTTP/1.1 200 OK\r\nContent-Length: 99999999\r\n\r\n2024", 4096, "larger than 4096 bytes"},
        {"a body over the cap", RawHttpServer::Mode::Reply, RawHttpServer::HttpText(std::string(5000, '1')), 4096,
         "larger than 4096 bytes"},
        {"not HTTP at all", RawHttpServer::Mode::Reply, std::string("\x01\x02garbage\0\xff\r\n\r\n", 16), 1024, ""},
        {"a header block that never ends", RawHttpServer::Mode::Reply,
         "HTTP/1.1 200 OK\r\n" + std::string(200, 'X') + ": " + std::string(30000, 'y') + "\r\n\r\n", 1024, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawHttpServer server(c.mode);
        // Bytes spaced 200 ms apart keep coming well within the 0.6 s limit, so only a time-out
        // that counts the whole request, and not the silence between bytes, ends the trickling
        // case.
        server.trickleMs = 200;
        std::string reply = c.reply;
        server.respond = [reply](const std::string&) { return reply; };
        CurlHttpClient http;
        auto r = Await(http, Get(server.Url(), c.cap, 0.6));
        ASSERT_TRUE(r);
        EXPECT_FALSE(r->ok);
        // The status stays 0 even where the server did send a 200 line before the request failed,
        // so a caller cannot take half a reply for a good one.
        EXPECT_EQ(r->status, 0);
        EXPECT_FALSE(r->error.empty());
        // An empty reason is found at position 0 of every text, so those cases leave the wording
        // open and only the check above, that there is some text, applies to them.
        EXPECT_NE(r->error.find(c.reason), std::string::npos) << r->error;
        EXPECT_EQ(http.InFlight(), 0u);
    }
}

TEST(CurlHttp, NothingListeningIsAFailure) {
    // The port is taken from a real server that is destroyed at the end of the inner block. The
    // number is then a valid one on which nothing listens any more.
    int port;
    {
        RawHttpServer gone;
        port = gone.port();
    }
    CurlHttpClient http;
    auto r = Await(http, Get("http://127.0.0.1:" + std::to_string(port) + "/getdate.php"));
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->ok);
}

// Addresses other than http and https, and requests that would smuggle lines into the
// request, never reach the network; the refusal still comes through Poll.
TEST(CurlHttp, ForbiddenRequestsAreRefusedThroughPoll) {
    struct Case {
        const char* name;
        std::string url, method, header;
    };
    // The last two cases have a well-formed http address, so what gets them refused is the method
    // or the header and not the address.
    const Case cases[] = {
        {"a file address", "file:///etc/passwd", "GET", ""},
        {"ftp", "ftp://127.0.0.1/x", "GET", ""},
        {"no scheme", "127.0.0.1:8088/getdate.php", "GET", ""},
        {"not an address", "http://exa mple/ x", "GET", ""},
        {"empty", "", "GET", ""},
        {"a method with a space", "http://127.0.0.1:1/", "GET /x", ""},
        {"a header with a line break", "http://127.0.0.1:1/", "GET", "a\r\nInjected: 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CurlHttpClient http;
        HttpRequest req = Get(c.url);
        req.method = c.method;
        // Only the last case brings a header; for the others the list stays empty, so that each
        // case has just one thing wrong with it.
        if (!c.header.empty()) req.headers = {{"X-Test", c.header}};
        bool answered = false;
        HttpReply got;
        http.Send(req, [&](const HttpReply& r) {
            answered = true;
            got = r;
        });
        // The callback must not run inside Send, because the caller would then be answered before
        // it holds the request's id. Until Poll delivers the refusal, the request counts as in
        // flight like any other.
        EXPECT_FALSE(answered) << "answered inside Send";
        EXPECT_EQ(http.InFlight(), 1u);
        // One Poll is enough even for a client that does not wait, since no network is involved in
        // the refusal.
        http.Poll();
        ASSERT_TRUE(answered);
        EXPECT_FALSE(got.ok);
        EXPECT_FALSE(got.error.empty());
    }
}

TEST(CurlHttp, RedirectsStayOnTheirScheme) {
    RawHttpServer target;
    target.respond = [](const std::string&) { return RawHttpServer::HttpText("2024-05-01/10:00:00"); };
    // The target server lives outside the loop so that its address is still served when the third
    // redirect leads there. The first two locations must fail as a whole: the client reports
    // neither the 302 itself nor its empty body as a reply.
    for (std::string location : {std::string("file:///etc/passwd"), std::string("ftp://127.0.0.1/x"), target.Url()}) {
        SCOPED_TRACE(location);
        RawHttpServer server;
        server.respond = [location](const std::string&) { return RawHttpServer::HttpText("", 302, "Location: " + location + "\r\n"); };
        CurlHttpClient http;
        auto r = Await(http, Get(server.Url()));
        ASSERT_TRUE(r);
        if (location.rfind("http://", 0) == 0) {
            EXPECT_TRUE(r->Success()) << r->error;
            EXPECT_EQ(r->body, "2024-05-01/10:00:00");
        } else {
            EXPECT_FALSE(r->ok);
        }
    }
}

TEST(CurlHttp, ACancelledRequestIsNeverAnswered) {
    RawHttpServer server;
    CurlHttpClient http;
    bool answered = false;
    auto id = http.Get(server.Url(), [&](const HttpReply&) { answered = true; });
    http.Cancel(id);
    // Cancel takes the request out at once, without a Poll in between.
    EXPECT_EQ(http.InFlight(), 0u);
    // Forty turns of 5 ms give the server at least 200 ms to reply, so an answer that slipped past
    // the cancel would show up here.
    for (int i = 0; i < 40; ++i) {
        http.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(answered);
}

// The window's client never waits: a server that says nothing leaves its request in
// flight frame after frame, and the frames go on.
TEST(CurlHttp, PollNeverWaitsForASilentServer) {
    RawHttpServer server(RawHttpServer::Mode::Silent);
    CurlHttpClient http;
    bool answered = false;
    // The 30 s time-out is far longer than the loop of polls should take, so the request cannot
    // end by itself and count as answered.
    HttpRequest req = Get(server.Url(), 1024, 30);
    http.Send(req, [&](const HttpReply&) { answered = true; });
    for (int frame = 0; frame < 20; ++frame) http.Poll();
    EXPECT_FALSE(answered);
    EXPECT_EQ(http.InFlight(), 1u);
}

// Headless runs wait in Poll, so a request sent in one frame is answered in the next.
TEST(CurlHttp, AWaitingClientAnswersAtTheNextPoll) {
    RawHttpServer server;
    server.respond = [](const std::string&) { return RawHttpServer::HttpText("2024-05-01/10:00:00"); };
    // The argument true makes Poll wait for the requests in flight, which is why one call without
    // any sleep has to bring the answer.
    CurlHttpClient http(true);
    std::optional<HttpReply> got;
    http.Send(Get(server.Url()), [&](const HttpReply& r) { got = r; });
    http.Poll();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->body, "2024-05-01/10:00:00");
}

TEST(CurlHttp, ACallbackMaySendAndCancel) {
    RawHttpServer server;
    // The second request ends only at its time-out, so the first is surely answered
    // first, in the same Poll.
    RawHttpServer silent(RawHttpServer::Mode::Silent);
    CurlHttpClient http(true);
    std::vector<std::string> seen;
    HttpRequestId second = 0;
    // The callback uses second, which gets its value only after this call. That works because
    // answers come from Poll alone, and by then both requests have been sent.
    http.Get(server.Url(), [&](const HttpReply&) {
        seen.push_back("first");
        // Both calls change the client's set of requests while Poll is still delivering from it.
        // The first Poll answers "first", which drops the silent request before its 0.3 s are over
        // and sends another; the second Poll answers that one.
        http.Cancel(second);
        http.Get(server.Url(), [&](const HttpReply&) { seen.push_back("third"); });
    });
    second = http.Send(Get(silent.Url(), 1024, 0.3), [&](const HttpReply&) { seen.push_back("second"); });
    http.Poll();
    http.Poll();
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "third"}));
}

TEST(ScriptedHttpDouble, AnswersOnlyAtPollAndAsOftenAsTold) {
    ScriptedHttp http;
    int calls = 0;
    std::string last;
    auto id = http.Get("http://x/getdate.php", [&](const HttpReply& r) {
        ++calls;
        last = r.body;
    });
    EXPECT_EQ(http.sent.at(0).request.url, "http://x/getdate.php");
    // Answer only queues the reply, here to be delivered twice. The count stays 0 until Poll,
    // which then makes both calls at once.
    http.Answer(id, HttpReply::Text(200, "garbage"), 2);
    EXPECT_EQ(calls, 0);
    http.Poll();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(last, "garbage");
    EXPECT_EQ(http.InFlight(), 0u);
    // A cancelled request stays silent even when answered.
    auto gone = http.Get("http://x/", [&](const HttpReply&) { ++calls; });
    http.Cancel(gone);
    http.Answer(gone, HttpReply::Failed("late"));
    http.Poll();
    EXPECT_EQ(calls, 2);
}

TEST(RuntimeHttp, AnswersArriveInTheFrameOnTheMainLoop) {
    MemoryStore store;
    SilentAudio audio(DataDir() + "/sounds");
    Runtime rt(store, audio);
    ScriptedHttp http;
    // The runtime polls whatever client its services point to, so the double is put in place
    // before the first frame.
    rt.services().http = &http;
    std::thread::id where;
    // No frame has a negative count, so -1 stands for not answered yet.
    long frame = -1;
    http.Get("http://x/", [&](const HttpReply&) {
        where = std::this_thread::get_id();
        frame = rt.time().frameCount;
    });
    rt.Frame(0.02f);
    EXPECT_EQ(frame, -1);  // not answered yet
    // The reply is queued between two frames. The first frame has raised the count to 1, and the
    // second delivers the reply before it raises the count to 2, so the callback reads 1.
    http.AnswerLast(HttpReply::Text(200, "ok"));
    rt.Frame(0.02f);
    EXPECT_EQ(where, std::this_thread::get_id());
    // Delivered before the frame's game work, which counts the frame.
    EXPECT_EQ(frame, 1);
}

}  // namespace
}  // namespace vb
