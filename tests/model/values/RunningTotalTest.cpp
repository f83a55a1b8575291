#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model/values/RunningTotal.h"

// The running-total rule every history reader of a counter shares.

TEST(RunningTotal, AFallWrapsOnlyFromTheBandBelowAMaximumAndIsAResetOtherwise) {
    const RunningTotalRollover to20{20.0, 0.001, RunningTotalRollover::kFraction};
    const struct {
        double previous, reading;
        bool grew;
        double increment;
    } cases[] = {
        {4.0, 7.5, true, 3.5},                // a rise
        {19.9, 0.5, true, 0.1 + 0.001 + 0.5}, // a wrap from above 98 % of the maximum
        {20.0, 0.0, true, 0.001},             // from the maximum itself
        {19.5, 3.0, false, 0.0},              // from below the band: a reset
        {50.0, 4.0, false, 0.0},              // from above the maximum: a reset, never a negative energy
        {20.5, 4.0, false, 0.0},
    };
    for (const auto& c : cases) {
        double increment = -1.0;
        EXPECT_EQ(c.grew, RunningTotal::increment(c.previous, c.reading, to20, increment))
            << c.previous << " -> " << c.reading;
        if (c.grew) {
            EXPECT_NEAR(c.increment, increment, 1e-9) << c.previous << " -> " << c.reading;
        }
    }
    // A total that never wraps.
    double increment = 0.0;
    EXPECT_FALSE(RunningTotal::increment(999.0, 1.0, RunningTotalRollover{}, increment));
}

TEST(RunningTotal, OfSeveralMaximaTheOneWhoseBandHoldsTheReferenceWraps) {
    // A counter of eight digits on one model and nine on another.
    const std::vector<RunningTotalRollover> maxima = {{99999999.0, 1.0, RunningTotalRollover::kFraction},
                                                      {999999999.0, 1.0, RunningTotalRollover::kFraction}};
    const struct {
        double previous, reading;
        bool grew;
        double increment;
    } cases[] = {
        {99999990.0, 5.0, true, 9.0 + 1.0 + 5.0},
        {999999990.0, 5.0, true, 9.0 + 1.0 + 5.0},
        // Above the first maximum but below the second's band: a reset.
        {500000000.0, 5.0, false, 0.0},
        {1500000000.0, 5.0, false, 0.0},
    };
    for (const auto& c : cases) {
        double increment = -1.0;
        EXPECT_EQ(c.grew, RunningTotal::increment(c.previous, c.reading, maxima, increment)) << c.previous;
        if (c.grew) {
            EXPECT_DOUBLE_EQ(c.increment, increment) << c.previous;
        }
        RunningTotal total(maxima);
        total.setReference(c.previous);
        increment = -1.0;
        EXPECT_EQ(c.grew, total.next(c.reading, increment)) << c.previous;
        EXPECT_EQ(c.reading, total.reference());
    }
}

TEST(RunningTotal, AMissingReadingLeavesTheReferenceSoTheNextCoversBoth) {
    RunningTotal total(RunningTotalRollover{1000.0, 1.0, RunningTotalRollover::kFraction});
    double increment = 0.0;
    EXPECT_FALSE(total.next(100.0, increment)); // the first reading only becomes the reference
    EXPECT_FALSE(total.next(NAN, increment));
    EXPECT_EQ(100.0, total.reference());
    EXPECT_TRUE(total.next(130.0, increment));
    EXPECT_EQ(30.0, increment);
    EXPECT_TRUE(total.next(990.0, increment));
    EXPECT_FALSE(total.next(NAN, increment));
    EXPECT_TRUE(total.next(9.0, increment)); // wrapped across the missing one
    EXPECT_EQ(10.0 + 1.0 + 9.0, increment);
}

namespace {

// Months of records in memory, the newest last: what a reader's files hold.
struct MonthsInMemory {
    std::vector<std::vector<std::vector<double>>> months; // [month][record][column]
    int open = 0;
    int record = -1;
    int opened = 0;

    RunningTotalFiles files() {
        RunningTotalFiles f;
        open = static_cast<int>(months.size()) - 1;
        f.openMonthBefore = [this](int back) {
            ++opened;
            open = static_cast<int>(months.size()) - 1 - back;
            return open < 0 ? -1 : static_cast<int>(months[static_cast<size_t>(open)].size());
        };
        f.readRecord = [this](int index) {
            record = index;
            return true;
        };
        f.reading = [this](std::size_t column) {
            return months[static_cast<size_t>(open)][static_cast<size_t>(record)][column];
        };
        return f;
    }
};

} // namespace

TEST(RunningTotal, TheReadingBeforeIsTheLastThatHoldsTheValueUpToTheReach) {
    // Column 0 is in the record right before; column 1 only in a month
    // kRunningTotalMonthsBack months back, past empty months and records
    // that lack it; column 2 only one month further, beyond the reach.
    MonthsInMemory data;
    data.months.assign(static_cast<size_t>(kRunningTotalMonthsBack + 2), {});
    data.months[0] = {{1.0, 1.0, 7.0}};
    data.months[1] = {{2.0, 21.0, NAN}, {3.0, NAN, NAN}};
    for (size_t m = 2; m < data.months.size() - 1; ++m)
        data.months[m] = {{4.0, NAN, NAN}};
    data.months.back() = {{5.0, NAN, NAN}, {6.0, NAN, NAN}, {99.0, 99.0, 99.0}};
    std::vector<double> readings(3, NAN);
    findRunningTotalReadingsBefore(data.files(), 2, kRunningTotalMonthsBack, readings);
    EXPECT_EQ(6.0, readings[0]);
    EXPECT_EQ(21.0, readings[1]);
    EXPECT_TRUE(std::isnan(readings[2]));
    EXPECT_EQ(kRunningTotalMonthsBack, data.opened);
}
