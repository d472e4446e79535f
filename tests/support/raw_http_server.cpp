/*
 * Listens on a loopback port and answers real socket clients with well-formed or deliberately
 * awkward replies. One acceptor thread hands each accepted connection to a thread of its own,
 * which reads a request, records it, acts by the mode and closes the socket. The mutex guards the
 * list of requests and the growth of the list of threads. The waiting loops watch a shared stop
 * flag, which the destructor raises before it joins the threads.
 */
#include "tests/support/raw_http_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace vb::test {

RawHttpServer::RawHttpServer(Mode mode) : mode_(mode) {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the system for a free port; getsockname below reads back the one it chose, which
    // Url() then needs.
    a.sin_port = 0;
    ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listen_, 16);
    socklen_t len = sizeof a;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // Started last, because the thread uses the listening socket as soon as it runs.
    acceptor_ = std::thread([this] {
        while (!stop_) {
            pollfd p{listen_, POLLIN, 0};
            // Polling for 50 ms at a time instead of blocking in accept lets the loop notice the
            // stop flag when no client comes.
            if (::poll(&p, 1, 50) <= 0) continue;
            int fd = ::accept(listen_, nullptr, nullptr);
            if (fd < 0) continue;
            std::lock_guard<std::mutex> lock(mutex_);
            connections_.emplace_back([this, fd] { Serve(fd); });
        }
    });
}

RawHttpServer::~RawHttpServer() {
    stop_ = true;
    // The acceptor is joined first: after that nothing adds to connections_, so the loop below can
    // walk it without the lock.
    acceptor_.join();
    for (auto& t : connections_) t.join();
    ::close(listen_);
}

std::string RawHttpServer::Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

std::vector<std::string> RawHttpServer::Requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

std::string RawHttpServer::HttpText(const std::string& body, int status, const std::string& extraHeaders) {
    // The body "ok" gives Content-Length: 2. The extra headers go in as they are just before the
    // blank line, so each must end with its own \r\n.
    return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

namespace {

// Reads one request: the header block and as much body as its Content-Length says.
std::string ReadRequest(int fd, const std::atomic<bool>& stop) {
    std::string in;
    char buf[4096];
    // Stays npos until the blank line ending the headers has arrived. With that line found at 60
    // and a Content-Length of 5, the request is complete at 60 + 4 + 5 = 69 bytes.
    size_t need = std::string::npos;
    // A request still incomplete after five seconds is returned as far as it came, as it is when
    // the client closes early.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!stop && std::chrono::steady_clock::now() < deadline) {
        if (need != std::string::npos && in.size() >= need) break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        in.append(buf, static_cast<size_t>(n));
        auto end = in.find("\r\n\r\n");
        if (end != std::string::npos && need == std::string::npos) {
            size_t length = 0;
            std::string head = in.substr(0, end);
            // Header names may come in any case, so the search runs on a lower-case copy. The 15
            // below is the length of "content-length:", and stoul skips the space after it.
            for (auto& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            auto at = head.find("content-length:");
            if (at != std::string::npos) length = std::stoul(head.substr(at + 15));
            need = end + 4 + length;
        }
    }
    return in;
}

bool SendAll(int fd, const std::string& s) {
    size_t sent = 0;
    while (sent < s.size()) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client's
        // hang-up into an error return instead of a SIGPIPE that would end the test process.
        ssize_t n = ::send(fd, s.data() + sent, s.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

void Pause(int ms, const std::atomic<bool>& stop) {
    // Sleeps in slices of 10 ms so that a long pause ends soon after the server is told to stop.
    for (int waited = 0; waited < ms && !stop; waited += 10) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace

void RawHttpServer::Serve(int fd) {
    std::string request = ReadRequest(fd, stop_);
    {
        // Recorded before any answer goes out, so a test that has its reply already finds the
        // request in Requests().
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(request);
    }
    switch (mode_) {
        case Mode::Reply:
            // The callback is read without the lock, so a test sets it before its client connects;
            // without one a fixed date is sent.
            SendAll(fd, respond ? respond(request) : HttpText("2024-05-01/10:00:00"));
            break;
        case Mode::Close:
            break;
        case Mode::Silent:
            while (!stop_) Pause(50, stop_);
            break;
        case Mode::Trickle: {
            std::string body = "2024-05-01/10:00:00";
            if (!SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n")) break;
            for (char c : body) {
                // One byte per send, with a pause after each: 19 characters at the default 300 ms
                // take about 5.7 seconds.
                if (stop_ || !SendAll(fd, std::string(1, c))) break;
                Pause(trickleMs, stop_);
            }
            break;
        }
        case Mode::Endless: {
            // With no Content-Length, only the closing of the connection marks the end of the body
            // for the client.
            if (!SendAll(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n")) break;
            std::string chunk(64 * 1024, '7');
            // Stops when the client hangs up (it should, at its size cap) or after 64 MB.
            for (int i = 0; i < 1024 && !stop_; ++i)
                if (!SendAll(fd, chunk)) break;
            break;
        }
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

}  // namespace vb::test
