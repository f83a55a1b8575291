#include "datafiles/recordsets/LoggerRecordStream.h"

#include <atomic>
#include <memory>
#include <cstdio>
#include <vector>

#include "datafiles/recordsets/LoggerDataRecord.h"
#include "datafiles/recordsets/LoggerDataRecordList.h"
#include "datafiles/recordsets/PeriodAccumulator.h"
#include "datafiles/recordsets/XCLoggerData.h"
#include "model/tables/VariableInfo.h"
#include "model/variables/XCVariable.h"

namespace {

const int32_t kNoInterval = 2147483647;
// A slice spans at least a minute and at most a month.
const int kShortestSliceSeconds = 60;
const int kLongestSliceSeconds = 31 * 86400;
// The record period assumed of a variable that tells none.
const int kAssumedRecordSeconds = 60;

std::atomic<size_t> g_defaultSliceCells{LoggerRecordStream::kDefaultSliceCells};
std::atomic<LoggerRecordStream::SliceWatch> g_sliceWatch{nullptr};

} // namespace

void LoggerRecordStream::setSliceWatch(SliceWatch watch) {
    g_sliceWatch.store(watch);
}

void LoggerRecordStream::setDefaultSliceCells(size_t cells) {
    g_defaultSliceCells = cells > 0 ? cells : 1;
}

LoggerRecordStream::LoggerRecordStream(const XCLoggerInfo& info, const XCDateTime& begin,
                                       const XCDateTime& end)
    : m_info(info), m_begin(begin), m_end(end), m_nextBegin(begin), m_bound(new XCLoggerData()),
      m_slice(new XCLoggerData()), m_sliceCells(g_defaultSliceCells.load()), m_recordSeconds(0),
      m_interval(0, 0, 0, kNoInterval, 0, 0) {
    m_bound->setInfo(m_info);
    const XCLoggerInfo& bound = m_bound->info();
    for (int c = 0; c < bound.variableCount(); ++c) {
        VariableInfo variable;
        XCVariable* v = bound.variableAt(c);
        if (v != nullptr && v->getInfo(variable) && variable.storePeriodSeconds > 0 &&
            (m_recordSeconds == 0 || variable.storePeriodSeconds < m_recordSeconds))
            m_recordSeconds = variable.storePeriodSeconds;
    }
    if (m_recordSeconds == 0)
        m_recordSeconds = kAssumedRecordSeconds;
}

LoggerRecordStream::~LoggerRecordStream() = default;

const XCLoggerInfo& LoggerRecordStream::info() const {
    return m_bound->info();
}

bool LoggerRecordStream::isSliceable() const {
    if (!m_begin.isValid() || !m_end.isValid() || !(m_begin < m_end) || !m_bound->readsDeviceRecordsOnly())
        return false;
    // Discrete values keep their own dates among condensed rows, which a
    // slice cannot place before the period's row is complete.
    std::vector<PeriodAccumulator> accumulators;
    if (!accumulatorsOf(accumulators))
        return false;
    size_t discrete = 0;
    for (const PeriodAccumulator& a : accumulators)
        discrete += a.kind() == PeriodAccumulator::Discrete ? 1 : 0;
    return discrete == 0 || discrete == accumulators.size();
}

bool LoggerRecordStream::accumulatorsOf(std::vector<PeriodAccumulator>& out) const {
    const XCLoggerInfo& bound = m_bound->info();
    out.clear();
    for (int c = 0; c < bound.variableCount(); ++c) {
        VariableInfo variable;
        XCVariable* v = bound.variableAt(c);
        if (v == nullptr || !v->getInfo(variable))
            return false;
        out.emplace_back(variable.aggregation);
    }
    return true;
}

XCTimeSpan LoggerRecordStream::sliceSpan() const {
    const int columns = m_bound->info().variableCount() > 0 ? m_bound->info().variableCount() : 1;
    const long long rows = static_cast<long long>(m_sliceCells / static_cast<size_t>(columns));
    const long long interval = m_interval.getTotalSeconds();
    const long long seconds = (rows > 0 ? rows : 1) * (interval < kNoInterval ? interval : m_recordSeconds);
    const long long bounded = seconds < kShortestSliceSeconds  ? kShortestSliceSeconds
                              : seconds > kLongestSliceSeconds ? kLongestSliceSeconds
                                                               : seconds;
    return XCTimeSpan(0, 0, 0, static_cast<int>(bounded), 0, 0);
}

