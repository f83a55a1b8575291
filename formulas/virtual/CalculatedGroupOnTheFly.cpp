#include "formulas/virtual/CalculatedGroupOnTheFly.h"

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "datafiles/recordsets/LoggerDataRecord.h"
#include "datafiles/recordsets/LoggerDataRecordList.h"
#include "datafiles/recordsets/LoggerRecordStream.h"
#include "datafiles/recordsets/XCLoggerData.h"
#include "datafiles/recordsets/XCLoggerInfo.h"
#include "drivers/framework/DataFileNames.h"
#include "drivers/framework/XCDriverRegistry.h"
#include "foundation/sys/CSyncLock.h"
#include "formulas/XCEvaluator.h"
#include "formulas/XCPolaca.h"
#include "formulas/virtual/CalculatedGroupRecords.h"
#include "formulas/virtual/CalculatedGroupTime.h"
#include "formulas/virtual/RunningReadings.h"
#include "formulas/virtual/XCDriverVirtualCalculatedVariables.h"
#include "formulas/virtual/XCDriverVirtualDiscriminator.h"
#include "formulas/virtual/XCVirtualVariableCalculated.h"
#include "model/variables/XCVSVariable.h"

namespace {

// Any of the columns is set in the row.
bool anyCellSet(const LoggerDataRecord& row, const std::vector<int>& columns) {
    for (int column : columns)
        if (row.hasValue(column))
            return true;
    return false;
}

// What a group worked out over one slice of a record stream, carried on to
// the stream's next slice on the same thread: the readings and the totals
// after the sources' rows before the slice's end.
struct CarriedWork {
    unsigned long long stream = 0;
    const XCDriverVirtualCalculatedVariables* group = nullptr;
    XCDateTime end;
    std::vector<std::pair<const XCVirtualVariableCalculated*, int>> variables; // (variable, cell)
    std::vector<HistoryColumn> columns;
    std::unique_ptr<RunningReadings> readings;
    int month = -1;
};

// The works of the groups of the streams read last on this thread, the
// newest last: an answer of several groups carries each one's; a few are
// kept (an answer's streams, and the streams of their sources, are read one
// after the other).
const size_t kCarriedWorks = 8;
thread_local std::vector<CarriedWork> t_carried;

} // namespace

CalculatedGroupOnTheFly::CalculatedGroupOnTheFly(XCDriverVirtualCalculatedVariables& group)
    : m_group(group) {}

CalculatedGroupOnTheFly::~CalculatedGroupOnTheFly() {
    for (XCDriver* driver : m_held)
        releaseDriver(driver);
}

bool CalculatedGroupOnTheFly::pastGateOf(const XCVirtualVariableCalculated& calculated,
                                         XCDriverVirtualDiscriminator*& gate) {
    gate = nullptr;
    if (calculated.getGate().isNone())
        return calculated.getConditionReference().isEmpty();
    XCDriver* driver = findDriver(calculated.getGate().driverName());
    if (driver == nullptr)
        return false;
    m_held.push_back(driver);
    gate = dynamic_cast<XCDriverVirtualDiscriminator*>(driver);
    return gate != nullptr;
}

bool CalculatedGroupOnTheFly::computeOnTheFly(HistoryRecordSet& records, const XCDateTime& from,
                                              const XCDateTime& to) {
    if (!from.isValid() || !to.isValid())
        return false;
    const XCLoggerData* target = dynamic_cast<const XCLoggerData*>(&records);
    XCLoggerInfo sources;
    sources.setZeroWhenMissing(target != nullptr && target->info().zeroWhenMissing());
    gatherRequested(records, sources);

    XCLoggerData buffer;
    if (target != nullptr)
        buffer.setCellLimit(target->cellLimit());
    if (sources.variableCount() > 0 && !m_computed.empty()) {
        buffer.setInfo(sources);
        computeFromSources(records, from, to, buffer);
    }
    if (!m_constants.empty())
        fillConstants(records, from, to, buffer);
    return true;
}

