/*
 * Checks the date and time value against the C library and against fixed tables. The value behaves
 * as a count of seconds since 1999-01-01 in an unsigned 32-bit word plus microseconds within the
 * second, and the all-ones word is the one invalid value. Calendar fields go in through the
 * setters, which carry excess or give the invalid value, and come back out through the getters,
 * Unix conversions and span arithmetic. The tests of the current time replace the wall source of
 * XCClock, which is shared state, and take the replacement out again when done.
 */
#include "foundation/time/XCDateTime.h"
#include "platform/XCClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "foundation/time/LibcTime.h"

namespace {

// Seconds since 1999-01-01 of a value, read back through the Unix seconds
// (modular, so exact for the whole range).
uint32_t dateEpochSeconds(const XCDateTime& dt) {
    // For 2135-02-06 06:28:14 the Unix seconds wrap past 2^32 to 915148798, and subtracting the
    // offset wraps back to 4294967294.
    return dt.toUnixSeconds() - XCDateTime::kUnixEpochOffset;
}

XCDateTime dateAt(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0, int us = 0) {
    return XCDateTime(y, mo, d, h, mi, s, ms, us);
}

struct Expected {
    int year, month, day, hour, minute, second, micro;
};

// The assertion on validity leaves only this helper, so a caller goes on with its next row after a
// failure.
void expectFields(const XCDateTime& dt, const Expected& e) {
    ASSERT_TRUE(dt.isValid());
    EXPECT_EQ(dt.getYear(), e.year);
    EXPECT_EQ(dt.getMonth(), e.month);
    EXPECT_EQ(dt.getDay(), e.day);
    EXPECT_EQ(dt.getHour(), e.hour);
    EXPECT_EQ(dt.getMinute(), e.minute);
    EXPECT_EQ(dt.getSecond(), e.second);
    EXPECT_EQ(dt.getMicroseconds(), e.micro);
}

// Days of a month by the C library: day 0 of the next month is the last day
// of this one.
int libcDaysInMonth(int year, int month) {
    // For December this asks for month 13, which timegm carries into January of the next year
    // before day 0 steps back to 31 December.
    struct tm t = tmOf(year, month + 1, 0, 12, 0, 0);
    time_t x = timegm(&t);
    struct tm back;
    gmtime_r(&x, &back);
    return back.tm_mday;
}

} // namespace