bool LoggerRecordStream::loadNextSlice() {
    if (!(m_nextBegin < m_end))
        return false;
    const SliceWatch watch = g_sliceWatch.load();
    if (watch != nullptr && !watch()) {
        // Nothing more is read for this request: its answer is cut.
        m_nextBegin = m_end;
        return false;
    }
    const XCDateTime begin = m_nextBegin;
    XCDateTime end = begin + sliceSpan();
    if (end > m_end)
        end = m_end;
    // The rows of the slice before go first: one slice is held at a time.
    m_slice.reset(new XCLoggerData());
    m_slice->setInfo(m_info);
    m_slice->setPeriod(begin, end);
    m_sliceBegin = begin;
    m_sliceEnd = end;
    m_nextBegin = end;
    const XCTimeSpan interval = m_slice->rawRecords().interval();
    if (interval < m_interval)
        m_interval = interval;
    m_sliceFresh = true;
    return true;
}

XCTimeSpan LoggerRecordStream::interval() {
    if (!m_sliceFresh && m_sliceBegin.isValid())
        return m_interval;
    if (!m_sliceBegin.isValid())
        loadNextSlice();
    // Slices without a record tell nothing: the next one is read.
    while (m_interval.getTotalSeconds() == kNoInterval && m_slice->rawRecords().size() == 0 &&
           loadNextSlice()) {
    }
    return m_interval;
}

template <typename Handler> bool LoggerRecordStream::forSliceRows(Handler handler) {
    m_sliceFresh = false;
    const bool first = m_sliceBegin == m_begin;
    const bool last = m_sliceEnd == m_end;
    LoggerDataRecordList& rows = m_slice->rawRecords();
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        if ((!first && it->date < m_sliceBegin) || (!last && !(it->date < m_sliceEnd)))
            continue;
        if (!handler(*it))
            return false;
    }
    return true;
}

template <typename Handler> bool LoggerRecordStream::forEachSlice(Handler handler) {
    if (!m_sliceBegin.isValid() && !loadNextSlice())
        return true;
    do {
        if (m_sliceFresh && !forSliceRows(handler))
            return false;
    } while (loadNextSlice());
    return true;
}

bool LoggerRecordStream::forEachRow(const XCTimeSpan& period, const XCDateTime& origin,
                                    const std::function<bool(const LoggerDataRecord&)>& handler) {
    // The same choice as XCLoggerData::recordsForPeriod: rows as read when
    // the period is not longer than their interval.
    if (period <= interval())
        return forEachSlice([&](const LoggerDataRecord& row) { return handler(row); });
    const int columns = m_bound->info().variableCount();
    std::vector<PeriodAccumulator> accumulators;
    if (!accumulatorsOf(accumulators))
        return true;
    bool allDiscrete = columns > 0;
    for (const PeriodAccumulator& a : accumulators)
        allDiscrete = allDiscrete && a.kind() == PeriodAccumulator::Discrete;
    if (allDiscrete) {
        return forEachSlice([&](const LoggerDataRecord& row) {
            LoggerDataRecord copy(row.date, columns);
            bool any = false;
            for (int c = 0; c < columns; ++c) {
                const LoggerDataRecord::Cell* cell = row.cell(c);
                if (cell != nullptr && cell->isSet) {
                    copy.setValue(c, cell->value);
                    any = true;
                }
            }
            return !any || handler(copy);
        });
    }
    // A period's row is handed on once a row of a later period comes (or
    // the records end), as LoggerDataRecordList::aggregateFrom groups them.
    bool open = false;
    XCDateTime start, next;
    const auto close = [&]() {
        open = false;
        LoggerDataRecord row(start, columns);
        for (int c = 0; c < columns; ++c)
            accumulators[c].writePeriodValue(row, c);
        return handler(row);
    };
    const bool whole = forEachSlice([&](const LoggerDataRecord& row) {
        if (open && !(row.date < next) && !close())
            return false;
        if (!open) {
            LoggerDataRecordList::periodOf(row.date, period, origin, start, next);
            for (PeriodAccumulator& a : accumulators)
                a.reset();
        }
        for (int c = 0; c < columns; ++c) {
            const LoggerDataRecord::Cell* cell = row.cell(c);
            if (cell != nullptr && cell->isSet)
                accumulators[c].add(cell->value);
        }
        // A row whose period cannot be told is a group of its own, and
        // shows nothing.
        if (!start.isValid())
            return true;
        open = true;
        return next.isValid() || close();
    });
    return whole && (!open || close());
}