void CalculatedGroupOnTheFly::gatherRequested(HistoryRecordSet& records, XCLoggerInfo& sources) {
    for (const HistoryRecordSet::Requested& requested : records.requestedVariables(m_group)) {
        XCVirtualVariableCalculated* calculated =
            m_group.findCalculatedVariable(XCDriver::makeHandle(requested.code));
        if (calculated == nullptr)
            continue;
        Computed entry;
        entry.calculated = calculated;
        entry.column = historyColumn(requested.cell, *calculated->getVariable(), calculated);
        if (calculated->isForced() || calculated->hasNoReferences()) {
            m_constants.push_back(entry);
            continue;
        }
        if (calculated->isInError())
            continue;
        XCEvaluator evaluator;
        evaluator.setExpression(calculated->getFormula());
        if (evaluator.compile() == -1)
            continue;
        std::vector<XCToken> references;
        evaluator.getPolaca().listVariableReferences(references);
        for (const XCToken& reference : references) {
            entry.references.push_back(reference.getText());
            if (sources.indexOfVariable(reference.getText()) < 0)
                sources.addVariable(reference.getText());
        }
        if (entry.column.incremental && !calculated->getGate().isCondition() &&
            !pastGateOf(*calculated, entry.gate))
            continue;
        m_computed.push_back(entry);
    }
}

void CalculatedGroupOnTheFly::computeFromSources(HistoryRecordSet& records, const XCDateTime& from,
                                                 const XCDateTime& to, XCLoggerData& buffer) {
    for (Computed& entry : m_computed)
        for (const XCWString& reference : entry.references)
            entry.columns.push_back(buffer.info().indexOfVariable(reference));
    // The sources are read from a day before the month of `from`: the
    // readings before the period's first row are the sources' own
    // (the last value of a source that is not a running total, the
    // month's sum of increments of one that is), so the first row
    // grows like any other and every split of a period answers the
    // same. They are read a slice at a time, each row worked out as it
    // comes, so that a month of sources costs one slice; sources that
    // cannot be read in parts are read whole, within the set's limit.
    // Within a record stream's slice that follows the one the group worked
    // out last on this thread, the work goes on from the end of that slice,
    // reading only this slice's sources; the rows at or past the slice's
    // end are left to the next.
    const unsigned long long stream = LoggerRecordStream::loadingStream();
    std::vector<std::pair<const XCVirtualVariableCalculated*, int>> variables;
    for (const Computed& entry : m_computed)
        variables.emplace_back(entry.calculated, entry.column.cell);
    CarriedWork previous;
    for (auto it = t_carried.begin(); it != t_carried.end(); ++it)
        if (it->stream == stream && it->group == &m_group) {
            previous = std::move(*it);
            t_carried.erase(it);
            break;
        }
    const bool carried = stream != 0 && previous.stream == stream && previous.end == from &&
                         previous.variables == variables && previous.readings;
    const XCDateTime monthStart = dataFileMonth(from, 0) - XCTimeSpan(1, 0, 0, 0, 0, 0);
    const XCDateTime start = carried ? from : monthStart;
    LoggerRecordStream sources(buffer.info(), start, to);
    // A variable answered as its increments takes, at each of its
    // sources' rows, the growth of its formula over the sources'
    // readings since the row before, by the rule its stored records
    // follow; the readings of a running total are its increments
    // summed. Any other variable is its formula over the row. Rows
    // before `from` only move the readings on.
    RunningReadings readings(buffer.info());
    int month = -1;
    if (carried) {
        readings = *previous.readings;
        month = previous.month;
        for (size_t i = 0; i < m_computed.size(); ++i)
            m_computed[i].column = previous.columns[i];
    }
    // Each formula's references are resolved once for this read, at its
    // first row, for the buffer's columns.
    std::vector<std::unique_ptr<XCPolacaRowScope>> scopes;
    for (size_t i = 0; i < m_computed.size(); ++i)
        scopes.emplace_back(new XCPolacaRowScope(buffer.info()));
    bool any = false;
    bool complete = true;
    const auto computeRow = [&](const LoggerDataRecord& source) {
        if (stream != 0 && !(source.date < to))
            return true;
        any = true;
        const int rowMonth = source.date.getYear() * 12 + source.date.getMonth();
        const bool newMonth = rowMonth != month;
        month = rowMonth;
        readings.advance(source, newMonth);
        HistoryRecordSet::Row* row = nullptr;
        if (!(source.date < from)) {
            row = records.findOrInsertRecord(source.date);
            if (row == nullptr) {
                complete = false;
                return false;
            }
        }
        for (size_t i = 0; i < m_computed.size(); ++i)
            computeAt(m_computed[i], source, newMonth, readings, buffer, *scopes[i], row);
        return true;
    };
    XCTimeSpan base;
    const bool sliced = sources.isSliceable();
    if (!sliced)
        buffer.setPeriod(start, to);
    // The formulas are told the period of the whole read, from its month.
    buffer.setRequestedPeriod(monthStart, to);
    if (sliced) {
        complete = sources.forEachRow(XCTimeSpan(), XCDateTime(), computeRow) && complete;
        base = sources.interval();
    } else {
        LoggerDataRecordList* list = buffer.recordsForPeriod(XCTimeSpan());
        if (list != nullptr)
            for (auto it = list->begin(); it != list->end() && computeRow(*it); ++it) {
            }
        complete = complete && !buffer.truncated();
        base = buffer.getRecordPeriod();
    }
    if (stream != 0 && complete) {
        CarriedWork work;
        work.stream = stream;
        work.group = &m_group;
        work.end = to;
        work.variables = variables;
        for (const Computed& entry : m_computed)
            work.columns.push_back(entry.column);
        work.readings.reset(new RunningReadings(readings));
        work.month = month;
        if (t_carried.size() >= kCarriedWorks)
            t_carried.erase(t_carried.begin());
        t_carried.push_back(std::move(work));
    }
    if (!any)
        return;
    if (base.getTotalSeconds() > 0) {
        m_group.m_records->setPeriod(base);
        if (spanShorter(base, records.getRecordPeriod()))
            records.setRecordPeriod(base);
    }
}