// Every day from 1999 to 2099, at a time of day that changes from day to day,
// against the C library's UTC breakdown.
TEST(XCDateTime, FieldsAgreeWithCLibraryEveryDay1999To2099) {
    const int64_t firstUnix = 915148800; // 1999-01-01
    const int64_t endUnix = 4102444800;  // 2100-01-01
    int checked = 0;
    for (int64_t dayStart = firstUnix; dayStart < endUnix; dayStart += 86400) {
        // Starts at 01:00:01 and moves on by 7919 s a day, so the second day gets 03:12:00. As
        // 7919 and 86400 share no factor, no time of day repeats within the loop.
        const int64_t tod = (checked * 7919LL + 3601) % 86400;
        const time_t ut = static_cast<time_t>(dayStart + tod);
        struct tm t;
        ASSERT_NE(gmtime_r(&ut, &t), nullptr);
        const int year = t.tm_year + 1900;

        XCDateTime dt(year, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, 0, 0);
        SCOPED_TRACE(testing::Message() << year << "-" << t.tm_mon + 1 << "-" << t.tm_mday);
        ASSERT_TRUE(dt.isValid());
        // The last instant of 2099 is 4102444799, still below 2^32, so the cast loses nothing
        // here.
        ASSERT_EQ(dt.toUnixSeconds(), static_cast<uint32_t>(ut));
        ASSERT_EQ(dt.getYear(), year);
        ASSERT_EQ(dt.getMonth(), t.tm_mon + 1);
        ASSERT_EQ(dt.getDay(), t.tm_mday);
        ASSERT_EQ(dt.getHour(), t.tm_hour);
        ASSERT_EQ(dt.getMinute(), t.tm_min);
        ASSERT_EQ(dt.getSecond(), t.tm_sec);
        // tm_wday counts from Sunday as 0. getDayOfWeek gives Sunday 1 to Saturday 7, and the ISO
        // form gives Monday 1 to Sunday 7: for Sunday, (0 + 6) % 7 + 1 = 7.
        ASSERT_EQ(dt.getDayOfWeek(), t.tm_wday + 1);
        ASSERT_EQ(dt.getIsoDayOfWeek(), (t.tm_wday + 6) % 7 + 1);
        ASSERT_EQ(dt.getDayOfYear(), t.tm_yday + 1);
        ASSERT_EQ(dt.getDaysInMonth(), libcDaysInMonth(year, t.tm_mon + 1));
        ASSERT_TRUE(dt.isValidCalendarTime());

        char week[8];
        ASSERT_GT(strftime(week, sizeof week, "%V", &t), 0u);
        ASSERT_EQ(dt.getIsoWeekOfYear(), std::atoi(week));

        ASSERT_EQ(XCDateTime(t), dt);
        ASSERT_DOUBLE_EQ(dt.toUnixTime(), static_cast<double>(ut));

        // The conversion from a double takes no instant before 2000, so 1999 is left out. A
        // quarter second is exact in binary and must come back as exactly 250 ms.
        if (year >= 2000) {
            XCDateTime fromUnix(static_cast<double>(ut) + 0.25);
            XCDateTime expected(year, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, 250, 0);
            ASSERT_EQ(fromUnix, expected);
        }
        ++checked;
    }
    EXPECT_EQ(checked, 36890); // 101 years, 25 of them leap years
}

// The all-ones seconds word marks a value as invalid; its microseconds are 0, so two invalid
// values compare equal.
TEST(XCDateTime, DefaultIsInvalid) {
    XCDateTime dt;
    EXPECT_FALSE(dt.isValid());
    EXPECT_FALSE(dt.isValidCalendarTime());
    EXPECT_EQ(dateEpochSeconds(dt), 0xFFFFFFFFu);
    EXPECT_EQ(dt.getMicroseconds(), 0);
}

TEST(XCDateTime, EpochAndKnownSeconds) {
    EXPECT_EQ(dateEpochSeconds(dateAt(1999, 1, 1)), 0u);
    EXPECT_EQ(dateAt(1999, 1, 1).toUnixSeconds(), 915148800u);
    // 365 days of 1999 and 31 + 29 days of 2000 make 425 days of 86400 s.
    EXPECT_EQ(dateEpochSeconds(dateAt(2000, 3, 1)), 36720000u);
    EXPECT_EQ(dateEpochSeconds(dateAt(2100, 2, 29)), 3192393600u);
}

// The calendar keeps 2100 as a leap year; the Gregorian check rejects the day.
TEST(XCDateTime, Year2100IsLeapInThisCalendar) {
    XCDateTime feb29 = dateAt(2100, 2, 29, 12);
    expectFields(feb29, {2100, 2, 29, 12, 0, 0, 0});
    EXPECT_FALSE(feb29.isValidCalendarTime());
    EXPECT_EQ(feb29.getDaysInMonth(), 29);
    EXPECT_TRUE(dateAt(2100, 2, 28).isValidCalendarTime());
    EXPECT_TRUE(dateAt(2100, 3, 1).isValidCalendarTime());
    // 29 February lies between the two, so the distance is two days, where the Gregorian calendar
    // has one.
    EXPECT_EQ(dateAt(2100, 3, 1) - dateAt(2100, 2, 28), XCTimeSpan(2, 0, 0, 0, 0, 0));
}

