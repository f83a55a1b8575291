/*
 * Checks a signed length of time kept as whole seconds plus microseconds, where the microseconds
 * stay within 0 to 999999 and the seconds carry the sign. The constructor brings its six arguments
 * into this form, and the totals, components, negation and comparisons are then tested on spans of
 * either sign. Negative spans get the most attention because their two words do not read like the
 * length they stand for.
 */
#include "foundation/time/XCTimeSpan.h"

#include <gtest/gtest.h>

namespace {

void expectWords(const XCTimeSpan& s, int32_t seconds, int32_t micro) {
    EXPECT_EQ(s.getTotalSeconds(), seconds);
    EXPECT_EQ(s.getMicroseconds(), micro);
}

} // namespace

TEST(XCTimeSpan, DefaultIsZero) {
    expectWords(XCTimeSpan(), 0, 0);
    EXPECT_EQ(XCTimeSpan(), XCTimeSpan(0, 0, 0, 0, 0, 0));
}

// The arguments may have mixed signs and are summed first: -1 day and 25 h give 3600 s. The
// fraction is then rounded down to whole seconds, so -1500000 us become -2 s and 500000 us, while
// -1000000 us become exactly -1 s.
TEST(XCTimeSpan, SetNormalises) {
    struct {
        int32_t d, h, m, s, ms, us;
        int32_t seconds, micro;
    } cases[] = {
        {1, 2, 3, 4, 5, 6, 93784, 5006},    {0, 0, 0, 0, 0, -1500000, -2, 500000},
        {0, 0, 0, 0, -1500, 0, -2, 500000}, {0, 0, 0, 0, 0, -1000000, -1, 0},
        {0, 0, 0, 0, 1500, 0, 1, 500000},   {0, 0, 0, 0, 1000, 0, 1, 0},
        {0, 0, 0, 0, 999, 1001, 1, 1},      {0, 0, 0, 0, 0, 2500000, 2, 500000},
        {0, 0, 0, 5, 0, -1, 4, 999999},     {0, -1, -30, 0, 0, 0, -5400, 0},
        {-1, 25, 0, 0, 0, 0, 3600, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.d << " " << c.h << " " << c.m << " " << c.s << " " << c.ms << " " << c.us);
        expectWords(XCTimeSpan(c.d, c.h, c.m, c.s, c.ms, c.us), c.seconds, c.micro);
    }
}

TEST(XCTimeSpan, TotalsAndComponents) {
    XCTimeSpan s(1, 2, 3, 4, 5, 6);
    EXPECT_EQ(s.getTotalDays(), 1);
    EXPECT_EQ(s.getTotalHours(), 26);
    EXPECT_EQ(s.getTotalMinutes(), 26 * 60 + 3);
    EXPECT_EQ(s.getTotalMilliseconds(), 93784005);
    EXPECT_EQ(s.getTotalMicroseconds(), 93784005006LL);
    EXPECT_EQ(s.getDays(), 1);
    EXPECT_EQ(s.getHours(), 2);
    EXPECT_EQ(s.getMinutes(), 3);
    EXPECT_EQ(s.getSeconds(), 4);
    EXPECT_EQ(s.getMilliseconds(), 5);
    EXPECT_EQ(s.getMicrosecondPart(), 6);

    // Negative: the components truncate toward zero.
    XCTimeSpan n(0, -1, -30, -15, 0, 0);
    // The total is -5415 s. Cut toward zero it is -1 h, the remaining -1815 s are -30 min, and -15
    // s are left.
    EXPECT_EQ(n.getTotalHours(), -1);
    EXPECT_EQ(n.getTotalMinutes(), -90);
    EXPECT_EQ(n.getHours(), -1);
    EXPECT_EQ(n.getMinutes(), -30);
    EXPECT_EQ(n.getSeconds(), -15);

    // Totals larger than 32 bits.
    XCTimeSpan big(0, 0, 0, 2000000000, 0, 999999);
    EXPECT_EQ(big.getTotalMicroseconds(), 2000000000999999LL);
    EXPECT_EQ(big.getTotalMilliseconds(), 2000000000999LL);
}

TEST(XCTimeSpan, NegativeRemaindersTakeTheSignOfTheTotal) {
    XCTimeSpan s(0, 0, 0, 0, 0, -1500000);
    EXPECT_EQ(s.getTotalMilliseconds(), -1500);
    EXPECT_EQ(s.getTotalMicroseconds(), -1500000);
    EXPECT_EQ(s.getMilliseconds(), -500);
    EXPECT_EQ(s.getMicrosecondPart(), 0);

    XCTimeSpan t(0, 0, 0, 0, 0, -1234567);
    // The millisecond total adds the two words, -2000 + 765, and so rounds down. getMilliseconds
    // is its remainder, -235, while the -567 below is the remainder of the microsecond total
    // -1234567.
    EXPECT_EQ(t.getTotalMilliseconds(), -1235); // seconds -2, microseconds 765433
    EXPECT_EQ(t.getMilliseconds(), -235);
    EXPECT_EQ(t.getMicrosecondPart(), -567);
}

TEST(XCTimeSpan, AbsAndNegation) {
    const XCTimeSpan minus15(0, 0, 0, 0, 0, -1500000);
    expectWords(minus15.abs(), 1, 500000);
    expectWords(-minus15, 1, 500000);
    // With a fraction present, negation borrows a second: 0 s and 250000 us turn into -1 s and
    // 750000 us. Without one, as for -7 s, only the sign of the seconds changes.
    expectWords(-XCTimeSpan(0, 0, 0, 0, 250, 0), -1, 750000);
    expectWords(XCTimeSpan(0, 0, 0, 3, 250, 0).abs(), 3, 250000);
    expectWords(XCTimeSpan().abs(), 0, 0);
    expectWords(-XCTimeSpan(), 0, 0);
    expectWords(-XCTimeSpan(0, 0, 0, -7, 0, 0), 7, 0);

    const XCTimeSpan samples[] = {minus15, XCTimeSpan(0, 0, 0, 0, 0, 1), XCTimeSpan(2, 0, 0, 0, 0, 999999),
                                  XCTimeSpan(0, 0, 0, -86400, 0, 1)};
    for (const auto& x : samples) {
        EXPECT_EQ(-(-x), x);
        EXPECT_EQ(x.abs(), (-x).abs());
        EXPECT_EQ((-x).getTotalMicroseconds(), -x.getTotalMicroseconds());
    }
}

// The table rises strictly, so the indexes alone give the expected result of each operator for
// each pair. The two negative entries share the fraction 500000 and differ only in seconds, -2 and
// -1.
TEST(XCTimeSpan, Ordering) {
    const XCTimeSpan ordered[] = {
        XCTimeSpan(0, 0, 0, 0, 0, -1500000), XCTimeSpan(0, 0, 0, 0, 0, -500000), XCTimeSpan(),
        XCTimeSpan(0, 0, 0, 0, 250, 0),      XCTimeSpan(0, 0, 0, 1, 0, 0),
    };
    const int n = sizeof ordered / sizeof ordered[0];
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            EXPECT_EQ(ordered[i] < ordered[j], i < j) << i << " " << j;
            EXPECT_EQ(ordered[i] <= ordered[j], i <= j) << i << " " << j;
            EXPECT_EQ(ordered[i] > ordered[j], i > j) << i << " " << j;
            EXPECT_EQ(ordered[i] >= ordered[j], i >= j) << i << " " << j;
            EXPECT_EQ(ordered[i] == ordered[j], i == j) << i << " " << j;
            EXPECT_EQ(ordered[i] != ordered[j], i != j) << i << " " << j;
        }
    }
}
