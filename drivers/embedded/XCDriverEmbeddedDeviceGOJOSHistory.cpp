// The counters of the host box over time: flows fed from the counters, the
// monthly STD file of raw counts, and the history read back from it.

#include <cmath>
#include <vector>

#include "datafiles/StdFileLayout.h"
#include "datafiles/StdValueCodes.h"
#include "datafiles/XCStdFile.h"
#include "drivers/embedded/XCDriverEmbeddedDeviceGOJOS.h"
#include "drivers/embedded/XCDriverVarsEmbeddedDeviceGOJOS.h"
#include "drivers/framework/DataFileKinds.h"
#include "foundation/sys/CSyncLock.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverVarsEmbeddedDeviceGOJOS HistoryVars;

const double kGojosCounterMaximum = 4294967295.0;
// 98 % of the maximum: a count that falls from above it rolled over.
const double kGojosRolloverThreshold = 4209067949.1;

// The row of a record: its date in whole seconds, cut to a multiple of 5
// seconds, less the record period (rows are dated by their period's start).
XCDateTime gojosRowTime(const XCStdFile& file, int dateIndex, const XCTimeSpan& period) {
    XCDateTime time(std::floor(file.getRecordDouble(dateIndex)));
    if (!time.isValid())
        return time;
    time -= XCTimeSpan(0, 0, 0, time.getSecond() % 5, 0, 0);
    return time - period;
}

// The increase of a counter from the previous raw count; false for a count
// that went down without a rollover (a reset).
bool gojosIncrease(double previous, double current, double& out) {
    if (current >= previous) {
        out = current - previous;
        return true;
    }
    if (previous > kGojosRolloverThreshold) {
        out = (kGojosCounterMaximum - previous + 1) + current;
        return true;
    }
    return false;
}

} // namespace

void XCDriverEmbeddedDeviceGOJOS::onStoreTick(const XCDateTime& time) {
    if (storePeriod.getTotalSeconds() <= 0)
        return;
    {
        CSyncLock values(&driverMutex);
        values.lock(static_cast<uint32_t>(-1));
        for (int n = 1; n <= 8; ++n) {
            XCVSVariable* flow = findVariableByCode(HistoryVars::kFirstFlow + n - 1);
            if (!flow || !flow->getEnabled())
                continue;
            if (--flows[n - 1].countdown > 0)
                continue;
            flows[n - 1].countdown = 10;
            XCVSVariable* counter = findVariableByCode(HistoryVars::kFirstCounter + n - 1);
            double raw = 0.0;
            if (counter && counter->getValueStatus() != 0) {
                counter->getValueDouble(raw);
                flow->setValueDoubleAlias(raw);
            }
        }
    }
    storeIfDue(time);
}

bool XCDriverEmbeddedDeviceGOJOS::createStdFile(const XCWString& path) {
    StdFileLayout layout("DrvGOJOSEMBEDDED", "Alpha", true);
    layout.addHeaderDouble(1, 392, 1.0);
    layout.addHeaderDouble(0, 310, static_cast<double>(storePeriod.getTotalSeconds()));
    for (auto it = variablesByCodeBegin(); it != variablesByCodeEnd(); ++it) {
        XCVSVariable* variable = it->second;
        XCVSStoreInfo* store = variable ? variable->getStoreInfo() : nullptr;
        if (!variable->getEnabled() || !store || store->getStoreCode() < 0)
            continue;
        layout.addRecordVariable(stdTypeOfCodeBits(static_cast<uint16_t>(store->getStoreType())),
                                 store->getStoreCode());
    }
    return writeStdFile(path, layout);
}

