// The aggregation period a graph chooses from the asked period, the plotted
// span, the request window and the smallest store period of its series.

#include <gtest/gtest.h>

#include "graphs/GraphParameters.h"
#include "graphs/XCXmlCreatorGraph.h"
#include "graphs/XCXmlGraphSubset.h"

namespace {

// Days count from midnight of 2026-03-01. A negative day gives an earlier date, so day -730 is
// 2024-03-01.
XCDateTime aggregationDay(int day, int hour = 0) {
    return XCDateTime(2026, 3, 1, 0, 0, 0, 0, 0) + XCTimeSpan(day, hour, 0, 0, 0, 0);
}

} // namespace

TEST(GraphAggregation, PeriodByAskedPeriodSpanAndStorePeriod) {
    // The largest int means that no series gave a store period. The rows then expect 900 s, for
    // AUTO and FILE alike.
    const int unknown = 2147483647;
    struct Case {
        const char* what;
        int period;
        int spanDays, spanHours; // plotted span and request window alike
        int minStorePeriod;
        int expected;
    } cases[] = {
        {"AUTO over a day", -1, 1, 0, 600, 900},
        {"AUTO over a week", -1, 7, 0, 600, 1800},
        {"AUTO over 10 days", -1, 10, 0, 600, 1800},
        {"AUTO over 11 days", -1, 11, 0, 600, 3600},
        {"AUTO over 31 days", -1, 31, 0, 600, 3600},
        {"AUTO over 40 days", -1, 40, 0, 600, 86400},
        {"AUTO over 12 hours", -1, 0, 12, 300, 300},
        {"AUTO over 12 hours, no store period known", -1, 0, 12, unknown, 900},
        {"-2 over a year", -2, 365, 0, 600, 365 * 86400},
        {"-2 over 100 days", -2, 100, 0, 600, 91 * 86400},
        {"-2 over 30 days", -2, 30, 0, 600, 31 * 86400},
        {"-2 over 10 days: the window itself", -2, 10, 0, 600, 10 * 86400},
        {"FILE with 600 s and 300 s variables", 0, 1, 0, 300, 300},
        {"FILE, no store period known", 0, 1, 0, unknown, 900},
        {"a period in seconds", 1200, 40, 0, 600, 1200},
    };
    for (const Case& c : cases) {
        GraphParameters p;
        // The codes -1, -2 and 0 travel as a span of that many seconds, in the same field as a
        // real period such as 1200 s.
        p.period = XCTimeSpan(0, 0, 0, c.period, 0, 0);
        p.begin = p.requestBegin = aggregationDay(0);
        // Plotted span and request window are equal in each row, so this table cannot show which
        // of them decides; the next test sets them apart.
        p.end = p.requestEnd = aggregationDay(c.spanDays, c.spanHours);
        EXPECT_EQ(c.expected, XCXmlCreatorGraph::aggregationSeconds(p, c.minStorePeriod)) << c.what;
    }
}

TEST(GraphAggregation, MinusTwoCountsTheRequestWindowNotThePlottedSpan) {
    // A go-back variable widens the plotted span to two years; the request
    // window of 100 days still decides.
    GraphParameters p;
    p.period = XCTimeSpan(0, 0, 0, -2, 0, 0);
    // The plotted span becomes 830 days against a window of 100. The table above expects 91 days
    // for a 100-day window, so any other result here means that the plotted span was counted.
    p.begin = aggregationDay(-730);
    p.end = p.requestEnd = aggregationDay(100);
    p.requestBegin = aggregationDay(0);
    EXPECT_EQ(91 * 86400, XCXmlCreatorGraph::aggregationSeconds(p, 600));
}

TEST(GraphAggregation, GraphTypeFromTheFirstPropertyBitInOrder) {
    // The order is not that of the bit numbers: 15 and 16 win over 10, then 10 over 11 and 11 over
    // 28. Bit 6 gives the same type as no bit at all.
    struct Case {
        uint32_t flags;
        int type;
    } cases[] = {
        {0, XCXmlGraphSubset::kGraphSTD},
        {1u << 6, XCXmlGraphSubset::kGraphSTD},
        {1u << 7, XCXmlGraphSubset::kGraphARM},
        {(1u << 8) | (1u << 15), XCXmlGraphSubset::kGraphFO},
        {(1u << 15) | (1u << 10), XCXmlGraphSubset::kGraphXFO},
        {(1u << 16) | (1u << 10), XCXmlGraphSubset::kGraphXFO3},
        {(1u << 10) | (1u << 11), XCXmlGraphSubset::kGraphDEVQ},
        {(1u << 11) | (1u << 28), XCXmlGraphSubset::kGraphVEVQ},
        {1u << 28, XCXmlGraphSubset::kGraphSQUARE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.type, XCXmlCreatorGraph::graphTypeOfFlags(c.flags)) << std::hex << c.flags;
}
