/*
 * Checks rounding a UTC time down or up to a period, where calendar periods start at local
 * midnight in the current time zone and other periods lie on a fixed grid. Literal examples in a
 * UTC zone pin down which lengths count as days, weeks, months, quarters or years. A sweep then
 * compares the calendar periods with starts worked out through the C library, which needs the
 * process's TZ and the current zone to name the same place. Both the current zone and the first
 * day of the week are shared state that the tests set before aligning. The last test checks the
 * current local time with a fake wall clock.
 */
#include "foundation/time/XCDateTime.h"

#include <gtest/gtest.h>

#include <ctime>
#include <vector>

#include "foundation/text/RegionalSettings.h"
#include "foundation/time/LibcLocalTime.h"
#include "foundation/time/XCTimeZone.h"
#include "support/ZoneFixture.h"
#include "platform/XCClock.h"

namespace {

const int32_t kDay = 86400;

XCTimeSpan seconds(int32_t s) {
    return XCTimeSpan(0, 0, 0, s, 0, 0);
}

// Sets the first day of the week for one test and restores it afterwards.
class FirstDayOfWeek {
public:
    // The old value is saved in the initialiser list, before the body overwrites the shared
    // setting.
    explicit FirstDayOfWeek(int32_t day) : m_old(getRegionalSettings().firstDayOfWeek) {
        getRegionalSettings().firstDayOfWeek = day;
    }
    ~FirstDayOfWeek() { getRegionalSettings().firstDayOfWeek = m_old; }
    // Leaves m_old alone, so after several changes the destructor still restores the value from
    // before the object existed.
    void set(int32_t day) { getRegionalSettings().firstDayOfWeek = day; }

private:
    int32_t m_old;
};

// The value is taken by copy because truncateToPeriod changes its object in place. A null origin
// selects the default grid.
XCDateTime truncated(XCDateTime dt, int32_t period, const uint32_t* origin = nullptr) {
    dt.truncateToPeriod(seconds(period), origin);
    return dt;
}

XCDateTime roundedUp(XCDateTime dt, int32_t period) {
    dt.roundUpToPeriod(seconds(period));
    return dt;
}

// Grid origins count seconds from the start of 1999, not Unix seconds, hence the subtraction.
uint32_t epochSeconds(const XCDateTime& dt) {
    return dt.toUnixSeconds() - XCDateTime::kUnixEpochOffset;
}

// The C library's UTC instant of a local midnight given as fields that may
// lie outside their ranges (day 0, month 13), normalised as calendar fields.
XCDateTime libcLocalMidnight(int year, int month, int day) {
    struct tm t = {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    // Called only for its effect on t: it normalises the fields without applying a time zone, so
    // day 0 of March 2024 becomes 29 February. mktime would shift the fields by daylight saving
    // before the two readings are compared.
    timegm(&t);
    const XCDateTime local = fromTm(t);
    // Where the clocks change at midnight, that midnight may occur twice or not at all. The
    // standard-time reading is then the expected start.
    return LocalReadings(local).withoutHint(local);
}

enum Kind { Day, Week, Month, Quarter, Year };

// Local start fields (year, month, day) of the period holding local fields.
void periodStartFields(Kind kind, const struct tm& local, int firstDay, int& y, int& m, int& d) {
    y = local.tm_year + 1900;
    m = local.tm_mon + 1;
    d = local.tm_mday;
    switch (kind) {
    case Day:
        break;
    case Week:
        // tm_wday counts from 0 for Sunday but firstDay from 1, hence the + 1; the + 7 keeps the
        // remainder from going negative. For Sunday 10 March 2024 with Monday first, (0 + 1 - 2 +
        // 7) % 7 is 6, giving 4 March. The day may drop below 1, which libcLocalMidnight
        // normalises.
        d -= (local.tm_wday + 1 - firstDay + 7) % 7;
        break;
    case Month:
        d = 1;
        break;
    case Quarter:
        // Integer division finds the quarter's first month: May gives (5 - 1) / 3 * 3 + 1 = 4.
        m = (m - 1) / 3 * 3 + 1;
        d = 1;
        break;
    case Year:
        m = 1;
        d = 1;
        break;
    }
}

// The independent answers: where the C library puts the period start that
// holds a UTC instant, and the next start.
void expectedAlignment(Kind kind, const XCDateTime& utc, int firstDay, XCDateTime& down, XCDateTime& up) {
    // localtime_r follows the process's TZ, so the caller must have selected the zone first.
    const time_t t = utc.toUnixSeconds();
    struct tm local;
    localtime_r(&t, &local);
    int y, m, d;
    periodStartFields(kind, local, firstDay, y, m, d);
    down = libcLocalMidnight(y, m, d);
    // A time exactly on a start is its own answer in both directions. The comparison includes
    // microseconds, so half a second past midnight still goes up to the next start.
    if (down == utc) {
        up = utc;
        return;
    }
    // The next start is found by stepping the local fields, not by adding seconds, because a local
    // day can last 23 or 25 hours. Results such as day 32 or month 13 are normalised afterwards.
    switch (kind) {
    case Day:
        ++d;
        break;
    case Week:
        d += 7;
        break;
    case Month:
        ++m;
        break;
    case Quarter:
        m += 3;
        break;
    case Year:
        ++y;
        break;
    }
    up = libcLocalMidnight(y, m, d);
}

} // namespace

TEST(PeriodAlignment, ExamplesInUtc) {
    ZoneFixture fixture;
    ASSERT_TRUE(fixture.compileSource("Zone Test/Utc 0 - UTC\n"));
    getCurrentTimeZone().load(wide("Test/Utc"));
    ASSERT_TRUE(getCurrentTimeZone().isLoaded());
    FirstDayOfWeek monday(2);

    const uint32_t origin = epochSeconds(at(2024, 3, 11, 10, 5));
    // An origin after the value is ignored and the default grid applies: 10:07:13 goes down to
    // 10:00. With the 10:05 origin above it goes down to 10:05.
    const uint32_t laterOrigin = epochSeconds(at(2024, 3, 11, 10, 10));
    const uint32_t invalidOrigin = XCDateTime::kInvalidSeconds;
    struct Row {
        const char* what;
        XCDateTime value;
        int32_t period;
        // Used only for rounding down, since roundUpToPeriod takes no origin.
        const uint32_t* origin;
        const char* down;
        const char* up;
    };
    const XCDateTime t = at(2024, 3, 11, 10, 7, 13, 500);
    // Other day counts can be checked by hand: 2024-03-11 is 9201 days after 1999-01-01, and 102
    // steps of 90 days make 9180, which is 2024-02-19. On a grid, rounding up looks at whole
    // seconds, so 10:15:00.250 stays as it is, while a calendar day moves on for any fraction past
    // midnight. In the last row the next hour, 07:00, lies beyond the last representable time, so
    // rounding up gives the invalid value.
    const Row rows[] = {
        {"15-minute grid", t, 900, nullptr, "2024-03-11 10:00:00.000000", "2024-03-11 10:15:00.000000"},
        {"grid from an origin", t, 900, &origin, "2024-03-11 10:05:00.000000", "2024-03-11 10:15:00.000000"},
        {"origin after the value", t, 900, &laterOrigin, "2024-03-11 10:00:00.000000",
         "2024-03-11 10:15:00.000000"},
        {"invalid origin", t, 900, &invalidOrigin, "2024-03-11 10:00:00.000000",
         "2024-03-11 10:15:00.000000"},
        {"on the grid", at(2024, 3, 11, 10, 15, 0, 250), 900, nullptr, "2024-03-11 10:15:00.000000",
         "2024-03-11 10:15:00.250000"},
        {"zero period", t, 0, nullptr, "2024-03-11 10:07:13.500000", "2024-03-11 10:07:13.500000"},
        {"negative period", t, -900, nullptr, "2024-03-11 10:07:13.500000", "2024-03-11 10:07:13.500000"},
        {"week from Sunday", at(2024, 3, 10, 15), 7 * kDay, nullptr, "2024-03-04 00:00:00.000000",
         "2024-03-11 00:00:00.000000"},
        {"week at its start", at(2024, 3, 11), 7 * kDay, nullptr, "2024-03-11 00:00:00.000000",
         "2024-03-11 00:00:00.000000"},
        {"week from Monday morning", at(2024, 3, 11, 9), 7 * kDay, nullptr, "2024-03-11 00:00:00.000000",
         "2024-03-18 00:00:00.000000"},
        {"quarter", at(2024, 5, 20, 10), 91 * kDay, nullptr, "2024-04-01 00:00:00.000000",
         "2024-07-01 00:00:00.000000"},
        {"last quarter", at(2024, 11, 2, 10), 91 * kDay, nullptr, "2024-10-01 00:00:00.000000",
         "2025-01-01 00:00:00.000000"},
        {"quarter at its start", at(2024, 4, 1), 91 * kDay, nullptr, "2024-04-01 00:00:00.000000",
         "2024-04-01 00:00:00.000000"},
        {"364 days is a quarter", at(2024, 8, 9, 1), 364 * kDay, nullptr, "2024-07-01 00:00:00.000000",
         "2024-10-01 00:00:00.000000"},
        {"December", at(2024, 12, 15, 10), 31 * kDay, nullptr, "2024-12-01 00:00:00.000000",
         "2025-01-01 00:00:00.000000"},
        {"February", at(2024, 2, 29, 23, 59, 59), 31 * kDay, nullptr, "2024-02-01 00:00:00.000000",
         "2024-03-01 00:00:00.000000"},
        {"year", at(2024, 12, 31, 23), 365 * kDay, nullptr, "2024-01-01 00:00:00.000000",
         "2025-01-01 00:00:00.000000"},
        {"day", at(2024, 3, 11, 23, 59, 59), kDay, nullptr, "2024-03-11 00:00:00.000000",
         "2024-03-12 00:00:00.000000"},
        {"day and a half is a day", at(2024, 3, 11, 13), kDay + kDay / 2, nullptr,
         "2024-03-11 00:00:00.000000", "2024-03-12 00:00:00.000000"},
        {"end of the month", at(2024, 1, 31, 13), kDay, nullptr, "2024-01-31 00:00:00.000000",
         "2024-02-01 00:00:00.000000"},
        {"a fraction past midnight", at(2024, 3, 11, 0, 0, 0, 500), kDay, nullptr,
         "2024-03-11 00:00:00.000000", "2024-03-12 00:00:00.000000"},
        // Other day counts are grids from 1999-01-01 (a Friday).
        {"two days", at(2024, 3, 11, 13), 2 * kDay, nullptr, "2024-03-10 00:00:00.000000",
         "2024-03-12 00:00:00.000000"},
        {"eight days", at(2024, 3, 11, 13), 8 * kDay, nullptr, "2024-03-10 00:00:00.000000",
         "2024-03-18 00:00:00.000000"},
        {"90 days", at(2024, 3, 11, 13), 90 * kDay, nullptr, "2024-02-19 00:00:00.000000",
         "2024-05-19 00:00:00.000000"},
        {"invalid value", XCDateTime(), 900, nullptr, "invalid", "invalid"},
        {"invalid value, month", XCDateTime(), 31 * kDay, nullptr, "invalid", "invalid"},
        {"past the last grid step", at(2135, 2, 6, 6, 28, 14), 3600, nullptr, "2135-02-06 06:00:00.000000",
         "invalid"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(text(truncated(row.value, row.period, row.origin)), row.down);
        EXPECT_EQ(text(roundedUp(row.value, row.period)), row.up);
    }

    // Only the whole seconds of the period count.
    XCDateTime v = t;
    // The 900 here are milliseconds, so the period has zero whole seconds and the value stays
    // unchanged, as with a zero period.
    v.truncateToPeriod(XCTimeSpan(0, 0, 0, 0, 900, 0));
    EXPECT_EQ(v, t);
}

// Every kind of calendar period, both ways, in zones with daylight saving in
// both hemispheres and one whose clocks change at midnight, against the C
// library under the same zone file.
TEST(PeriodAlignment, AgreesWithCLibraryAcrossDaylightSavingChanges) {
    ZoneFixture fixture;
    ASSERT_TRUE(fixture.compileSystemZones());
    FirstDayOfWeek firstDay(2);

    const struct {
        Kind kind;
        int32_t period;
    } kinds[] = {{Day, kDay}, {Week, 7 * kDay}, {Month, 31 * kDay}, {Quarter, 91 * kDay}, {Year, 365 * kDay}};

    for (const char* zone : {"Europe/Amsterdam", "Australia/Sydney", "America/Santiago"}) {
        SCOPED_TRACE(zone);
        // The C library and the code under test keep separate zones. Both must be switched, or the
        // sweep would compare two different places.
        fixture.useTz(zone);
        getCurrentTimeZone().load(wide(zone));
        ASSERT_TRUE(getCurrentTimeZone().isLoaded());

        // Instants at odd times through a year and a bit, every local
        // midnight itself, and half a second after it.
        std::vector<XCDateTime> instants;
        // The extra microsecond keeps these instants off every period start. The step of 25997
        // seconds is no divisor of a day, so the time of day keeps shifting.
        for (XCDateTime t = at(2023, 12, 20, 0, 0, 0, 0, 1); t < at(2025, 1, 10);
             t = plusSeconds(t, 7 * 3600 + 797))
            instants.push_back(t);
        for (int day = 0; day < 400; ++day) {
            // Day numbers run from -10 to 389 and are normalised, covering local midnights from 21
            // December 2023 to 23 January 2025.
            const XCDateTime midnight = libcLocalMidnight(2024, 1, day - 10);
            instants.push_back(midnight);
            instants.push_back(midnight + XCTimeSpan(0, 0, 0, 0, 500, 0));
        }

        for (int first : {2, 1, 7}) {
            firstDay.set(first);
            // Disagreements are collected so that a wrong rule gives one failure with the first
            // ten cases, not thousands.
            Mismatches mismatches;
            for (const auto& k : kinds) {
                // Only weeks depend on the first day, so the other kinds run once, with Monday.
                if (first != 2 && k.kind != Week)
                    continue;
                for (const XCDateTime& t : instants) {
                    XCDateTime down, up;
                    expectedAlignment(k.kind, t, first, down, up);
                    const XCDateTime gotDown = truncated(t, k.period);
                    const XCDateTime gotUp = roundedUp(t, k.period);
                    if (gotDown != down || gotUp != up)
                        mismatches.add("period " + std::to_string(k.period) + " first day " +
                                       std::to_string(first) + " at " + text(t) + ": " + text(gotDown) +
                                       " / " + text(gotUp) + " expected " + text(down) + " / " + text(up));
                }
            }
            EXPECT_EQ(mismatches.count, 0) << mismatches.report.str();
        }
    }
}

// A first day of the week that the regional settings do not hold (the record
// before its defaults are filled in) aligns to Monday instead of searching
// for a day that never comes.
TEST(PeriodAlignment, WeekWithoutAValidFirstDay) {
    ZoneFixture fixture;
    ASSERT_TRUE(fixture.compileSource("Zone Test/Utc 0 - UTC\n"));
    getCurrentTimeZone().load(wide("Test/Utc"));
    // Valid days are 1 to 7, and these three lie on both sides of that range. The expected dates
    // match those for Monday as first day.
    for (int32_t first : {0, -3, 8}) {
        FirstDayOfWeek firstDay(first);
        EXPECT_EQ(text(truncated(at(2024, 3, 10, 15), 7 * kDay)), "2024-03-04 00:00:00.000000");
        EXPECT_EQ(text(roundedUp(at(2024, 3, 10, 15), 7 * kDay)), "2024-03-11 00:00:00.000000");
    }
    // The first week that begins before 1999-01-01 has no representable
    // start.
    FirstDayOfWeek monday(2);
    // 2 January 1999 is a Saturday. Its week began on Monday 28 December 1998, before the first
    // representable day, so the result is invalid.
    EXPECT_FALSE(truncated(at(1999, 1, 2, 10), 7 * kDay).isValid());
}

namespace {

int64_t fakeWallClock() {
    // 2024-07-01 10:00:00.250750 UTC
    return int64_t(1719828000) * 1000000 + 250750;
}

class FakeWallClock {
public:
    // The wall source is shared by the whole process, so the destructor passes null to keep the
    // fake from outliving the test.
    FakeWallClock() { XCClock::setWallSource(&fakeWallClock); }
    ~FakeWallClock() { XCClock::setWallSource(nullptr); }
};

} // namespace

// The current local time reads the platform's wall clock and the current
// zone, or without a zone UTC, whatever the process's own zone setting.
TEST(PeriodAlignment, NowInLocalTime) {
    ZoneFixture fixture;
    ASSERT_TRUE(fixture.compileSystemZones());
    FakeWallClock clock;

    // TZ names Santiago while no current zone has been loaded, so the expected 10:00 is plain UTC
    // and shows that TZ is ignored.
    fixture.useTz("America/Santiago");
    XCDateTime now;
    now.setToNowLocal();
    // The clock gives 250750 microseconds, but the current time keeps whole milliseconds only,
    // hence .250000.
    EXPECT_EQ(text(now), "2024-07-01 10:00:00.250000");

    // Sydney is on standard time in July, ten hours ahead of UTC, so 10:00 becomes 20:00 although
    // TZ still names Santiago.
    getCurrentTimeZone().load(wide("Australia/Sydney"));
    now.setToNowLocal();
    EXPECT_EQ(text(now), "2024-07-01 20:00:00.250000");
}
