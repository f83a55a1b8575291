/*
 * Reads the rows of a list of variables over a period in slices of bounded size and hands them to
 * a callback raw, condensed to periods or as one summary row. The constructor binds the variables
 * and splits them into parts when some are read over another period; every walk then goes through
 * forEachSlice, which pulls slices with loadNextSlice or, for a split stream, walks the parts.
 * forEachRow builds on that walk, forEachSetRow on forEachRow, and fillCondensed on forEachSetRow.
 * The position m_nextBegin only moves forward, so a stream yields its rows once, and isSliceable
 * belongs before any reading.
 */
#include "datafiles/recordsets/LoggerRecordStream.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <vector>

#include "datafiles/recordsets/LoggerDataRecord.h"
#include "datafiles/recordsets/LoggerDataRecordList.h"
#include "datafiles/recordsets/PeriodAccumulator.h"
#include "datafiles/recordsets/XCLoggerData.h"
#include "foundation/text/VariableNames.h"
#include "model/tables/VariableInfo.h"
#include "model/variables/XCVariable.h"
#include "model/variables/shiftPeriodBack.h"

namespace {

// The start value of m_interval, in seconds: a shorter interval found in a slice replaces it, and
// while it stands no interval is known.
const int32_t kNoInterval = 2147483647;
// A slice spans at least a minute and at most a month.
const int kShortestSliceSeconds = 60;
const int kLongestSliceSeconds = 31 * 86400;
// The record period assumed of a variable that tells none.
const int kAssumedRecordSeconds = 60;

// Shared by all streams of the process, hence atomic. The cell count is copied when a stream is
// made, so a later change leaves running streams alone; the watch is looked up again before each
// slice.
std::atomic<size_t> g_defaultSliceCells{LoggerRecordStream::kDefaultSliceCells};
std::atomic<LoggerRecordStream::SliceWatch> g_sliceWatch{nullptr};

} // namespace

void LoggerRecordStream::setSliceWatch(SliceWatch watch) {
    g_sliceWatch.store(watch);
}

void LoggerRecordStream::setDefaultSliceCells(size_t cells) {
    g_defaultSliceCells = cells > 0 ? cells : 1;
}

// No slice is loaded here. m_sliceBegin stays unset, which interval() and forEachSlice take as the
// sign that reading has not begun, and m_slice starts as an empty set so that it can be asked for
// its rows at any time.
LoggerRecordStream::LoggerRecordStream(const XCLoggerInfo& info, const XCDateTime& begin,
                                       const XCDateTime& end, const std::vector<BackRange>& ranges)
    : m_info(info), m_begin(begin), m_end(end), m_nextBegin(begin), m_bound(new XCLoggerData()),
      m_slice(new XCLoggerData()), m_sliceCells(g_defaultSliceCells.load()), m_recordSeconds(0),
      m_interval(0, 0, 0, kNoInterval, 0, 0) {
    m_bound->setInfo(m_info);
    const XCLoggerInfo& bound = m_bound->info();
    // The shortest positive store period wins: with 900 and 60 seconds, slices are sized for 60,
    // so the densest variable does not overfill a slice.
    for (int c = 0; c < bound.variableCount(); ++c) {
        VariableInfo variable;
        XCVariable* v = bound.variableAt(c);
        if (v != nullptr && v->getInfo(variable) && variable.storePeriodSeconds > 0 &&
            (m_recordSeconds == 0 || variable.storePeriodSeconds < m_recordSeconds))
            m_recordSeconds = variable.storePeriodSeconds;
    }
    if (m_recordSeconds == 0)
        m_recordSeconds = kAssumedRecordSeconds;
    // Must come last, since the planning reads the bound variables and shares out m_sliceCells.
    makeParts(ranges);
}

