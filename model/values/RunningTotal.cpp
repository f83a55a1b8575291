/*
 * Turns successive readings of a counter into increments, telling a wrap at a maximum from a
 * reset, and finds the readings that precede a period. A RunningTotal carries the reference from
 * one reading to the next. findRunningTotalReadingsBefore searches backwards through records, then
 * months, and its results can serve as the first reference.
 */
#include "model/values/RunningTotal.h"

#include <cmath>

namespace {

// Whether a total falling from `previous` wrapped at the rollover's maximum.
bool wrapsAt(double previous, const RunningTotalRollover& rollover) {
    return rollover.maximum > 0.0 && previous > rollover.fraction * rollover.maximum &&
           previous <= rollover.maximum;
}

} // namespace

bool RunningTotal::increment(double previous, double reading, const RunningTotalRollover& rollover,
                             double& increment) {
    if (reading >= previous) {
        increment = reading - previous;
        return true;
    }
    if (wrapsAt(previous, rollover)) {
        // With maximum 9999, unit 1 and fraction 0.98, the band starts above 9799.02; going from
        // 9990 to 5 adds 9 + 1 + 5 = 15.
        increment = (rollover.maximum - previous) + rollover.unit + reading;
        return true;
    }
    return false;
}

bool RunningTotal::increment(double previous, double reading,
                             const std::vector<RunningTotalRollover>& rollovers, double& increment) {
    // The default rollover has maximum 0 and so never wraps: growth is a plain difference, and a
    // fall with no rollovers is a reset.
    if (reading >= previous || rollovers.empty())
        return RunningTotal::increment(previous, reading, RunningTotalRollover{}, increment);
    for (const RunningTotalRollover& rollover : rollovers)
        if (wrapsAt(previous, rollover))
            return RunningTotal::increment(previous, reading, rollover, increment);
    return false;
}

void RunningTotal::setReference(double reading) {
    m_hasReference = !std::isnan(reading);
    if (m_hasReference)
        m_reference = reading;
}

bool RunningTotal::next(double reading, double& increment) {
    if (std::isnan(reading))
        return false;
    // Must run before the reference is replaced below. Without a reference, or on a reset, the
    // caller's increment stays unwritten.
    const bool grew = m_hasReference && RunningTotal::increment(m_reference, reading, m_rollovers, increment);
    m_reference = reading;
    m_hasReference = true;
    return grew;
}

namespace {

// Walks the records of the open file from `from` down to 0, filling the
// columns still missing; true once none is.
bool fillFromRecords(const RunningTotalFiles& files, int from, std::vector<double>& readings,
                     std::size_t& missing) {
    // Going from newest to oldest makes the first value found for a column the latest one.
    // Different columns may be filled from different records.
    for (int index = from; index >= 0 && missing > 0; --index) {
        if (!files.readRecord(index))
            continue;
        for (std::size_t c = 0; c < readings.size(); ++c) {
            if (!std::isnan(readings[c]))
                continue;
            const double value = files.reading(c);
            if (!std::isnan(value)) {
                readings[c] = value;
                --missing;
            }
        }
    }
    return missing == 0;
}

} // namespace

void findRunningTotalReadingsBefore(const RunningTotalFiles& files, int first, int months,
                                    std::vector<double>& readings) {
    std::size_t missing = 0;
    for (double value : readings)
        if (std::isnan(value))
            ++missing;
    // With first 0 the walk starts at -1 and reads nothing, so the search goes straight to the
    // earlier months.
    if (missing == 0 || fillFromRecords(files, first - 1, readings, missing))
        return;
    for (int back = 1; back <= months; ++back) {
        const int count = files.openMonthBefore(back);
        // A month with no file or no records is skipped, and the search goes on to the month
        // before it.
        if (count > 0 && fillFromRecords(files, count - 1, readings, missing))
            return;
    }
}
