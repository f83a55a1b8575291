/*
 * Shifts periods given as UTC ends back by a count of periods and compares the two new ends. A
 * fixture compiles a small zone description and loads it as the current zone before each test,
 * because whole local years, quarters and months move on that zone's calendar, while other periods
 * move by their length. The tables hold plain UTC fields, which one helper turns into date-times
 * and another prints for comparison. Further tests let the outputs be the inputs and go back
 * beyond the valid range.
 */
#include "model/variables/shiftPeriodBack.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "foundation/time/XCDateTime.h"
#include "foundation/time/XCTimeZone.h"
#include "support/ZoneFixture.h"

namespace {

// Central European time: UTC+1, and UTC+2 from the last Sunday of March to
// the last Sunday of October (2024: 31 March and 27 October, 01:00 UTC).
const char* const kZoneSource = "Rule Test 1981 max - Mar lastSun 1:00u 1:00 S\n"
                                "Rule Test 1996 max - Oct lastSun 1:00u 0 -\n"
                                "Zone Test/Europe 1:00 Test CE%sT\n";

struct Utc {
    int year, month, day, hour, minute;
};

XCDateTime at(const Utc& t) {
    return XCDateTime(t.year, t.month, t.day, t.hour, t.minute, 0, 0, 0);
}

// Invalid date-times get one fixed word, so they compare equal to each other and never to a real
// date, and a failed comparison prints readable dates.
std::string text(const XCDateTime& t) {
    if (!t.isValid())
        return "invalid";
    // A four-digit year gives 19 characters plus the terminator, and snprintf cuts anything longer
    // at the size of the buffer.
    char out[32];
    std::snprintf(out, sizeof out, "%04d-%02d-%02d %02d:%02d:%02d", t.getYear(), t.getMonth(), t.getDay(),
                  t.getHour(), t.getMinute(), t.getSecond());
    return out;
}

class ShiftPeriodBackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The source has to be compiled before the zone is loaded by name. A failed assertion here
        // makes gtest skip the test body, so no case runs against some other zone.
        ASSERT_TRUE(m_zones.compileSource(kZoneSource));
        getCurrentTimeZone().load(XCWString(L"Test/Europe"));
        ASSERT_TRUE(getCurrentTimeZone().isLoaded());
    }
    ZoneFixture m_zones;
};

TEST_F(ShiftPeriodBackTest, PeriodsMoveBackOnTheLocalCalendar) {
    const struct {
        const char* what;
        // These ends are UTC, as are the expected ones; the comments over the rows give the local
        // reading.
        Utc from, to;
        int count;
        Utc outFrom, outTo;
    } cases[] = {
        // Local [2024-01-01, 2025-01-01) back 2 years: [2022-01-01, 2023-01-01).
        {"year",
         {2023, 12, 31, 23, 0},
         {2024, 12, 31, 23, 0},
         2,
         {2021, 12, 31, 23, 0},
         {2022, 12, 31, 23, 0}},
        // Local [2024-10-01, 2025-01-01) from summer into winter time: [2024-07-01, 2024-10-01).
        {"quarter",
         {2024, 9, 30, 22, 0},
         {2024, 12, 31, 23, 0},
         1,
         {2024, 6, 30, 22, 0},
         {2024, 9, 30, 22, 0}},
        // Local [2024-04-01, 2024-07-01) back 1: [2024-01-01, 2024-04-01), the start in winter time.
        {"quarter over the change",
         {2024, 3, 31, 22, 0},
         {2024, 6, 30, 22, 0},
         1,
         {2023, 12, 31, 23, 0},
         {2024, 3, 31, 22, 0}},
        // Local [2024-07-01, 2024-10-01) back 5 quarters: [2023-04-01, 2023-07-01).
        {"quarters over a year",
         {2024, 6, 30, 22, 0},
         {2024, 9, 30, 22, 0},
         5,
         {2023, 3, 31, 22, 0},
         {2023, 6, 30, 22, 0}},
        // Local [2024-03-01, 2024-04-01) back 1: [2024-02-01, 2024-03-01).
        {"month", {2024, 2, 29, 23, 0}, {2024, 3, 31, 22, 0}, 1, {2024, 1, 31, 23, 0}, {2024, 2, 29, 23, 0}},
        // Local [2024-04-01, 2024-05-01) back 1: [2024-03-01, 2024-04-01).
        {"month over the change",
         {2024, 3, 31, 22, 0},
         {2024, 4, 30, 22, 0},
         1,
         {2024, 2, 29, 23, 0},
         {2024, 3, 31, 22, 0}},
        // Local [2024-11-01 06:00, 2024-12-01 06:00) back 2: the same time of day on 1 September and 1
        // October.
        {"month with a time of day",
         {2024, 11, 1, 5, 0},
         {2024, 12, 1, 5, 0},
         2,
         {2024, 9, 1, 4, 0},
         {2024, 10, 1, 4, 0}},
        // Local [2024-02-01, 2024-03-01) back 14 months: [2022-12-01, 2023-01-01).
        {"months over a year",
         {2024, 1, 31, 23, 0},
         {2024, 2, 29, 23, 0},
         14,
         {2022, 11, 30, 23, 0},
         {2022, 12, 31, 23, 0}},
        // Any other period moves back by its length, in UTC.
        {"hour", {2024, 3, 10, 8, 0}, {2024, 3, 10, 9, 0}, 3, {2024, 3, 10, 5, 0}, {2024, 3, 10, 6, 0}},
        {"hour over the change",
         {2024, 3, 31, 1, 0},
         {2024, 3, 31, 2, 0},
         2,
         {2024, 3, 30, 23, 0},
         {2024, 3, 31, 0, 0}},
        {"week", {2024, 4, 1, 0, 0}, {2024, 4, 8, 0, 0}, 2, {2024, 3, 18, 0, 0}, {2024, 3, 25, 0, 0}},
        // A UTC month is no local month here: it moves back 31 days.
        {"utc month", {2024, 3, 1, 0, 0}, {2024, 4, 1, 0, 0}, 1, {2024, 1, 30, 0, 0}, {2024, 3, 1, 0, 0}},
        {"count 0", {2024, 3, 10, 8, 0}, {2024, 3, 10, 9, 0}, 0, {2024, 3, 10, 8, 0}, {2024, 3, 10, 9, 0}},
    };
    // In the "quarter" row the period lasts 92 days and one hour, because it crosses into winter
    // time. Moving it back by that length would give 2024-06-30 21:00 UTC; the expected 22:00 is
    // local midnight on 1 July.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        XCDateTime outFrom, outTo;
        shiftPeriodBack(at(c.from), at(c.to), c.count, outFrom, outTo);
        EXPECT_EQ(text(outFrom), text(at(c.outFrom)));
        EXPECT_EQ(text(outTo), text(at(c.outTo)));
    }
}

