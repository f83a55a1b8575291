#pragma once

#include <cmath>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/time/XCDateTime.h"

// A counter's readings every 15 minutes (each record dated at the end of
// its period) with two records that lack the value: the last one of
// February 2024, and the one right before the row of 1 March 00:45. Each
// history reader of a running total stores them in its own files and
// answers the energy over a period from them.
struct RunningTotalCaseRecord {
    XCDateTime end;
    double reading; // NaN: the record does not hold the value
};

inline XCDateTime runningTotalCaseAt(int month, int day, int hour, int minute) {
    return XCDateTime(2024, month, day, hour, minute, 0, 0, 0);
}

inline std::vector<RunningTotalCaseRecord> runningTotalCaseRecords() {
    const auto at = runningTotalCaseAt;
    return {{at(2, 29, 23, 15), 985.0}, {at(2, 29, 23, 30), 990.0}, {at(2, 29, 23, 45), NAN},
            {at(3, 1, 0, 15), 995.0},   {at(3, 1, 0, 30), 1000.0},  {at(3, 1, 0, 45), NAN},
            {at(3, 1, 1, 0), 1010.0},   {at(3, 1, 1, 15), 1500.0},  {at(3, 1, 1, 30), 2600.5},
            {at(3, 1, 1, 45), 4000.0},  {at(3, 1, 2, 0), 5200.2},   {at(3, 1, 2, 15), 6800.0},
            {at(3, 1, 2, 30), 8000.0},  {at(3, 1, 2, 45), 9500.0},  {at(3, 1, 3, 0), 11005.3},
            {at(3, 1, 3, 15), 11100.0}};
}

using RunningTotalEnergy = std::function<double(const XCDateTime& from, const XCDateTime& to)>;

// The energy over the case's records equals the sum of its two parts for
// every split at a record boundary; the whole's energy.
inline double expectRunningTotalCaseSplitsAddUp(const RunningTotalEnergy& energy) {
    const XCDateTime first = runningTotalCaseAt(2, 29, 23, 15), end = runningTotalCaseAt(3, 1, 3, 0);
    const double whole = energy(first, end);
    for (XCDateTime split = first + XCTimeSpan(0, 0, 15, 0, 0, 0); split < end;
         split += XCTimeSpan(0, 0, 15, 0, 0, 0))
        EXPECT_NEAR(whole, energy(first, split) + energy(split, end), 1e-6)
            << "split at " << split.getHour() << ":" << split.getMinute();
    return whole;
}

// Checks a reader's energy over periods of the case (`energy` sums the
// increments of the rows in [from, to)): over 00:45-03:00 and from the
// month's start it is the readings' growth since the last reading before
// the period, gaps or not; over the whole case too, and that equals the sum
// of its two parts for every split at a record boundary.
inline void expectRunningTotalCaseAddsUp(const RunningTotalEnergy& energy) {
    const auto at = runningTotalCaseAt;
    EXPECT_NEAR(11005.3 - 1000.0, energy(at(3, 1, 0, 45), at(3, 1, 3, 0)), 1e-6);
    EXPECT_NEAR(11005.3 - 990.0, energy(at(3, 1, 0, 0), at(3, 1, 3, 0)), 1e-6);
    EXPECT_NEAR(11005.3 - 985.0, expectRunningTotalCaseSplitsAddUp(energy), 1e-6);
}
