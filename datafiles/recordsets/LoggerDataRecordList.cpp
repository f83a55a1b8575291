/*
 * Keeps logged rows sorted by date and condenses them to periods. Rows enter through
 * findOrInsertRecord; selectWindow then marks the range that findNearestRecord searches and that
 * aggregateFrom reads from its source list. The window starts out empty, so it must be selected
 * before either is used. Cursors remember the last position, which keeps access in roughly
 * ascending date order from walking the whole list each time.
 */
#include "datafiles/recordsets/LoggerDataRecordList.h"

#include <iterator>
#include <vector>

#include "datafiles/recordsets/PeriodAccumulator.h"
#include "datafiles/recordsets/XCLoggerInfo.h"
#include "model/tables/VariableInfo.h"
#include "model/variables/XCVariable.h"

namespace {

const int32_t kLargestInterval = 2147483647;

// In days these are 31, 1 up to but not including 2, 7, and 91 or more. A span of 90000 seconds
// thus counts as a day, while 172800 (two days) is a fixed-length span.
bool isCalendarPeriod(int32_t s) {
    return s == 2678400 || (s >= 86400 && s < 172800) || s == 604800 || s >= 7862400;
}

} // namespace

void LoggerDataRecordList::periodOf(const XCDateTime& date, const XCTimeSpan& period,
                                    const XCDateTime& origin, XCDateTime& start, XCDateTime& next) {
    start = date;
    if (isCalendarPeriod(period.getTotalSeconds())) {
        // The next start is found by stepping past this one and rounding up to a boundary, not by
        // adding the span, because calendar periods such as months differ in length. The origin
        // plays no part here.
        start.truncateToPeriod(period);
        next = start + XCTimeSpan(0, 0, 0, 1, 0, 0);
        next.roundUpToPeriod(period);
    } else {
        if (origin.isValid()) {
            // With an origin at 00:10 and a period of one hour, 09:30 belongs to the period from
            // 09:10 to 10:10.
            const uint32_t originSeconds = origin.toUnixSeconds() - XCDateTime::kUnixEpochOffset;
            start.truncateToPeriod(period, &originSeconds);
        } else {
            start.truncateToPeriod(period);
        }
        next = start + period;
    }
}

LoggerDataRecordList::LoggerDataRecordList(const XCLoggerInfo* info, size_t maximumRows)
    : m_info(info), m_maximumRows(maximumRows), m_overflowed(false) {
    // Gives the iterators their end positions; until then they belong to no list and must not be
    // compared.
    reset(info);
}

LoggerDataRecordList::~LoggerDataRecordList() = default;

// The row limit and the overflow flag stay as they are, like the rows.
void LoggerDataRecordList::reset(const XCLoggerInfo* info) {
    m_info = info;
    m_windowCount = 0;
    m_hasInsertCursor = false;
    m_hasNearestCursor = false;
    m_insertCursor = m_rows.end();
    m_nearestCursor = m_rows.end();
    m_windowBegin = m_rows.end();
    m_windowEnd = m_rows.end();
    m_interval = XCTimeSpan(0, 0, 0, kLargestInterval, 0, 0);
    m_minimumGap = XCTimeSpan();
}

LoggerDataRecord* LoggerDataRecordList::findOrInsertRecord(const XCDateTime& date) {
    // A date at or after the cursor's cannot lie before the cursor, so the walk may start there;
    // an earlier date starts at the front.
    iterator at = m_rows.begin();
    if (m_hasInsertCursor && m_insertCursor != m_rows.end() && date >= m_insertCursor->date)
        at = m_insertCursor;
    while (at != m_rows.end() && at->date < date)
        ++at;
    // Checked before the limit, so a full list still returns rows it has. With a limit of 2 and
    // rows at 10 and 20, date 10 is found but 15 is refused.
    if (at != m_rows.end() && at->date == date) {
        m_insertCursor = at;
        m_hasInsertCursor = true;
        return &*at;
    }
    if (m_rows.size() >= m_maximumRows) {
        m_overflowed = true;
        return nullptr;
    }
    const int cells = m_info ? m_info->variableCount() : 0;
    m_insertCursor = m_rows.emplace(at, date, cells);
    // The row, its list node and its cells.
    m_held.add(sizeof(LoggerDataRecord) + 2 * sizeof(void*) +
               static_cast<size_t>(cells) * sizeof(LoggerDataRecord::Cell));
    m_hasInsertCursor = true;
    return &*m_insertCursor;
}

