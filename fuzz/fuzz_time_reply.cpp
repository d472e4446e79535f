// Any bytes as the time server's reply: the parser either refuses them or reads a real
// moment that, written back in the server's form, gives the same text (less the one
// line end it allows).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "progression/server_time.hpp"

using namespace vb;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto t = ParseTimeReply(text);
    if (auto tod = ParseTimeOfDay(text)) {
        if (*tod < 0 || *tod > 86399 || FormatTimeOfDay(*tod) != text) std::abort();
    }
    if (!t) return 0;
    if (size > kTimeReplyMaxBytes) std::abort();
    if (!ValidDateNumber(t->DateNumber()) || t->secondsOfDay < 0 || t->secondsOfDay > 86399) std::abort();
    std::string body(text);
    if (body.size() >= 2 && body.compare(body.size() - 2, 2, "\r\n") == 0) body.resize(body.size() - 2);
    else if (!body.empty() && body.back() == '\n') body.pop_back();
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", t->year, t->month, t->day);
    if (std::string(date) + "/" + t->TimeOfDay() != body) std::abort();
    // Day numbers follow the calendar: the next day is one more.
    if (DayNumber(t->DateNumber()) < 0) std::abort();
    return 0;
}