bool LoggerRecordStream::spanExceeds(const XCTimeSpan& period, size_t columns, size_t cellLimit) {
    const XCTimeSpan recorded = interval();
    const bool condensed = !(period <= recorded);
    const long long step = (condensed ? period : recorded).getTotalSeconds();
    const long long rows = step > 0 ? (m_end - m_begin).getTotalSeconds() / step : 0;
    return rows * static_cast<long long>(columns) > static_cast<long long>(cellLimit);
}

bool LoggerRecordStream::forEachSetRow(const std::vector<std::pair<int, int>>& cells, int columns,
                                       const XCTimeSpan& period,
                                       const std::function<bool(const LoggerDataRecord&)>& handler) {
    const bool condensed = !(period <= interval());
    std::unique_ptr<LoggerDataRecord> held;
    bool going = true;
    const bool whole = forEachRow(period, XCDateTime(), [&](const LoggerDataRecord& row) {
        if (held && !(held->date == row.date)) {
            going = handler(*held);
            held.reset();
            if (!going)
                return false;
        }
        // A condensed period has its row even when no value came of it.
        if (condensed && !held)
            held.reset(new LoggerDataRecord(row.date, columns));
        for (const auto& cell : cells) {
            const LoggerDataRecord::Cell* value = row.cell(cell.first);
            if (value == nullptr || !value->isSet)
                continue;
            if (!held)
                held.reset(new LoggerDataRecord(row.date, columns));
            held->setValue(cell.second, value->value);
        }
        return true;
    });
    if (whole && going && held)
        going = handler(*held);
    return whole && going;
}

bool LoggerRecordStream::fillCondensed(XCLoggerData& set, const std::vector<std::pair<int, int>>& cells,
                                       const XCTimeSpan& period, size_t cellLimit) {
    if (spanExceeds(period, cells.size(), cellLimit))
        return false;
    const XCTimeSpan recorded = interval();
    const bool condensed = !(period <= recorded);
    LoggerDataRecordList& list = set.rawRecords();
    set.setCellLimit(cellLimit);
    bool full = false;
    forEachSetRow(cells, set.info().variableCount(), period, [&](const LoggerDataRecord& row) {
        LoggerDataRecord* target = list.findOrInsertRecord(row.date);
        if (target != nullptr)
            for (const auto& cell : cells)
                if (const LoggerDataRecord::Cell* value = row.cell(cell.second))
                    if (value->isSet)
                        target->setValue(cell.second, value->value);
        full = list.overflowed();
        return !full;
    });
    list.setInterval(condensed ? period : recorded);
    return !full;
}

XCString LoggerRecordStream::tooLongRefusal(const char* answer, const char* parts, size_t limit) {
    char words[320];
    std::snprintf(
        words, sizeof words,
        "The %s would show more than %zu values (%s times variables): ask for a longer record period "
        "(period) or a shorter span (begin, end)",
        answer, limit, parts);
    return XCString(words);
}

bool LoggerRecordStream::summary(const std::function<void(const LoggerDataRecord&)>& handler) {
    const int columns = m_bound->info().variableCount();
    std::vector<PeriodAccumulator> accumulators;
    if (!accumulatorsOf(accumulators))
        return false;
    XCDateTime first;
    forEachSlice([&](const LoggerDataRecord& row) {
        if (row.date < m_begin || !(row.date < m_end))
            return true;
        if (!first.isValid())
            first = row.date;
        for (int c = 0; c < columns; ++c)
            if (const LoggerDataRecord::Cell* cell = row.cell(c))
                if (cell->isSet)
                    accumulators[c].addToSummary(cell->value);
        return true;
    });
    if (!first.isValid())
        return false;
    LoggerDataRecord row(first, columns);
    for (int c = 0; c < columns; ++c)
        accumulators[c].writeSummaryValue(row, c);
    handler(row);
    return true;
}