void LoggerDataRecordList::selectWindow(const XCDateTime& from, const XCDateTime& to) {
    // Starts at the previous window and steps back, then forward, to the first row not before the
    // start date, so neighbouring windows take few steps.
    iterator at = m_windowBegin == m_rows.end() ? m_rows.begin() : m_windowBegin;
    while (at != m_rows.begin() && std::prev(at)->date >= from)
        --at;
    while (at != m_rows.end() && at->date < from)
        ++at;
    m_windowBegin = at;
    m_windowCount = 0;
    // The interval is the upper bound of the gap and remains the answer for fewer than two rows.
    // With an interval of 60 s, rows at 0, 10 and 40 s give 10 s.
    m_minimumGap = m_interval;
    iterator previous = m_rows.end();
    while (at != m_rows.end() && at->date < to) {
        if (previous != m_rows.end()) {
            const XCTimeSpan gap = at->date - previous->date;
            if (gap < m_minimumGap)
                m_minimumGap = gap;
        }
        previous = at;
        ++m_windowCount;
        ++at;
    }
    m_windowEnd = at;
}

void LoggerDataRecordList::selectAll() {
    m_windowBegin = m_rows.begin();
    m_windowEnd = m_rows.end();
}

LoggerDataRecordList::iterator LoggerDataRecordList::findNearestRecord(const XCDateTime& date) {
    // Must come first: an empty window has no last row to step back to.
    if (m_windowBegin == m_windowEnd) {
        m_nearestCursor = m_windowEnd;
        m_hasNearestCursor = false;
        return m_windowEnd;
    }
    const iterator last = std::prev(m_windowEnd);
    iterator answer;
    if (date <= m_windowBegin->date) {
        answer = m_windowBegin;
    } else if (date >= last->date) {
        answer = last;
    } else {
        // The window's first row is before the date and its last row after
        // it; walk from the cursor to the last row at or before the date.
        iterator at = m_hasNearestCursor && m_nearestCursor != m_rows.end() ? m_nearestCursor : last;
        // The cursor may stem from an earlier window and lie on either side of the date. Both
        // walks still end, since the window has a row before the date and one after it.
        while (at->date > date)
            --at;
        while (std::next(at)->date <= date)
            ++at;
        const iterator after = std::next(at);
        // Between rows at 10 and 20, date 15 gives 10 and date 16 gives 20.
        answer = (at->date == date || date - at->date <= after->date - date) ? at : after;
    }
    m_nearestCursor = answer;
    m_hasNearestCursor = true;
    return answer;
}

XCDateTime LoggerDataRecordList::firstRecordDate() const {
    return m_rows.empty() ? XCDateTime() : m_rows.front().date;
}

void LoggerDataRecordList::aggregateFrom(LoggerDataRecordList& source, const XCTimeSpan& period,
                                         const XCDateTime& origin) {
    m_interval = period;
    const int columns = m_info ? m_info->variableCount() : 0;
    std::vector<PeriodAccumulator> accumulators;
    bool allDiscrete = columns > 0;
    for (int c = 0; c < columns; ++c) {
        VariableInfo info;
        XCVariable* variable = m_info->variableAt(c);
        // Without the info of every variable nothing is condensed: the list gets no rows, though
        // its interval is already set.
        if (!variable || !variable->getInfo(info))
            return;
        accumulators.emplace_back(info.aggregation);
        if (info.aggregation != PeriodAccumulator::Discrete)
            allDiscrete = false;
    }

    iterator at = source.windowBegin();
    const iterator end = source.windowEnd();
    while (at != end) {
        // With only discrete variables there is nothing to condense, so set values are copied at
        // their own dates and a row without any is dropped.
        if (allDiscrete) {
            for (int c = 0; c < columns; ++c) {
                const LoggerDataRecord::Cell* cell = at->cell(c);
                if (cell && cell->isSet)
                    if (LoggerDataRecord* row = findOrInsertRecord(at->date))
                        row->setValue(c, cell->value);
            }
            ++at;
            continue;
        }
        XCDateTime start, next;
        // With a period of one hour and no origin, rows at 10:05 and 10:40 are condensed into one
        // at 10:00, and a row at 11:00 opens the next group.
        periodOf(at->date, period, origin, start, next);
        for (PeriodAccumulator& a : accumulators)
            a.reset();
        // A row whose period cannot be computed forms a group of its own.
        do {
            // The body runs before the test, so each group takes at least one source row and the
            // outer loop advances even when the period is invalid.
            for (int c = 0; c < columns; ++c) {
                const LoggerDataRecord::Cell* cell = at->cell(c);
                if (!cell || !cell->isSet)
                    continue;
                PeriodAccumulator& a = accumulators[c];
                if (a.kind() == PeriodAccumulator::Discrete) {
                    // Discrete values keep their own date in a mixed set too, so the result can
                    // hold rows between the period starts.
                    if (LoggerDataRecord* row = findOrInsertRecord(at->date))
                        row->setValue(c, cell->value);
                } else {
                    a.add(cell->value);
                }
            }
            ++at;
        } while (at != end && start.isValid() && next.isValid() && at->date < next);
        // Without a valid start there is no date to file the accumulated values under; discrete
        // values were already written above.
        if (!start.isValid())
            continue;
        // When the list is full and has no row at this start, the period is left out and
        // overflowed() reports it.
        if (LoggerDataRecord* row = findOrInsertRecord(start))
            for (int c = 0; c < columns; ++c)
                accumulators[c].writePeriodValue(*row, c);
    }
}