TEST(XCDateTime, SetRejectsOutOfRangeCalendarInput) {
    const int cases[][3] = {
        {1998, 12, 31}, {2136, 1, 1}, {2024, 0, 1}, {2024, 13, 1}, {2024, 1, 0}, {2024, 1, 32},
    };
    for (const auto& c : cases) {
        // Starting from a valid date shows that a rejected set overwrites the old value with the
        // invalid one instead of keeping it.
        XCDateTime dt = dateAt(2020, 5, 5);
        dt.set(c[0], c[1], c[2], 0, 0, 0, 0, 0);
        EXPECT_FALSE(dt.isValid()) << c[0] << "-" << c[1] << "-" << c[2];
        EXPECT_EQ(dt, XCDateTime());
    }
}

// Only year, month and day have limits of their own, and a day up to 31 is accepted in any month:
// 30 February 2001 runs two days past the 28th and becomes 2 March. The time fields may be too
// large or negative. A negative fraction borrows whole seconds until the rest is 0 to 999999, so
// -1000001 us goes back 2 s and leaves 999999.
TEST(XCDateTime, SetCarriesOverflowingFields) {
    struct Case {
        XCDateTime got;
        Expected want;
    } cases[] = {
        {dateAt(2024, 4, 31), {2024, 5, 1, 0, 0, 0, 0}},
        {dateAt(2001, 2, 30), {2001, 3, 2, 0, 0, 0, 0}},
        {dateAt(2024, 2, 30), {2024, 3, 1, 0, 0, 0, 0}},
        {dateAt(2024, 12, 31, 24), {2025, 1, 1, 0, 0, 0, 0}},
        {dateAt(2024, 3, 5, 0, 90, 75), {2024, 3, 5, 1, 31, 15, 0}},
        {dateAt(2024, 3, 5, 10, 0, 0, 0, 1500000), {2024, 3, 5, 10, 0, 1, 500000}},
        {dateAt(2000, 1, 1, 0, 0, 0, -1, 0), {1999, 12, 31, 23, 59, 59, 999000}},
        {dateAt(2000, 1, 1, 0, 0, 0, 0, -1), {1999, 12, 31, 23, 59, 59, 999999}},
        {dateAt(2000, 1, 1, 0, 0, 0, -2000, 0), {1999, 12, 31, 23, 59, 58, 0}},
        {dateAt(2000, 1, 1, 0, 0, 0, 0, -1000001), {1999, 12, 31, 23, 59, 58, 999999}},
        {dateAt(2000, 1, 1, 0, 0, 0, 1, 2), {2000, 1, 1, 0, 0, 0, 1002}},
    };
    for (const auto& c : cases)
        expectFields(c.got, c.want);
}

// Instants before the epoch or past 2135-02-06 06:28:14 do not fit in the
// seconds word; they give the invalid value instead of wrapping to another date.
TEST(XCDateTime, SetOutsideTheRepresentableRangeIsInvalid) {
    // This is second 4294967294. The next one would be 4294967295, the word that means invalid, so
    // the range ends one second before the word is full.
    XCDateTime last = dateAt(2135, 2, 6, 6, 28, 14, 999, 999);
    ASSERT_TRUE(last.isValid());
    EXPECT_EQ(dateEpochSeconds(last), 4294967294u);
    expectFields(last, {2135, 2, 6, 6, 28, 14, 999999});

    EXPECT_FALSE(dateAt(2135, 2, 6, 6, 28, 15).isValid());
    // The range is checked after the carry: 1000 ms become the second that no longer fits.
    EXPECT_FALSE(dateAt(2135, 2, 6, 6, 28, 14, 1000, 0).isValid());
    EXPECT_FALSE(dateAt(2135, 12, 31).isValid());
    EXPECT_FALSE(dateAt(1999, 1, 1, 0, 0, 0, -1, 0).isValid());
    EXPECT_FALSE(dateAt(1999, 1, 1, -1).isValid());
    EXPECT_TRUE(dateAt(1999, 1, 1, 0, 0, 0, 0, 0).isValid());
}