// Both inputs have to be read before either output is written. If the new start were stored first,
// the period would run from 1 March to 1 May local time and no longer count as one month.
TEST_F(ShiftPeriodBackTest, OutputsMayBeTheInputs) {
    XCDateTime from = at({2024, 3, 31, 22, 0});
    XCDateTime to = at({2024, 4, 30, 22, 0});
    shiftPeriodBack(from, to, 1, from, to);
    EXPECT_EQ(text(from), text(at({2024, 2, 29, 23, 0})));
    EXPECT_EQ(text(to), text(at({2024, 3, 31, 22, 0})));
}

// With INT_MAX as the count, stepping back one period at a time would take over two thousand
// million steps, so the result has to come from arithmetic that also survives the overflow. Even
// the shortest period here, one minute, reaches back more than 4000 years.
TEST_F(ShiftPeriodBackTest, PeriodsBeyondTheRangeAreInvalidAndComeAtOnce) {
    const struct {
        const char* what;
        Utc from, to;
        int count;
    } cases[] = {
        {"years", {2023, 12, 31, 23, 0}, {2024, 12, 31, 23, 0}, 30},
        {"quarters", {2024, 9, 30, 22, 0}, {2024, 12, 31, 23, 0}, INT_MAX},
        {"months", {2024, 2, 29, 23, 0}, {2024, 3, 31, 22, 0}, INT_MAX},
        {"hours", {2024, 3, 10, 8, 0}, {2024, 3, 10, 9, 0}, INT_MAX},
        {"seconds", {2024, 3, 10, 8, 0}, {2024, 3, 10, 8, 1}, INT_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The outputs start as valid dates, so a call that returns without writing them fails the
        // checks below.
        XCDateTime outFrom = at(c.from), outTo = at(c.to);
        shiftPeriodBack(at(c.from), at(c.to), c.count, outFrom, outTo);
        EXPECT_FALSE(outFrom.isValid());
        EXPECT_FALSE(outTo.isValid());
    }
    XCDateTime outFrom, outTo;
    // One invalid end is enough to make both results invalid, although the other end is a real
    // date.
    shiftPeriodBack(XCDateTime(), at({2024, 1, 1, 0, 0}), 1, outFrom, outTo);
    EXPECT_FALSE(outFrom.isValid());
    EXPECT_FALSE(outTo.isValid());
}

} // namespace
