#include "foundation/text/Rounding.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace {

TEST(Rounding, HalvesTowardZero) {
    const struct {
        double x;
        double expected;
    } cases[] = {
        {0.5, 0},    {1.5, 1},  {1.6, 2},  {-1.6, -2}, {2.5, 2},         {-2.5, -2},           {2.51, 3},
        {-2.51, -3}, {0.49, 0}, {-0.5, 0}, {7, 7},     {1e9 + 0.5, 1e9}, {-123456.75, -123457}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(roundHalfTowardZero(c.x), c.expected) << c.x;
        EXPECT_EQ(roundToInt(c.x), static_cast<int32_t>(c.expected)) << c.x;
    }
}

TEST(Rounding, RoundToIntSaturatesOutsideTheIntRange) {
    const struct {
        double x;
        int32_t expected;
    } cases[] = {{1e10, INT_MAX},
                 {-1e10, INT_MIN},
                 {2147483647.4, INT_MAX},
                 {-2147483648.4, INT_MIN},
                 {std::numeric_limits<double>::infinity(), INT_MAX},
                 {-std::numeric_limits<double>::infinity(), INT_MIN},
                 {std::nan(""), 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(roundToInt(c.x), c.expected) << c.x;
        EXPECT_EQ(truncateToInt(c.x), c.expected) << c.x;
    }
    EXPECT_EQ(truncateToInt(2.9), 2);
    EXPECT_EQ(truncateToInt(-2.9), -2);
}

TEST(Rounding, TheCLibraryRoundKeepsItsOwnRule) {
    // The system's rule has its own name; round of the C library still takes
    // halves away from zero for everyone else in the process.
    EXPECT_DOUBLE_EQ(::round(2.5), 3.0);
    EXPECT_DOUBLE_EQ(std::round(-2.5), -3.0);
    EXPECT_DOUBLE_EQ(roundHalfTowardZero(2.5), 2.0);
}

TEST(Rounding, HalfUpAndAwayFromZero) {
    const struct {
        double x;
        int32_t decimals;
        double halfUp;
        double awayFromZero;
    } cases[] = {
        {0.125, 2, 0.13, 0.13}, {-0.125, 2, -0.12, -0.13}, {2.5, 0, 3, 3},         {-2.5, 0, -2, -3},
        {-2.6, 0, -3, -3},      {-3, 0, -3, -3},           {2.0, 0, 2, 2},         {2.01, 0, 2, 3},
        {1.21, 1, 1.2, 1.3},    {-1.21, 1, -1.2, -1.3},    {1234, -2, 1200, 1300}, {0, 3, 0, 0},
        {2.4, -1, 2.4, 3},      {-2.4, -1, -2.4, -3},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(roundHalfUp(c.x, c.decimals), c.halfUp) << c.x << " at " << c.decimals;
        EXPECT_DOUBLE_EQ(roundAwayFromZero(c.x, c.decimals), c.awayFromZero) << c.x << " at " << c.decimals;
    }
}

TEST(Rounding, SignificantDecimals) {
    const struct {
        double x;
        int32_t expected;
    } cases[] = {{1.250, 2},      {3, 0},        {4e-7, 0},
                 {6e-7, 6},       {0.000001, 6}, {-2.5, 1},
                 {123.456789, 6}, {1e300, 0},    {std::numeric_limits<double>::infinity(), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(countSignificantDecimals(c.x), c.expected) << c.x;
}

TEST(Rounding, AlignToPeriodStart) {
    const double midMarch2024 = 1710500000;     // 2024-03-15 10:53:20 UTC
    const double firstOfMarch2024 = 1709251200; // 2024-03-01 00:00:00 UTC
    const struct {
        double value;
        double period;
        double expected;
    } cases[] = {
        {7100, 3600, 3600},
        {7199.99999, 3600, 7200}, // within one millionth of the next multiple
        {7199.9, 3600, 3600},
        {7200, 3600, 7200},
        {-7100, 3600, -3600},
        {midMarch2024, 31, firstOfMarch2024},
        {firstOfMarch2024, 31, firstOfMarch2024},
        {1709251199, 31, 1706745600}, // the last second of February
        {7100, 0, 7100},
        {7100, -60, 7100},
        {7100, std::nan(""), 7100},
        {100, 31, 100}, // before the first date-time: no month to align to
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(alignToPeriodStart(c.value, c.period), c.expected) << c.value << " / " << c.period;
}

} // namespace