// Groups the columns by the period they are read over and makes one inner stream per group. A
// plain name beside the same name one period back gives two parts, each filling its own column.
// The flag fits falls when some variable or period cannot be served this way; own rises when a
// single plain walk would not do.
void LoggerRecordStream::makeParts(const std::vector<BackRange>& ranges) {
    // The variables of each period, by their plain names, with the column
    // of the stream each fills.
    struct Planned {
        XCDateTime begin, end;
        bool plain = false;
        std::vector<std::pair<XCWString, int>> names;
    };
    std::vector<Planned> planned;
    bool fits = true;
    bool own = false;
    const XCLoggerInfo& bound = m_bound->info();
    for (int c = 0; c < bound.variableCount(); ++c) {
        const XCVariable* v = bound.variableAt(c);
        const XCWString& reference = v->getReference();
        XCWString scope, qualifier, goBack, count, device, variable;
        splitGoBackVariableName(reference, scope, qualifier, goBack, count, device, variable);
        int back = 0;
        XCWString plain(reference);
        if (goBack.equals(L"GOBACK") || v->isGoBack()) {
            // The count as the go-back loader reads it: leading digits,
            // above 0; a scoped name is read whole by its discriminator.
            const wchar_t* text = count.data();
            const long n =
                text != nullptr && *text >= L'0' && *text <= L'9' ? std::wcstol(text, nullptr, 10) : 0;
            if (!scope.isEmpty() || !goBack.equals(L"GOBACK") || n <= 0 || n > INT_MAX || device.isEmpty() ||
                variable.isEmpty()) {
                // Setting own as well keeps the early return below from treating the stream as a
                // plain one: it becomes composed with m_partsFit false, which isSliceable refuses.
                fits = false;
                own = true;
                continue;
            }
            back = static_cast<int>(n);
            m_looksBack = true;
            plain = XCWString();
            joinDotted(device, variable, plain);
        }
        XCDateTime b = m_begin, e = m_end;
        // A range given by the caller wins over the computed shift, for plain names (back 0) too.
        const auto given =
            std::find_if(ranges.begin(), ranges.end(), [&](const BackRange& r) { return r.back == back; });
        if (given != ranges.end()) {
            b = given->begin;
            e = given->end;
        } else if (back > 0) {
            shiftPeriodBack(m_begin, m_end, back, b, e);
        }
        own = own || back > 0 || !(b == m_begin) || !(e == m_end);
        // Columns with equal begin and end share a part, so their common period is read once.
        auto at = std::find_if(planned.begin(), planned.end(),
                               [&](const Planned& p) { return p.begin == b && p.end == e; });
        if (at == planned.end()) {
            planned.emplace_back();
            at = planned.end() - 1;
            at->begin = b;
            at->end = e;
        }
        at->plain = at->plain || back == 0;
        at->names.emplace_back(plain, c);
    }
    // All columns are plain names over the stream's own period, so no parts are made and the
    // stream loads its slices itself.
    if (!own)
        return;
    m_composed = true;
    for (const Planned& p : planned) {
        // A period that cannot be told loads nothing: the whole read says so.
        if (!fits || !p.begin.isValid() || !p.end.isValid() || !(p.begin < p.end)) {
            fits = false;
            break;
        }
        XCLoggerInfo info;
        info.setZeroWhenMissing(m_info.zeroWhenMissing());
        if (p.plain)
            info.setDocument(m_info.document());
        // A name asked for twice is read once; the pairs built below then send the one part column
        // to both stream columns.
        for (const auto& name : p.names)
            if (info.indexOfVariable(name.first) < 0)
                info.addVariable(name.first);
        Part part;
        part.stream.reset(new LoggerRecordStream(info, p.begin, p.end));
        for (const auto& name : p.names) {
            // The index is looked up in the inner stream's bound list, since binding can drop
            // names and so move the columns. A dropped name gives a negative index and makes the
            // whole stream unfit.
            const int from = part.stream->info().indexOfVariable(name.first);
            fits = fits && from >= 0;
            part.columns.emplace_back(from, name.second);
        }
        m_parts.push_back(std::move(part));
    }
    std::sort(m_parts.begin(), m_parts.end(),
              [](const Part& a, const Part& b) { return a.stream->m_begin < b.stream->m_begin; });
    // After the sort it is enough to compare neighbours. Periods that touch, one ending where the
    // next begins, are accepted; an overlap is not, because reading part after part would then
    // hand on dates out of order.
    for (size_t i = 1; i < m_parts.size(); ++i)
        fits = fits && !(m_parts[i].stream->m_begin < m_parts[i - 1].stream->m_end);
    // The parts' slices together hold about what one slice holds.
    for (Part& part : m_parts)
        part.stream->m_sliceCells = std::max<size_t>(1, m_sliceCells / m_parts.size());
    m_partsFit = fits && !m_parts.empty();
}

