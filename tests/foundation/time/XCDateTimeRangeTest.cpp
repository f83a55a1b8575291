/*
 * Pins down how a pair of instants works as a range. Membership by full instant takes in the begin
 * and leaves out the end, while membership by time of day takes in both bounds and ignores the
 * dates. Ends start out as the invalid value, which sorts after the valid instants, so an unset
 * begin lets nothing in and an unset end sets no limit.
 */
#include "foundation/time/XCDateTimeRange.h"

#include <gtest/gtest.h>

namespace {

// us carries the whole fraction of the second; the millisecond argument stays 0.
XCDateTime rangeAt(int y, int mo, int d, int h, int mi, int s, int us = 0) {
    return XCDateTime(y, mo, d, h, mi, s, 0, us);
}

} // namespace

TEST(XCDateTimeRange, DefaultHasInvalidEnds) {
    XCDateTimeRange r;
    EXPECT_FALSE(r.getBegin().isValid());
    EXPECT_FALSE(r.getEnd().isValid());
    EXPECT_FALSE(r.isValid());
    EXPECT_FALSE(r.contains(rangeAt(2024, 1, 1, 0, 0, 0)));

    r.getBegin() = rangeAt(2024, 1, 1, 0, 0, 0);
    EXPECT_FALSE(r.isValid());
    r.getEnd() = rangeAt(2024, 1, 2, 0, 0, 0);
    EXPECT_TRUE(r.isValid());
}

TEST(XCDateTimeRange, ContainsBeginButNotEnd) {
    const XCDateTimeRange r(rangeAt(2024, 3, 5, 8, 0, 0, 500), rangeAt(2024, 3, 5, 17, 0, 0));
    EXPECT_TRUE(r.contains(r.getBegin()));
    EXPECT_FALSE(r.contains(r.getEnd()));
    EXPECT_TRUE(r.contains(rangeAt(2024, 3, 5, 16, 59, 59, 999999)));
    EXPECT_FALSE(r.contains(rangeAt(2024, 3, 5, 8, 0, 0, 499)));
    EXPECT_FALSE(r.contains(XCDateTime()));

    // A valid instant sorts before the invalid end and is inside; the invalid value equals that
    // end and so falls outside.
    const XCDateTimeRange open(rangeAt(2024, 3, 5, 8, 0, 0), XCDateTime());
    EXPECT_TRUE(open.contains(rangeAt(2135, 2, 6, 6, 28, 14)));
    EXPECT_FALSE(open.contains(rangeAt(2024, 3, 5, 7, 59, 59)));
    EXPECT_FALSE(open.contains(XCDateTime()));
}

TEST(XCDateTimeRange, ContainsTimeOfDayIgnoresDates) {
    const XCDateTimeRange day(rangeAt(2020, 1, 1, 8, 0, 0), rangeAt(2030, 7, 9, 17, 0, 0));
    struct {
        XCDateTime t;
        bool in;
    } cases[] = {
        {rangeAt(2024, 3, 5, 12, 0, 0), true},   {rangeAt(1999, 1, 1, 12, 0, 0), true},
        {rangeAt(2024, 3, 5, 8, 0, 0), true},    {rangeAt(2024, 3, 5, 17, 0, 0), true},
        {rangeAt(2024, 3, 5, 7, 59, 59), false}, {rangeAt(2024, 3, 5, 17, 0, 1), false},
        {rangeAt(2024, 3, 5, 0, 0, 0), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(day.containsTimeOfDay(c.t), c.in) << c.t.getHour() << ":" << c.t.getMinute();

    // Bounds set with setTime alone serve as well, against values with or without a date of their
    // own.
    XCDateTime b, e, t;
    b.setTime(8, 0, 0, 0, 0);
    e.setTime(17, 0, 0, 0, 0);
    t.setTime(9, 30, 0, 0, 0);
    EXPECT_TRUE(XCDateTimeRange(b, e).containsTimeOfDay(t));
    EXPECT_TRUE(XCDateTimeRange(b, e).containsTimeOfDay(rangeAt(2031, 5, 5, 9, 30, 0)));
}

// No time of day is both at or after 22:00 and at or before 06:00, so even the two bounds are
// outside.
TEST(XCDateTimeRange, NightRangeDoesNotWrap) {
    const XCDateTimeRange night(rangeAt(2024, 3, 5, 22, 0, 0), rangeAt(2024, 3, 6, 6, 0, 0));
    const XCDateTime probes[] = {rangeAt(2024, 3, 5, 22, 0, 0), rangeAt(2024, 3, 5, 23, 0, 0),
                                 rangeAt(2024, 3, 6, 3, 0, 0), rangeAt(2024, 3, 6, 6, 0, 0),
                                 rangeAt(2024, 3, 6, 12, 0, 0)};
    for (const auto& t : probes)
        EXPECT_FALSE(night.containsTimeOfDay(t)) << t.getHour();
}
