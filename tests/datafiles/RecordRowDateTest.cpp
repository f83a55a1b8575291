/*
 * Checks how recordRowDate turns the time a record was stored at into the time its row shows, from
 * a date and again from Unix time. A table gives stored time, period, row step and whether the
 * stored time marks the period's end or its start, and one loop compares both forms with the
 * expected row.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "datafiles/RecordRowDate.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/time/XCTimeSpan.h"

// The date a stored record is answered at.

namespace {

XCDateTime rowAt(int h, int mi, int s) {
    return XCDateTime(2024, 3, 15, h, mi, s, 0, 0);
}

TEST(RecordRowDate, TheStartOfThePeriodStoredForOnThePeriodsOwnGrid) {
    // With PeriodEnd the period comes off first: 10:15:03 less 900 s is 10:00:03, which step 5
    // cuts down to 10:00:00 and step 1 leaves alone. Seven seconds is no multiple of 5, so 9:59:56
    // keeps its second.
    const struct Case {
        const char* what;
        XCDateTime stored;
        int periodSeconds;
        int step;
        RecordDateMark mark;
        XCDateTime row;
    } cases[] = {
        {"6 s, on its grid", rowAt(10, 0, 6), 6, 5, RecordDateMark::PeriodEnd, rowAt(10, 0, 0)},
        {"6 s, across a minute", rowAt(10, 1, 0), 6, 5, RecordDateMark::PeriodEnd, rowAt(10, 0, 54)},
        {"7 s keeps its second", rowAt(10, 0, 3), 7, 5, RecordDateMark::PeriodEnd, rowAt(9, 59, 56)},
        {"90 s", rowAt(10, 1, 30), 90, 5, RecordDateMark::PeriodEnd, rowAt(10, 0, 0)},
        {"15 min stored 3 s late", rowAt(10, 15, 3), 900, 5, RecordDateMark::PeriodEnd, rowAt(10, 0, 0)},
        {"30 s stored 4 s late", rowAt(10, 0, 34), 30, 5, RecordDateMark::PeriodEnd, rowAt(10, 0, 0)},
        {"15 min, rows to the second", rowAt(10, 15, 3), 900, 1, RecordDateMark::PeriodEnd, rowAt(10, 0, 3)},
        {"dated by its own time", rowAt(10, 15, 3), 0, 5, RecordDateMark::PeriodEnd, rowAt(10, 15, 0)},
        {"already at its start, 6 s", rowAt(10, 0, 12), 6, 5, RecordDateMark::PeriodStart, rowAt(10, 0, 12)},
        {"already at its start, 15 min", rowAt(10, 0, 2), 900, 5, RecordDateMark::PeriodStart,
         rowAt(10, 0, 0)},
    };
    for (const Case& c : cases) {
        const XCTimeSpan period(0, 0, 0, c.periodSeconds, 0, 0);
        EXPECT_EQ(c.row, recordRowDate(c.stored, period, c.step, c.mark)) << c.what;
        // The same from Unix time, its fraction dropped.
        EXPECT_EQ(c.row, recordRowDate(c.stored.toUnixTime() + 0.75, period, c.step, c.mark)) << c.what;
    }
    // An invalid date or a NaN has to give an invalid date, never a real row.
    EXPECT_FALSE(recordRowDate(XCDateTime(), XCTimeSpan(0, 0, 0, 6, 0, 0)).isValid());
    EXPECT_FALSE(recordRowDate(NAN, XCTimeSpan(0, 0, 0, 6, 0, 0)).isValid());
}

} // namespace