// Defined here because the header only declares XCLoggerData, and the unique_ptr members need the
// complete type to delete it.
LoggerRecordStream::~LoggerRecordStream() = default;

const XCLoggerInfo& LoggerRecordStream::info() const {
    return m_bound->info();
}

bool LoggerRecordStream::isSliceable() const {
    if (!m_begin.isValid() || !m_end.isValid() || !(m_begin < m_end))
        return false;
    if (m_composed) {
        if (!m_partsFit)
            return false;
        for (const Part& part : m_parts)
            if (!part.stream->isSliceable())
                return false;
    } else if (!m_bound->readsDeviceRecordsOnly()) {
        return false;
    }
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

// Fills one accumulator per column, in column order. A composed stream takes them from its parts,
// because there the go-back columns are read by their plain names; a column that no part fills
// makes the result false.
bool LoggerRecordStream::accumulatorsOf(std::vector<PeriodAccumulator>& out) const {
    const XCLoggerInfo& bound = m_bound->info();
    out.clear();
    if (m_composed) {
        // Each column as its part reads its variable.
        out.resize(static_cast<size_t>(bound.variableCount()));
        std::vector<bool> told(out.size(), false);
        for (const Part& part : m_parts) {
            std::vector<PeriodAccumulator> own;
            if (!part.stream->accumulatorsOf(own))
                return false;
            for (const auto& column : part.columns) {
                if (column.first < 0 || static_cast<size_t>(column.first) >= own.size())
                    return false;
                out[static_cast<size_t>(column.second)] = own[static_cast<size_t>(column.first)];
                told[static_cast<size_t>(column.second)] = true;
            }
        }
        return std::all_of(told.begin(), told.end(), [](bool t) { return t; });
    }
    for (int c = 0; c < bound.variableCount(); ++c) {
        VariableInfo variable;
        XCVariable* v = bound.variableAt(c);
        if (v == nullptr || !v->getInfo(variable))
            return false;
        out.emplace_back(variable.aggregation);
    }
    return true;
}

// Turns the cell budget into a length of time. With 8192 cells and 4 columns a slice holds 2048
// rows, which at 60 seconds each is 122880 seconds, about 34 hours. Until an interval is known the
// store period stands in. The lower bound also keeps the span above zero, without which
// loadNextSlice would not advance, and the upper one makes the cast to int fit.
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

// Slices are half-open and touch: each begins where the one before ended. Because the span is
// worked out anew each time, an interval learned from one slice sizes the next.
bool LoggerRecordStream::loadNextSlice() {
    if (!(m_nextBegin < m_end))
        return false;
    // Loaded once into a local, so that the pointer tested is the pointer called even if another
    // thread replaces the watch in between.
    const SliceWatch watch = g_sliceWatch.load();
    if (watch != nullptr && !watch()) {
        // Nothing more is read for this request: its answer is cut.
        m_nextBegin = m_end;
        return false;
    }
    const XCDateTime begin = m_nextBegin;
    XCDateTime end = begin + sliceSpan();
    // Cutting the last slice to m_end exactly is what lets forSliceRows recognise it by comparing
    // the two dates.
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
    // Marks the rows as still to be handed on, so a slice that interval() loaded is not lost to
    // the walk that follows.
    m_sliceFresh = true;
    return true;
}

// May load slices, but loses no rows: it moves on only from slices that are empty, and the one it
// stops at stays fresh for forEachSlice. If the period ends without an interval, the result is
// still kNoInterval seconds.
XCTimeSpan LoggerRecordStream::interval() {
    if (m_composed) {
        // The shortest of the parts', as one set of their rows has it.
        for (Part& part : m_parts) {
            const XCTimeSpan own = part.stream->interval();
            if (own < m_interval)
                m_interval = own;
        }
        return m_interval;
    }
    // Once handing on has begun, the shortest interval so far has to do: loading another slice
    // here would replace m_slice while its rows may be in use.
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
        // With slices 00:00 to 06:00 and 06:00 to 12:00, a row dated 06:00 is skipped in the first
        // and taken from the second, so it is not handed on twice. A slice that is both first and
        // last keeps all its rows.
        if ((!first && it->date < m_sliceBegin) || (!last && !(it->date < m_sliceEnd)))
            continue;
        if (!handler(*it))
            return false;
    }
    return true;
}