TEST(XCDateTime, SetDateSetTimeAndFromTm) {
    XCDateTime d;
    d.setDate(2024, 3, 5);
    EXPECT_EQ(d, dateAt(2024, 3, 5, 0, 0, 0, 0, 0));

    XCDateTime t;
    // Without a date the time counts from 1999-01-01, so the seconds word is just the time of day,
    // here 47107.
    t.setTime(13, 5, 7, 250, 3);
    EXPECT_EQ(dateEpochSeconds(t), 13u * 3600 + 5 * 60 + 7);
    EXPECT_EQ(t.getMillisecond(), 250);
    EXPECT_EQ(t.getMicrosecondPart(), 3);
    EXPECT_EQ(t.getMicroseconds(), 250003);

    const struct tm tmv = tmOf(2024, 3, 5, 7, 8, 9);
    // The old 123 ms must disappear, because struct tm has no fraction to put in their place.
    XCDateTime f = dateAt(2020, 1, 1, 0, 0, 0, 123, 0);
    f.setFromTm(tmv);
    EXPECT_EQ(f, dateAt(2024, 3, 5, 7, 8, 9, 0, 0));
}

TEST(XCDateTime, SetToNowUtcFollowsTheSystemClock) {
    // time() reads the coarse clock, which can lag the precise one by a
    // tick; compare with precise readings on both sides.
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    const time_t before = ts.tv_sec;
    XCDateTime now;
    now.setToNowUtc();
    clock_gettime(CLOCK_REALTIME, &ts);
    const time_t after = ts.tv_sec;
    ASSERT_TRUE(now.isValid());
    EXPECT_GE(static_cast<time_t>(now.toUnixSeconds()), before);
    EXPECT_LE(static_cast<time_t>(now.toUnixSeconds()), after);
    // The current time is kept to the millisecond, so the last three digits of the microseconds
    // are 0.
    EXPECT_EQ(now.getMicrosecondPart(), 0);
    EXPECT_LT(now.getMicroseconds(), 1000000);
}

namespace {
int64_t fakeWallUs() {
    return 1718461845LL * 1000000 + 678901;
} // 2024-06-15 14:30:45.678901
} // namespace

TEST(XCDateTime, SetToNowUtcReadsTheReplaceableWallClock) {
    XCClock::setWallSource(fakeWallUs);
    XCDateTime now;
    now.setToNowUtc();
    XCClock::setWallSource(nullptr);
    // Of the 678901 us only the 678 ms remain; the rest is cut off, not rounded.
    EXPECT_EQ(now, dateAt(2024, 6, 15, 14, 30, 45, 678, 0));
}

namespace {
// The wall source takes no arguments, so the loop hands it each instant through this variable,
// which must be set before setToNowUtc is called.
int64_t g_wallUs = 0;
int64_t tableWallUs() {
    return g_wallUs;
}
} // namespace

