/*
 * Reads the time server's reply strictly and does the date and time arithmetic around it.
 * ParseTimeReply checks the shape, then the date, then hands the last eight characters to
 * ParseTimeOfDay; a failure at any step gives no value rather than a partial one. The rest is
 * plain conversion that reads no clock and keeps no state.
 */
#include "progression/server_time.hpp"

#include <cmath>
#include <cstdio>

namespace vb {

namespace {

bool Digits(std::string_view s, size_t at, size_t n, int& out) {
    if (at + n > s.size()) return false;
    out = 0;
    for (size_t i = at; i < at + n; ++i) {
        char c = s[i];
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    return true;
}

bool Leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysIn(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && Leap(y) ? 29 : days[m - 1];
}

// The month test must stand before DaysIn, which uses m - 1 as an array index.
bool ValidDate(int y, int m, int d) { return y >= 2000 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= DaysIn(y, m); }

}  // namespace

std::optional<int> ParseTimeOfDay(std::string_view t) {
    int h, m, s;
    if (t.size() != 8 || t[2] != ':' || t[5] != ':') return std::nullopt;
    if (!Digits(t, 0, 2, h) || !Digits(t, 3, 2, m) || !Digits(t, 6, 2, s)) return std::nullopt;
    if (h > 23 || m > 59 || s > 59) return std::nullopt;
    return h * 3600 + m * 60 + s;
}

std::optional<ServerTime> ParseTimeReply(std::string_view r) {
    if (r.size() > kTimeReplyMaxBytes) return std::nullopt;
    // One line end, as a server script's echo may leave, and nothing more.
    if (r.size() >= 2 && r.substr(r.size() - 2) == "\r\n") r.remove_suffix(2);
    else if (!r.empty() && r.back() == '\n') r.remove_suffix(1);
    if (r.size() != 19 || r[4] != '-' || r[7] != '-' || r[10] != '/') return std::nullopt;
    ServerTime t;
    if (!Digits(r, 0, 4, t.year) || !Digits(r, 5, 2, t.month) || !Digits(r, 8, 2, t.day)) return std::nullopt;
    if (!ValidDate(t.year, t.month, t.day)) return std::nullopt;
    auto tod = ParseTimeOfDay(r.substr(11));
    if (!tod) return std::nullopt;
    t.secondsOfDay = *tod;
    return t;
}

bool ValidDateNumber(int32_t d) { return ValidDate(d / 10000, d / 100 % 100, d % 100); }

std::string FormatTimeOfDay(int s) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", s / 3600 % 100, s / 60 % 60, s % 60);
    return buf;
}

std::string ServerTime::TimeOfDay() const { return FormatTimeOfDay(secondsOfDay); }

int64_t DayNumber(int y, int m, int d) {
    // Days before the month, counted from March so the leap day falls at the end.
    int64_t yy = m <= 2 ? y - 1 : y;
    int64_t mm = m <= 2 ? m + 9 : m - 3;
    // For 2000-01-01 yy is 1999 and mm is 10, so the terms are 729635 + 499 - 19 + 4 + 306 + 1 - 1
    // = 730425, the offset taken off below.
    int64_t days = 365 * yy + yy / 4 - yy / 100 + yy / 400 + (153 * mm + 2) / 5 + d - 1;
    return days - 730425;  // 2000-01-01 is day 0
}

int64_t DayNumber(int32_t date) { return DayNumber(date / 10000, date / 100 % 100, date % 100); }

std::string CountdownText(double timeValue) {
    // As a time span's components: whole seconds of the span, days dropped.
    double s = timeValue + 1;
    // Written as a negated test so that NaN also becomes 0; the upper cap keeps the conversion to
    // an integer in range.
    if (!(s > 0)) s = 0;
    if (s > 1e9) s = 1e9;
    long long total = static_cast<long long>(std::floor(s));
    // A timeValue of 90000 gives 90001 seconds, of which 3601 remain after the whole day:
    // 01:00:01.
    long long inDay = total % 86400;
    return FormatTimeOfDay(static_cast<int>(inDay));
}

}  // namespace vb
