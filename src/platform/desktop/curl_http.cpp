#include "platform/desktop/curl_http.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>

namespace vb {

struct CurlHttpClient::Transfer {
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    HttpCallback done;
    HttpReply reply;
    size_t cap = 0;
    size_t headerBytes = 0;
    bool tooLarge = false;
    double totalTimeout = 0;
    char error[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (headerList) curl_slist_free_all(headerList);
    }
};

namespace {

CURLM* Multi(void* m) { return static_cast<CURLM*>(m); }

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<CurlHttpClient::Transfer*>(user);
    size_t n = size * count;
    if (t->reply.body.size() + n > t->cap) {
        t->tooLarge = true;
        return 0;  // libcurl ends the transfer with a write error
    }
    t->reply.body.append(data, n);
    return n;
}

std::string Trim(std::string s) {
    auto space = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && space(s.back())) s.pop_back();
    size_t i = 0;
    while (i < s.size() && space(s[i])) ++i;
    return s.substr(i);
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<CurlHttpClient::Transfer*>(user);
    size_t n = size * count;
    // A server that streams headers for ever is cut off like one that streams a body.
    t->headerBytes += n;
    if (t->headerBytes > t->cap + 16 * 1024) {
        t->tooLarge = true;
        return 0;
    }
    std::string line(data, n);
    if (line.rfind("HTTP/", 0) == 0) {
        // Each reply of a redirect chain starts over: only the last one's headers count.
        t->reply.headers.clear();
        return n;
    }
    auto colon = line.find(':');
    if (colon == std::string::npos) return n;
    std::string name = Trim(line.substr(0, colon));
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    t->reply.headers.emplace_back(name, Trim(line.substr(colon + 1)));
    return n;
}

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos || s.find('\0') != std::string::npos; }

bool IsToken(const std::string& s) {
    if (s.empty()) return false;
    for (unsigned char c : s)
        if (!std::isalnum(c) && c != '-' && c != '_') return false;
    return true;
}

// The lower-case scheme of an absolute http or https URL, or empty when the URL is not
// one (libcurl's own parser decides, so what is checked is what is fetched).
std::string SchemeOf(const std::string& url) {
    CURLU* u = curl_url();
    std::string scheme;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* s = nullptr;
        if (curl_url_get(u, CURLUPART_SCHEME, &s, 0) == CURLUE_OK && s) {
            scheme = s;
            curl_free(s);
        }
    }
    curl_url_cleanup(u);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return (scheme == "http" || scheme == "https") ? scheme : std::string{};
}

std::string Seconds(double s) {
    std::string t = std::to_string(s);
    while (!t.empty() && t.back() == '0') t.pop_back();
    if (!t.empty() && t.back() == '.') t.pop_back();
    return t;
}

}  // namespace

// libcurl and the TLS library under it are woken at the first request, not at start:
// setting them up costs a few megabytes of memory that a session which never goes
// online should not carry.
CurlHttpClient::CurlHttpClient(bool waitForAnswers) : multi_(nullptr), wait_(waitForAnswers) {}

CurlHttpClient::~CurlHttpClient() {
    for (auto& [id, t] : transfers_) curl_multi_remove_handle(Multi(multi_), t->easy);
    transfers_.clear();
    if (multi_) curl_multi_cleanup(Multi(multi_));
}