// The current date, at instants around the edges of the range and of the
// years where this calendar and the Gregorian one part, against the C
// library's breakdown of the same instant given to the calendar's fields.
TEST(XCDateTime, SetToNowUtcAgreesWithTheCLibraryBreakdown) {
    const int64_t instants[] = {
        915148800LL * 1000000,           // 1999-01-01 00:00:00
        915148800LL * 1000000 - 1,       // 1998-12-31 23:59:59.999999: before the range
        951782399LL * 1000000 + 999999,  // 2000-02-28 23:59:59.999999
        951782400LL * 1000000 + 1500,    // 2000-02-29 00:00:00.001500
        1766163002LL * 1000000 + 123456, // 2025-12-19 16:50:02.123456
        2147483647LL * 1000000 + 999000, // 2038-01-19 03:14:07.999
        2147483648LL * 1000000,          // one second later
        4107542399LL * 1000000 + 999999, // 2100-02-28 23:59:59.999999
        4107542400LL * 1000000,          // 2100-03-01 00:00:00
        4102444800LL * 1000000,          // 2100-01-01 00:00:00
        5233996799LL * 1000000,          // 2135-11-10 (near the range's end)
        5364662400LL * 1000000,          // 2140-01-01: past the range
        -1,                              // before 1970
    };
    XCClock::setWallSource(tableWallUs);
    for (const int64_t us : instants) {
        g_wallUs = us;
        // Division in C++ truncates toward zero, so negative instants are shifted first to round
        // down. For -1 this gives second -1 and leaves 999 ms; plain division would give second 0
        // and a negative remainder.
        const time_t seconds = static_cast<time_t>(us >= 0 ? us / 1000000 : (us - 999999) / 1000000);
        const int millis = static_cast<int>((us - static_cast<int64_t>(seconds) * 1000000) / 1000);
        struct tm t;
        ASSERT_NE(gmtime_r(&seconds, &t), nullptr);
        // Going through the fields, not the seconds, matters from 2100-03-01 on, where this
        // calendar has counted one day more than the C library. For an instant out of range, such
        // as 1998-12-31, dateAt gives the invalid value, and setToNowUtc must give it too.
        const XCDateTime expected =
            dateAt(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, millis, 0);
        XCDateTime now;
        now.setToNowUtc();
        EXPECT_EQ(now.isValid(), expected.isValid()) << us;
        EXPECT_EQ(now, expected) << us;
    }
    XCClock::setWallSource(nullptr);
}

// An instant before 2000-01-01 (946684800) is ignored, not stored as invalid. The constructor
// starts from the invalid value, so there the same input leaves an invalid result.
TEST(XCDateTime, FromUnixTimeBefore2000LeavesValueUnchanged) {
    XCDateTime dt = dateAt(2020, 6, 1, 1, 2, 3, 4, 5);
    dt.fromUnixTime(946684799.5); // 1999-12-31 23:59:59.5
    EXPECT_EQ(dt, dateAt(2020, 6, 1, 1, 2, 3, 4, 5));
    EXPECT_FALSE(XCDateTime(946684799.5).isValid());
    EXPECT_FALSE(XCDateTime(0.0).isValid());
    EXPECT_FALSE(XCDateTime(-1.5).isValid());

    expectFields(XCDateTime(946684800.25), {2000, 1, 1, 0, 0, 0, 250000});
}

TEST(XCDateTime, FromUnixTimeSplitsTheFraction) {
    // 0.123456 is not exact in binary; the parts are truncated.
    XCDateTime dt(946684800.0 + 0.5 + 0.000125);
    // Doubles of this size are 2^-23 s apart, about 0.12 us. The sum is rounded up to a fraction
    // of about 0.50012505, so cutting off still gives 500 ms and 125 us.
    EXPECT_EQ(dt.getMillisecond(), 500);
    EXPECT_EQ(dt.getMicrosecondPart(), 125);
}

// Unix seconds past 2^31 (2038-01-19) and past 2^32 (2106-02-07) are kept.
TEST(XCDateTime, FromUnixTimeAfter2038) {
    struct {
        int year, month, day, hour, minute, second;
    } cases[] = {
        {2038, 1, 19, 3, 14, 8},
        {2040, 6, 15, 12, 0, 0},
        {2099, 12, 31, 23, 59, 59},
    };
    for (const auto& c : cases) {
        const double ut = timegmOf(c.year, c.month, c.day, c.hour, c.minute, c.second) + 0.5;
        XCDateTime dt(ut);
        expectFields(dt, {c.year, c.month, c.day, c.hour, c.minute, c.second, 500000});
        EXPECT_DOUBLE_EQ(dt.toUnixTime(), ut);
    }
    // 2120-01-01 00:00:00, beyond the 32-bit Unix seconds.
    XCDateTime late(4733510400.0);
    // The input is 2120-01-01 in the Gregorian calendar. The fields agree and the way back gives
    // the same number, so both conversions make up for the extra day in 2100.
    expectFields(late, {2120, 1, 1, 0, 0, 0, 0});
    EXPECT_DOUBLE_EQ(late.toUnixTime(), 4733510400.0);
}