void CalculatedGroupOnTheFly::computeAt(Computed& entry, const LoggerDataRecord& source, bool newMonth,
                                        const RunningReadings& readings, XCLoggerData& buffer,
                                        XCPolacaRowScope& scope, HistoryRecordSet::Row* row) {
    HistoryColumn& column = entry.column;
    double x = 0.0;
    if (!column.incremental) {
        if (row != nullptr && entry.calculated->evaluateAt(&source, buffer, x, &scope))
            row->setDouble(column.cell, x);
        return;
    }
    // A month's first reading grows from the formula over
    // the readings before it when each of them was known;
    // else it only begins.
    if (newMonth) {
        double start = 0.0;
        if (readings.knownBefore(entry.columns) &&
            entry.calculated->evaluateAt(&readings.before(), buffer, start, &scope))
            column.total.setReference(start);
        else
            column.total.forget();
    }
    // A row none of its sources recorded adds nothing.
    if (!anyCellSet(source, entry.columns) ||
        !entry.calculated->evaluateAt(&readings.after(), buffer, x, &scope))
        return;
    double cell = 0.0;
    if (column.total.next(x, cell) && row != nullptr &&
        (entry.gate == nullptr ||
         entry.gate->pastState(entry.calculated->getGate().item(), source.date) == 1))
        row->setDouble(column.cell, cell);
}

void CalculatedGroupOnTheFly::fillConstants(HistoryRecordSet& records, const XCDateTime& from,
                                            const XCDateTime& to, XCLoggerData& buffer) {
    const XCTimeSpan step(0, 0, 1, 0, 0, 0);
    const XCDateTime now = nowUtc();
    const XCDateTime end = to < now ? to : now;
    if (spanShorter(step, records.getRecordPeriod()))
        records.setRecordPeriod(step);
    for (Computed& entry : m_constants) {
        XCVSVariable* variable = entry.calculated->getVariable();
        double value = 0.0;
        bool known = false;
        {
            CSyncLock lock(&m_group.driverMutex);
            if (m_group.lockOrReport(lock, L"variable") && variable->getValueStatus()) {
                variable->getValueDouble(value);
                known = true;
            }
        }
        if (!known && !entry.calculated->evaluateAt(nullptr, buffer, value))
            continue;
        // Bounded by the set's cell limit: a full set refuses the row.
        for (XCDateTime t = from; t < end; t += step) {
            HistoryRecordSet::Row* row = records.findOrInsertRecord(t);
            if (row == nullptr)
                break;
            row->setDouble(entry.column.cell, value);
        }
    }
}
