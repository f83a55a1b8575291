#pragma once

#include <cstddef>
#include <list>

#include "datafiles/recordsets/LoggerDataRecord.h"
#include "foundation/sys/XCAnswerMemory.h"
#include "foundation/time/XCTimeSpan.h"

class XCLoggerInfo;

// The rows of a logged record set in ascending date order, no two with the
// same date, and a selected window of consecutive rows. The list either
// holds the rows as the devices delivered them or the same rows condensed
// to one period.
//
// A list holds at most `maximumRows` rows: findOrInsertRecord gives null for
// a new date once it is full and remembers that rows were refused. What its
// rows take counts for the answer its thread serves (XCAnswerMemory) until
// the list goes.
class LoggerDataRecordList {
public:
    typedef std::list<LoggerDataRecord> Rows;
    typedef Rows::iterator iterator;

    explicit LoggerDataRecordList(const XCLoggerInfo* info, size_t maximumRows);
    LoggerDataRecordList(const LoggerDataRecordList&) = delete;
    LoggerDataRecordList& operator=(const LoggerDataRecordList&) = delete;
    ~LoggerDataRecordList();

    // Takes the info, empties the window and the cursors and puts the
    // interval back to its largest value. Rows stay.
    void reset(const XCLoggerInfo* info);

    // The row of the date, created when absent; null when the list is full.
    LoggerDataRecord* findOrInsertRecord(const XCDateTime& date);
    // The window becomes the rows with from <= date < to.
    void selectWindow(const XCDateTime& from, const XCDateTime& to);
    // The window becomes the whole list (count and gap are not recomputed).
    void selectAll();
    // The row of the window nearest to the date (the earlier one at equal
    // distance); end() when the window is empty.
    iterator findNearestRecord(const XCDateTime& date);
    // The date of the first row; invalid for an empty list.
    XCDateTime firstRecordDate() const;

    // Fills this empty list from the window of the source, condensed to the
    // period; the origin (or an invalid date) anchors fixed-length periods.
    void aggregateFrom(LoggerDataRecordList& source, const XCTimeSpan& period, const XCDateTime& origin);
    // The start of the date's condensing period and the start of the next
    // one: a calendar span (a day, a week, a month, three months or a year)
    // on its boundaries, any other span counted from the origin (or from the
    // epoch when the origin is invalid).
    static void periodOf(const XCDateTime& date, const XCTimeSpan& period, const XCDateTime& origin,
                         XCDateTime& start, XCDateTime& next);

    iterator begin() { return m_rows.begin(); }
    iterator end() { return m_rows.end(); }
    size_t size() const { return m_rows.size(); }
    iterator windowBegin() const { return m_windowBegin; }
    iterator windowEnd() const { return m_windowEnd; }
    int windowCount() const { return m_windowCount; }
    XCTimeSpan minimumGap() const { return m_minimumGap; }
    XCTimeSpan interval() const { return m_interval; }
    void setInterval(const XCTimeSpan& span) { m_interval = span; }
    void setMaximumRows(size_t rows) { m_maximumRows = rows; }
    size_t maximumRows() const { return m_maximumRows; }
    // Rows were refused because the list was full.
    bool overflowed() const { return m_overflowed; }

private:
    const XCLoggerInfo* m_info;
    Rows m_rows;
    size_t m_maximumRows;
    bool m_overflowed;
    XCTimeSpan m_interval;
    XCTimeSpan m_minimumGap;
    iterator m_windowBegin;
    iterator m_windowEnd;
    int m_windowCount;
    bool m_hasInsertCursor;
    iterator m_insertCursor;
    bool m_hasNearestCursor;
    iterator m_nearestCursor;
    XCAnswerMemory::Hold m_held;
};