// Unlike an ordinary time before 2000, these inputs replace the old value with the invalid one,
// negative infinity included. The valid starting date would show up if it were kept.
TEST(XCDateTime, FromUnixTimeThatCannotBeRepresentedIsInvalid) {
    const double cases[] = {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e30, 6000000000.0 /* 2160 */};
    for (double x : cases) {
        XCDateTime dt = dateAt(2020, 1, 1);
        dt.fromUnixTime(x);
        EXPECT_FALSE(dt.isValid()) << x;
    }
}

TEST(XCDateTime, ToUnixTimeKeepsOnlyMilliseconds) {
    XCDateTime dt = dateAt(2024, 3, 5, 7, 8, 9, 123, 456);
    // The 456 us below the millisecond are dropped, so a trip through toUnixTime does not give
    // back the same value.
    EXPECT_DOUBLE_EQ(dt.toUnixTime(), timegmOf(2024, 3, 5, 7, 8, 9) + 0.123);
}

// The month comes first and the year second. A month outside 1 to 12 has 0 days, and 2100 follows
// this calendar with 29 days in February.
TEST(XCDateTime, DaysInMonth) {
    EXPECT_EQ(XCDateTime::daysInMonth(2, 2000), 29);
    EXPECT_EQ(XCDateTime::daysInMonth(2, 2001), 28);
    EXPECT_EQ(XCDateTime::daysInMonth(2, 2100), 29);
    EXPECT_EQ(XCDateTime::daysInMonth(4, 2001), 30);
    EXPECT_EQ(XCDateTime::daysInMonth(12, 2001), 31);
    EXPECT_EQ(XCDateTime::daysInMonth(0, 2001), 0);
    EXPECT_EQ(XCDateTime::daysInMonth(13, 2001), 0);
}

TEST(XCDateTime, WeeksOfTheYear) {
    EXPECT_EQ(dateAt(2023, 1, 7).getWeekOfYear(), 1);
    EXPECT_EQ(dateAt(2023, 1, 8).getWeekOfYear(), 2);
    // Week 1 starts on 1 January, and 52 full weeks cover 364 days, so day 365 is in week 53.
    EXPECT_EQ(dateAt(2023, 12, 31).getWeekOfYear(), 53);
    EXPECT_EQ(dateAt(2024, 12, 31).getWeekOfYear(), 53);

    // An ISO week belongs to the year that holds its Thursday. Monday 2024-12-30 has its Thursday
    // on 2025-01-02 and is in week 1; Friday 2021-01-01 has it on 2020-12-31 and is in week 53.
    EXPECT_EQ(dateAt(2024, 12, 30).getIsoWeekOfYear(), 1);
    EXPECT_EQ(dateAt(2021, 1, 1).getIsoWeekOfYear(), 53);
    EXPECT_EQ(dateAt(2020, 12, 31).getIsoWeekOfYear(), 53);
    EXPECT_EQ(dateAt(2024, 1, 1).getIsoWeekOfYear(), 1);
    // 1998 began on a Thursday: its week 53 runs to 1999-01-03.
    EXPECT_EQ(dateAt(1999, 1, 1).getIsoWeekOfYear(), 53);
    EXPECT_EQ(dateAt(1999, 1, 3).getIsoWeekOfYear(), 53);
    EXPECT_EQ(dateAt(1999, 1, 4).getIsoWeekOfYear(), 1);
}

