#pragma once

#include <cstdint>
#include <vector>

#include "datafiles/recordsets/LoggerDataRecord.h"

class XCLoggerInfo;

// The readings of a record set's variables at each of its rows, taken from
// the rows in date order. A running total (a variable condensed as
// DIFFERENTIAL, whose rows hold its increments) reads the sum of its
// increments since the start of the calendar month of the row, 0 there:
// its absolute reading is not in the rows, and a start that does not
// depend on the period asked for gives every period the same readings;
// any other variable reads its last value, unknown before its first row.
class RunningReadings {
public:
    explicit RunningReadings(const XCLoggerInfo& info);

    // Moves past the row, the first of its month with newMonth; before()
    // holds the readings before it (the running totals at 0 for a new
    // month).
    void advance(const LoggerDataRecord& row, bool newMonth);
    const LoggerDataRecord& after() const { return m_after; }
    const LoggerDataRecord& before() const { return m_before; }
    // Every column had a reading before the row.
    bool knownBefore(const std::vector<int>& columns) const;

private:
    // The aggregation of a running total, DIFFERENTIAL.
    static constexpr int32_t kDifferential = 8;

    std::vector<bool> m_total;
    LoggerDataRecord m_after;
    LoggerDataRecord m_before;
};
