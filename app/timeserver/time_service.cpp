/*
 * Turns a count of seconds into date and time text: whole days go through integer calendar
 * arithmetic, the remainder becomes the time of day.
 */
#include "app/timeserver/time_service.hpp"

#include <cstdio>

namespace vb::timeserver {

namespace {
// Days since 1970-01-01 to a proleptic Gregorian date (Howard Hinnant's civil_from_days),
// which needs no time zone database and no thread-unsafe gmtime.
void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
    // Counts from 0000-03-01 instead, so a leap day comes last in its year.
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // Years here start in March, so January and February (mp 10 and 11) belong to the next
    // calendar year.
    if (m <= 2) ++y;
}
}  // namespace

std::string TimeReply(int64_t t) {
    // Rounds down before 1970 too, keeping secs within 0 to 86399: t = -1 gives day -1 and
    // 23:59:59.
    int64_t days = t >= 0 ? t / 86400 : -((-t + 86399) / 86400);
    int64_t secs = t - days * 86400;
    int64_t y;
    unsigned m, d;
    CivilFromDays(days, y, m, d);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u/%02lld:%02lld:%02lld", static_cast<long long>(y), m, d,
                  static_cast<long long>(secs / 3600), static_cast<long long>(secs / 60 % 60), static_cast<long long>(secs % 60));
    return buf;
}

}  // namespace vb::timeserver