TEST(XCDateTime, ComparisonAndTheInvalidValue) {
    const XCDateTime invalid;
    const XCDateTime last = dateAt(2135, 2, 6, 6, 28, 14, 999, 999);
    const XCDateTime a = dateAt(2024, 3, 5, 10, 0, 0, 0, 1);
    const XCDateTime b = dateAt(2024, 3, 5, 10, 0, 0, 0, 2);
    const XCDateTime c = dateAt(2024, 3, 5, 10, 0, 1, 0, 0);

    EXPECT_TRUE(a < b);
    EXPECT_TRUE(b < c);
    EXPECT_TRUE(a <= a);
    EXPECT_TRUE(c > a);
    EXPECT_TRUE(c >= c);
    EXPECT_FALSE(b < a);
    EXPECT_TRUE(a != b);

    // The invalid value sorts after even the last valid instant, so code that looks for the latest
    // value must test isValid first.
    EXPECT_TRUE(last < invalid);
    EXPECT_TRUE(invalid > dateAt(1999, 1, 1));
    EXPECT_TRUE(invalid == XCDateTime());
    XCDateTime failedSet = dateAt(2024, 1, 1);
    failedSet.setDate(2024, 13, 1);
    EXPECT_EQ(failedSet, invalid);
}

TEST(XCDateTime, ShiftingBySpans) {
    const XCDateTime start = dateAt(2024, 3, 5, 10, 0, 0, 500, 0);
    const XCTimeSpan s06(0, 0, 0, 0, 600, 0);

    // 500 + 600 ms carry one second and leave 100 ms; 500 - 600 ms borrow one and leave 900 ms.
    expectFields(start + s06, {2024, 3, 5, 10, 0, 1, 100000});
    expectFields(start - s06, {2024, 3, 5, 9, 59, 59, 900000});

    XCDateTime x = start;
    x += XCTimeSpan(1, 0, 0, 0, 0, 0);
    expectFields(x, {2024, 3, 6, 10, 0, 0, 500000});
    x -= XCTimeSpan(0, 0, 0, 0, 0, 500000);
    expectFields(x, {2024, 3, 6, 10, 0, 0, 0});
    x -= XCTimeSpan(0, 0, 0, 0, 0, 1);
    expectFields(x, {2024, 3, 6, 9, 59, 59, 999999});

    // A negative span: -1.5 s.
    const XCTimeSpan neg(0, 0, 0, 0, 0, -1500000);
    // The span is held as -2 s and +500000 us. Adding it sums the fractions to a full second,
    // which is carried: -2 + 1 moves the time back to 09:59:59 with no fraction left.
    expectFields(start + neg, {2024, 3, 5, 9, 59, 59, 0});
    expectFields(start - neg, {2024, 3, 5, 10, 0, 2, 0});

    // Across the leap day of this calendar's 2100.
    expectFields(dateAt(2100, 2, 28, 12) + XCTimeSpan(1, 0, 0, 0, 0, 0), {2100, 2, 29, 12, 0, 0, 0});
}

TEST(XCDateTime, DifferenceOfTwoValues) {
    const XCDateTime a = dateAt(2024, 3, 5, 10, 0, 0, 200, 0);
    const XCDateTime b = dateAt(2024, 3, 5, 10, 0, 1, 700, 0);

    XCTimeSpan d = b - a;
    EXPECT_EQ(d.getTotalSeconds(), 1);
    EXPECT_EQ(d.getMicroseconds(), 500000);

    XCTimeSpan back = a - b;
    // -1.5 s comes out as -2 s plus 500000 us, so the seconds alone do not tell the length of a
    // negative difference.
    EXPECT_EQ(back.getTotalSeconds(), -2);
    EXPECT_EQ(back.getMicroseconds(), 500000);
    EXPECT_EQ(back.getTotalMicroseconds(), -1500000);

    EXPECT_EQ(a + (b - a), b);
    EXPECT_EQ(b + (a - b), a);
    // The 61 years from 1999 to 2059 hold 15 leap years, 2000 to 2056. That is 1924992000 s, which
    // still fits in a signed 32-bit count.
    EXPECT_EQ((dateAt(2060, 1, 1) - dateAt(1999, 1, 1)).getTotalDays(), 61 * 365 + 15);
}
