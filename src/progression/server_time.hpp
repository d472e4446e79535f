#pragma once
// The time server's reply and the daily gift's stored claim time, read strictly.
//
// A reply is exactly "YYYY-MM-DD/HH:MM:SS" (one line end after it is allowed): a year of
// four digits from 2000, a month and a day of two digits that make a real date, and a
// time of day on a 24-hour clock with two digits each. Anything else (empty, longer,
// spaces, signs, a 30th of February, 24:00:00) is no reply at all: the gift counts it as
// offline rather than guessing what the server meant.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vb {

struct ServerTime {
    int year = 0, month = 0, day = 0;
    int secondsOfDay = 0;  // 0 .. 86399

    // The date's parts joined as one number (2024-05-01 gives 20240501): it grows with
    // the date, which is how the stored claim date ("_date") is compared.
    int32_t DateNumber() const { return year * 10000 + month * 100 + day; }
    // "HH:MM:SS", the form "_timer" stores.
    std::string TimeOfDay() const;
    bool operator==(const ServerTime&) const = default;
};

inline constexpr size_t kTimeReplyMaxBytes = 64;

std::optional<ServerTime> ParseTimeReply(std::string_view reply);
// "HH:MM:SS" as seconds since midnight, or none.
std::optional<int> ParseTimeOfDay(std::string_view text);
// A stored claim date ("_date") that names a real date from 2000 on.
bool ValidDateNumber(int32_t date);
std::string FormatTimeOfDay(int secondsOfDay);
// Days from 2000-01-01 to a date, for moments that cross midnight.
int64_t DayNumber(int year, int month, int day);
int64_t DayNumber(int32_t dateNumber);

// The gift's countdown label: the hours, minutes and seconds of `timeValue` + 1 seconds
// as "00:00:00", whole days dropped.
std::string CountdownText(double timeValue);

}  // namespace vb