HttpRequestId CurlHttpClient::Send(HttpRequest request, HttpCallback done) {
    HttpRequestId id = ++lastId_;
    auto refuse = [&](const std::string& why) {
        refused_.emplace_back(id, HttpReply::Failed(why));
        refusedCallbacks_[id] = std::move(done);
        return id;
    };
    std::string scheme = SchemeOf(request.url);
    if (scheme.empty()) return refuse("not an http or https address: \"" + request.url + "\"");
    if (!IsToken(request.method)) return refuse("not a request method: \"" + request.method + "\"");
    for (auto& [name, value] : request.headers)
        if (!IsToken(name) || HasLineBreak(value)) return refuse("a request header that is not one line: \"" + name + "\"");

    if (!multi_) {
        static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        if (initialised) multi_ = curl_multi_init();
        if (!multi_) return refuse("the network library could not be set up");
    }
    auto t = std::make_unique<Transfer>();
    t->easy = curl_easy_init();
    if (!t->easy) return refuse("no transfer could be set up");
    t->done = std::move(done);
    t->cap = request.maxReplyBytes;
    t->totalTimeout = request.totalTimeoutSeconds;
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect may stay on its scheme only: an https request is never led to plain
    // http, nor anything to file:, ftp: and the like.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, scheme.c_str());
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectTimeoutSeconds * 1000));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(request.totalTimeoutSeconds * 1000));
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxReplyBytes));
    curl_easy_setopt(e, CURLOPT_USERAGENT, "veilbrand");
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
    curl_easy_setopt(e, CURLOPT_PRIVATE, reinterpret_cast<void*>(static_cast<uintptr_t>(id)));
    if (request.method == "GET") {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (request.method == "HEAD") {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    if (!request.body.empty() || request.method == "POST" || request.method == "PUT") {
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
        if (request.method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    for (auto& [name, value] : request.headers)
        t->headerList = curl_slist_append(t->headerList, (name + ": " + value).c_str());
    // libcurl would otherwise add "Expect: 100-continue" to larger bodies and wait for it.
    t->headerList = curl_slist_append(t->headerList, "Expect:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headerList);
    if (curl_multi_add_handle(Multi(multi_), e) != CURLM_OK) return refuse("the transfer could not be started");
    transfers_[id] = std::move(t);
    return id;
}

void CurlHttpClient::Cancel(HttpRequestId id) {
    cancelledNow_.push_back(id);
    refusedCallbacks_.erase(id);
    auto it = transfers_.find(id);
    if (it == transfers_.end()) return;
    curl_multi_remove_handle(Multi(multi_), it->second->easy);
    transfers_.erase(it);
}

void CurlHttpClient::Collect(std::vector<Done>& done) {
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(Multi(multi_), &left)) {
        if (m->msg != CURLMSG_DONE) continue;
        void* p = nullptr;
        curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &p);
        auto id = static_cast<HttpRequestId>(reinterpret_cast<uintptr_t>(p));
        auto it = transfers_.find(id);
        if (it == transfers_.end()) continue;
        Transfer& t = *it->second;
        CURLcode result = m->data.result;
        if (result == CURLE_OK) {
            long status = 0;
            curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
            t.reply.ok = true;
            t.reply.status = static_cast<int>(status);
        } else {
            HttpReply failed;
            if (t.tooLarge || result == CURLE_FILESIZE_EXCEEDED)
                failed.error = "the reply is larger than " + std::to_string(t.cap) + " bytes";
            else if (result == CURLE_OPERATION_TIMEDOUT)
                failed.error = "no complete reply within " + Seconds(t.totalTimeout) + " s";
            else
                failed.error = t.error[0] ? std::string(t.error) : std::string(curl_easy_strerror(result));
            t.reply = std::move(failed);
        }
        curl_multi_remove_handle(Multi(multi_), t.easy);
        done.push_back({id, std::move(t.done), std::move(t.reply)});
        transfers_.erase(it);
    }
}

void CurlHttpClient::Poll() {
    std::vector<Done> done;
    for (auto& [id, reply] : refused_) {
        auto it = refusedCallbacks_.find(id);
        if (it == refusedCallbacks_.end()) continue;
        done.push_back({id, std::move(it->second), std::move(reply)});
        refusedCallbacks_.erase(it);
    }
    refused_.clear();
    while (!transfers_.empty()) {
        int running = 0;
        curl_multi_perform(Multi(multi_), &running);
        Collect(done);
        if (!wait_ || transfers_.empty()) break;
        curl_multi_poll(Multi(multi_), nullptr, 0, 50, nullptr);
    }
    // Answers that arrive together are handed out in the order they were asked for, so a
    // waiting (headless) run sees the same order whichever transfer the network finished
    // first. Callbacks run after libcurl is left alone, so they may send or cancel freely;
    // one that cancels another answered in the same Poll keeps that one's callback from running.
    std::stable_sort(done.begin(), done.end(), [](const Done& a, const Done& b) { return a.id < b.id; });
    cancelledNow_.clear();
    for (auto& d : done) {
        if (std::find(cancelledNow_.begin(), cancelledNow_.end(), d.id) != cancelledNow_.end()) continue;
        if (d.callback) d.callback(d.reply);
    }
    cancelledNow_.clear();
}

}  // namespace vb