bool XCDriverEmbeddedDeviceGOJOS::readHistoryFile(HistoryRecordSet& records, const XCDateTime& from,
                                                  const XCDateTime& to, const wchar_t* path) {
    XCStdFile file(true);
    if (!path || !file.open(XCWString(path), true))
        return false;
    const int dateIndex = file.findRecordVariable(kDateVariable);
    if (dateIndex < 0)
        return false;
    const std::vector<HistoryRecordSet::Requested> requested = records.requestedVariables(*this);
    XCTimeSpan period;
    int first = -1;
    const int begun = beginHistoryRead(file, requested, from, to, period, first);
    if (begun < 0)
        return false;
    if (begun == 0)
        return true;
    const double periodSeconds = static_cast<double>(period.getTotalSeconds());

    // Per counter: its column and the raw count before the record read.
    struct CounterState {
        int index = -1;
        bool hasPrevious = false;
        double previous = 0.0;
    };
    CounterState state[8];
    for (int n = 1; n <= 8; ++n)
        state[n - 1].index = file.findRecordVariable(HistoryVars::kFirstCounterStoreCode + n - 1);

    // The counts before the first record: the record before it in this
    // file, else the last record of the previous month's file.
    if (first > 0) {
        if (file.readRecord(first - 1))
            for (CounterState& c : state)
                if (c.index >= 0) {
                    c.previous = file.getRecordDouble(c.index);
                    c.hasPrevious = true;
                }
    } else if (file.readRecord(first)) {
        XCDateTime date;
        file.getRecordDate(date);
        for (int n = 1; n <= 8; ++n)
            if (state[n - 1].index >= 0)
                state[n - 1].hasPrevious = findLastStdValueOfPreviousMonth(
                    date, HistoryVars::kFirstCounterStoreCode + n - 1, state[n - 1].previous);
    }

    for (int i = first, count = file.recordCount(); i < count; ++i) {
        if (!file.readRecord(i)) {
            // An unreadable record leaves its successor without a base.
            for (CounterState& c : state)
                c.hasPrevious = false;
            continue;
        }
        const XCDateTime time = gojosRowTime(file, dateIndex, period);
        if (time.isValid() && to <= time)
            break;
        double current[8];
        for (int n = 0; n < 8; ++n)
            current[n] = state[n].index >= 0 ? file.getRecordDouble(state[n].index) : 0.0;
        if (time.isValid() && from <= time) {
            HistoryRecordSet::Row* row = records.findOrInsertRecord(time);
            for (size_t k = 0; row && k < requested.size(); ++k) {
                const uint32_t code = requested[k].code;
                const int cell = requested[k].cell;
                double value = 0.0;
                if (code >= HistoryVars::kFirstCounter && code < HistoryVars::kFirstCounterBegin) {
                    const int n = static_cast<int>(code - HistoryVars::kFirstCounter);
                    if (state[n].index >= 0 && state[n].hasPrevious &&
                        gojosIncrease(state[n].previous, current[n], value))
                        row->setDouble(cell, value * counters[n].factor);
                } else if (code >= HistoryVars::kFirstCounterBegin && code < HistoryVars::kFirstCounterEnd) {
                    const int n = static_cast<int>(code - HistoryVars::kFirstCounterBegin);
                    if (state[n].index >= 0 && state[n].hasPrevious)
                        row->setDouble(cell, state[n].previous * counters[n].factor);
                } else if (code >= HistoryVars::kFirstCounterEnd && code < HistoryVars::kFirstFlow) {
                    const int n = static_cast<int>(code - HistoryVars::kFirstCounterEnd);
                    if (state[n].index >= 0)
                        row->setDouble(cell, current[n] * counters[n].factor);
                } else if (code >= HistoryVars::kFirstFlow && code < HistoryVars::kFirstOutput) {
                    // A rate over the record's own period (the file's header
                    // 310), which stays right after the save period changed.
                    const int n = static_cast<int>(code - HistoryVars::kFirstFlow);
                    if (state[n].index >= 0 && state[n].hasPrevious && periodSeconds > 0 &&
                        gojosIncrease(state[n].previous, current[n], value))
                        row->setDouble(cell, value * flows[n].factor * flows[n].time / periodSeconds);
                }
            }
        }
        for (int n = 0; n < 8; ++n)
            if (state[n].index >= 0) {
                state[n].previous = current[n];
                state[n].hasPrevious = true;
            }
    }
    return true;
}