// Merges the parts into rows as wide as the whole stream. The handler is a std::function and not a
// template parameter because forEachSlice calls this method and this method calls forEachSlice
// with a new lambda: as templates the two would instantiate each other without end.
bool LoggerRecordStream::forEachPartRow(const std::function<bool(const LoggerDataRecord&)>& handler) {
    const int columns = m_bound->info().variableCount();
    // A row is handed on once a row of a later date comes: the last row of
    // a part and the first of the next may share their date.
    std::unique_ptr<LoggerDataRecord> held;
    for (Part& part : m_parts) {
        const bool going = part.stream->forEachSlice([&](const LoggerDataRecord& row) {
            if (held && !(held->date == row.date)) {
                const bool more = handler(*held);
                held.reset();
                if (!more)
                    return false;
            }
            if (!held)
                held.reset(new LoggerDataRecord(row.date, columns));
            // Only set cells are copied, so an unset one does not wipe out what another row of the
            // same date put into the held row.
            for (const auto& column : part.columns)
                if (const LoggerDataRecord::Cell* cell = row.cell(column.first))
                    if (cell->isSet)
                        held->setValue(column.second, cell->value);
            return true;
        });
        if (!going)
            return false;
        // A part read to its end holds its last slice no longer.
        part.stream->m_slice.reset(new XCLoggerData());
    }
    // The row still held has no later row to push it out and is handed on here.
    return !held || handler(*held);
}

// Hands on the current slice if it is still fresh, then loads and hands on the rest. False means
// that the handler stopped; a period without rows and a stream ended by the watch both give true.
template <typename Handler> bool LoggerRecordStream::forEachSlice(Handler handler) {
    if (m_composed)
        return forEachPartRow(handler);
    if (!m_sliceBegin.isValid() && !loadNextSlice())
        return true;
    do {
        if (m_sliceFresh && !forSliceRows(handler))
            return false;
    } while (loadNextSlice());
    return true;
}

