#include "datafiles/RecordRowDate.h"

#include <cmath>
#include <cstdint>
#include <numeric>

#include "datafiles/RecordPeriodRuns.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/time/XCTimeSpan.h"

XCDateTime recordRowDate(const XCDateTime& stored, const XCTimeSpan& period, int stepSeconds,
                         RecordDateMark mark) {
    if (!stored.isValid())
        return XCDateTime();
    XCDateTime row(static_cast<double>(stored.toUnixSeconds()));
    if (!row.isValid())
        return row;
    const int32_t periodSeconds = period.getTotalSeconds() > 0 ? period.getTotalSeconds() : 0;
    const int32_t step = std::gcd(stepSeconds > 1 ? stepSeconds : 1, periodSeconds);
    if (step > 1)
        row -= XCTimeSpan(0, 0, 0, static_cast<int32_t>(row.toUnixSeconds() % static_cast<uint32_t>(step)), 0,
                          0);
    return periodSeconds > 0 && mark == RecordDateMark::PeriodEnd ? row - period : row;
}

XCDateTime recordRowDate(double storedUnixTime, const XCTimeSpan& period, int stepSeconds,
                         RecordDateMark mark) {
    if (!std::isfinite(storedUnixTime))
        return XCDateTime();
    return recordRowDate(XCDateTime(std::floor(storedUnixTime)), period, stepSeconds, mark);
}

XCDateTime recordRowDate(const XCDateTime& stored, const RecordPeriodRuns& runs, const XCTimeSpan& filePeriod,
                         int stepSeconds) {
    const XCDateTime row = recordRowDate(stored, runs.periodOf(stored, filePeriod), stepSeconds);
    const XCDateTime earliest = runs.earliestRowOf(stored);
    return row.isValid() && earliest.isValid() && row < earliest ? earliest : row;
}

XCDateTime recordRowDate(double storedUnixTime, const RecordPeriodRuns& runs, const XCTimeSpan& filePeriod,
                         int stepSeconds) {
    if (!std::isfinite(storedUnixTime))
        return XCDateTime();
    return recordRowDate(XCDateTime(std::floor(storedUnixTime)), runs, filePeriod, stepSeconds);
}
