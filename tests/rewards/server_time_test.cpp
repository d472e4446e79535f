// The time server's reply read strictly, the countdown's text, and the local time
// server's own replies, which the game must read.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/timeserver/time_service.hpp"
#include "progression/server_time.hpp"

namespace vb {
namespace {

TEST(TimeReply, GoodRepliesAreReadToTheSecond) {
    struct Case {
        std::string reply;
        int32_t date;
        int seconds;
    } cases[] = {
        {"2024-05-01/10:00:00", 20240501, 36000},
        {"2024-05-01/10:00:00\n", 20240501, 36000},    // one line end, as a script's echo leaves
        {"2024-05-01/10:00:00\r\n", 20240501, 36000},
        {"2024-02-29/23:59:59", 20240229, 86399},      // a leap day
        {"2000-01-01/00:00:00", 20000101, 0},
        {"9999-12-31/12:34:56", 99991231, 45296},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.reply);
        auto t = ParseTimeReply(c.reply);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->DateNumber(), c.date);
        EXPECT_EQ(t->secondsOfDay, c.seconds);
    }
}

TEST(TimeReply, AnythingElseIsNoReply) {
    const std::string bad[] = {
        "",
        "2024-05-01",                    // no time
        "2024-05-01 10:00:00",           // another separator
        "2024-5-1/10:00:00",             // digits missing
        "2024-05-01/10:00",
        "2024-05-01/10:00:00:00",
        "2024-13-01/10:00:00",           // no 13th month
        "2024-00-10/10:00:00",
        "2023-02-29/10:00:00",           // not a leap year
        "2024-04-31/10:00:00",
        "2024-05-00/10:00:00",
        "2024-05-01/24:00:00",           // a 24-hour clock ends at 23:59:59
        "2024-05-01/10:60:00",
        "2024-05-01/10:00:60",
        "1999-12-31/10:00:00",           // before any claim could have been made
        "+024-05-01/10:00:00",
        "2024-05-01/-1:00:00",
        " 2024-05-01/10:00:00",
        "2024-05-01/10:00:00 ",
        "2024-05-01/10:00:00\n\n",
        std::string("2024-05-01/10:00:00\0", 20),
        "２０２４-05-01/10:00:00",         // digits of another script
        "<html>2024-05-01/10:00:00</html>",
        std::string(100000, '1'),
    };
    for (auto& b : bad) EXPECT_FALSE(ParseTimeReply(b)) << "\"" << b.substr(0, 40) << "\"";
}

TEST(TimeReply, StoredTimesAndDatesAreCheckedToo) {
    EXPECT_EQ(ParseTimeOfDay("10:00:00"), 36000);
    EXPECT_EQ(ParseTimeOfDay("00:00:00"), 0);
    for (const char* t : {"", "Standby", "10:00", "24:00:00", "9:00:00", "10:00:0a", "10-00-00"}) EXPECT_FALSE(ParseTimeOfDay(t)) << t;
    EXPECT_TRUE(ValidDateNumber(20240229));
    for (int32_t d : {0, 20230229, 20241301, 19991231, -20240501, 202405011}) EXPECT_FALSE(ValidDateNumber(d)) << d;
}

TEST(TimeReply, DayNumbersCountDaysAcrossMonthsYearsAndLeapDays) {
    EXPECT_EQ(DayNumber(2000, 1, 1), 0);
    EXPECT_EQ(DayNumber(20000301) - DayNumber(20000228), 2);  // 2000 is a leap year
    EXPECT_EQ(DayNumber(21000301) - DayNumber(21000228), 1);  // 2100 is not
    EXPECT_EQ(DayNumber(20250101) - DayNumber(20241231), 1);
    EXPECT_EQ(DayNumber(20250101) - DayNumber(20240101), 366);
}

// The label shows the time left plus one second, whole days dropped.
TEST(Countdown, ShowsHoursMinutesSecondsOfTheTimeLeftPlusOne) {
    struct Case {
        double left;
        const char* text;
    } cases[] = {
        {3600 - 1.0 / 60, "01:00:00"},  // the first frame of a 1:00:00 countdown
        {3599 - 0.5, "00:59:59"},       // during its second second
        {0.01, "00:00:01"},
        {24 * 3600 + 3600 + 60 + 1, "01:01:02"},  // one day, one hour, one minute, one second
        {-5, "00:00:00"},
    };
    for (auto& c : cases) EXPECT_EQ(CountdownText(c.left), c.text) << c.left;
}

// The local server writes what the game reads, for every moment the game can meet.
TEST(TimeServerReply, IsReadBackAsTheSameMoment) {
    struct Case {
        int64_t seconds;
        const char* text;
    } cases[] = {
        {0 + 946684800, "2000-01-01/00:00:00"},
        {951782400 + 86399, "2000-02-29/23:59:59"},
        {1714557600, "2024-05-01/10:00:00"},
        {1735689599, "2024-12-31/23:59:59"},
        {1735689600, "2025-01-01/00:00:00"},
    };
    for (auto& c : cases) {
        std::string reply = timeserver::TimeReply(c.seconds);
        EXPECT_EQ(reply, c.text);
        auto t = ParseTimeReply(reply);
        ASSERT_TRUE(t) << reply;
        EXPECT_EQ(t->TimeOfDay() , reply.substr(11));
    }
    // A day's worth of seconds apart is one day number apart.
    auto a = ParseTimeReply(timeserver::TimeReply(1714557600)), b = ParseTimeReply(timeserver::TimeReply(1714557600 + 86400));
    EXPECT_EQ(DayNumber(b->DateNumber()) - DayNumber(a->DateNumber()), 1);
}

}  // namespace
}  // namespace vb