// Takes one of three ways: rows as read, rows of discrete columns at their own dates, or one row
// per period. Without any record the interval is the largest span, so an ordinary period takes the
// first way and nothing is handed on.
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
            // A row without a set cell is passed over, and the walk goes on.
            return !any || handler(copy);
        });
    }
    // A period's row is handed on once a row of a later period comes (or
    // the records end), as LoggerDataRecordList::aggregateFrom groups them.
    bool open = false;
    bool first = true;
    XCDateTime start, next, from = origin;
    // Writes the group dated at the start of its period, not at its first record. Clearing open
    // first keeps the same group from being written again at the end.
    const auto close = [&]() {
        open = false;
        LoggerDataRecord row(start, columns);
        for (int c = 0; c < columns; ++c)
            accumulators[c].writePeriodValue(row, c);
        return handler(row);
    };
    const bool whole = forEachSlice([&](const LoggerDataRecord& row) {
        // The end of a period is exclusive. In a period from 10:00 to 10:15, rows at 10:00 and
        // 10:05 are gathered; one at 10:15 first closes the row dated 10:00 and then opens its own
        // period below.
        if (open && !(row.date < next) && !close())
            return false;
        // With go-back variables the periods count from the first record,
        // the earlier period's, when it comes before the origin.
        if (first && m_looksBack && from.isValid() && row.date.isValidCalendarTime() && row.date < from)
            from = row.date;
        first = false;
        if (!open) {
            LoggerDataRecordList::periodOf(row.date, period, from, start, next);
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
        // Without a known end no later row could close the group, so it is written at once.
        return next.isValid() || close();
    });
    return whole && (!open || close());
}

// An estimate by division: one day at a step of 900 seconds is 96 rows, with 4 columns 384 values,
// which exceeds a limit of 383 but not one of 384. For a composed stream the lengths of the parts
// are added up. A step of zero counts no rows, which also avoids dividing by it.
bool LoggerRecordStream::spanExceeds(const XCTimeSpan& period, size_t columns, size_t cellLimit) {
    const XCTimeSpan recorded = interval();
    const bool condensed = !(period <= recorded);
    const long long step = (condensed ? period : recorded).getTotalSeconds();
    long long rows = 0;
    if (step > 0 && m_composed) {
        for (const Part& part : m_parts)
            rows += (part.stream->m_end - part.stream->m_begin).getTotalSeconds() / step;
    } else if (step > 0) {
        rows = (m_end - m_begin).getTotalSeconds() / step;
    }
    return rows * static_cast<long long>(columns) > static_cast<long long>(cellLimit);
}

bool LoggerRecordStream::forEachSetRow(const std::vector<std::pair<int, int>>& cells, int columns,
                                       const XCTimeSpan& period,
                                       const std::function<bool(const LoggerDataRecord&)>& handler) {
    const bool condensed = !(period <= interval());
    std::unique_ptr<LoggerDataRecord> held;
    bool going = true;
    // The invalid origin also switches off the shift to the first record that forEachRow makes for
    // go-back variables, so the periods stay on one fixed grid.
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
    // The last row is still held when the walk ends; after a stop it must not be handed on.
    if (whole && going && held)
        going = handler(*held);
    return whole && going;
}

bool LoggerRecordStream::fillCondensed(XCLoggerData& set, const std::vector<std::pair<int, int>>& cells,
                                       const XCTimeSpan& period, size_t cellLimit) {
    if (spanExceeds(period, cells.size(), cellLimit))
        return false;
    // Taken before the walk, because later slices can lower m_interval; forEachSetRow makes its
    // choice by this same value.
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

// For "table", "rows" and 5000 the text begins "The table would show more than 5000 values (rows
// times variables)". snprintf cuts longer words to the buffer and still ends the string.
XCString LoggerRecordStream::tooLongRefusal(const char* answer, const char* parts, size_t limit) {
    char words[320];
    std::snprintf(
        words, sizeof words,
        "The %s would show more than %zu values (%s times variables): ask for a longer record period "
        "(period) or a shorter span (begin, end)",
        answer, limit, parts);
    return XCString(words);
}

// Uses the addToSummary and writeSummaryValue pair of the accumulators. A column without any value
// stays unset in the row, but a record in the period is enough for the row to be handed on.
bool LoggerRecordStream::summary(const std::function<void(const LoggerDataRecord&)>& handler) {
    const int columns = m_bound->info().variableCount();
    std::vector<PeriodAccumulator> accumulators;
    if (!accumulatorsOf(accumulators))
        return false;
    XCDateTime first;
    forEachSlice([&](const LoggerDataRecord& row) {
        // The first and last slices keep rows dated outside the period, so these are left out
        // here, as are rows of parts read over another period.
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
