#pragma once

#include <list>

#include "datafiles/recordsets/EveLoggerDataRecord.h"
#include "foundation/sys/XCAnswerMemory.h"

class XCEveLoggerInfo;

// The rows of a device-event record set and a selected window of them.
// Normally in ascending date order with one row per date, so that events of
// one instant share a row. In the local variant every event is a row of its
// own, kept in the order the devices delivered them, and every window is the
// whole list.
//
// What its rows take counts for the answer its thread serves
// (XCAnswerMemory) until the list goes, as a logged set's rows do.
class EveLoggerDataRecordList {
public:
    typedef std::list<EveLoggerDataRecord> Rows;
    typedef Rows::iterator iterator;

    EveLoggerDataRecordList(const XCEveLoggerInfo* info, bool localVariant);
    EveLoggerDataRecordList(const EveLoggerDataRecordList&) = delete;
    EveLoggerDataRecordList& operator=(const EveLoggerDataRecordList&) = delete;
    ~EveLoggerDataRecordList();

    // The row of the date, created when absent (always created in the local
    // variant).
    EveLoggerDataRecord* findOrInsertRecord(const XCDateTime& date);
    // The row of the date; null when absent (always in the local variant).
    EveLoggerDataRecord* findRecord(const XCDateTime& date);
    // The window becomes the rows with from <= date < to (the whole list in
    // the local variant, whose count is left as it was).
    void selectWindow(const XCDateTime& from, const XCDateTime& to);

    iterator begin() { return m_rows.begin(); }
    iterator end() { return m_rows.end(); }
    size_t size() const { return m_rows.size(); }
    iterator windowBegin() const { return m_windowBegin; }
    iterator windowEnd() const { return m_windowEnd; }
    int windowCount() const { return m_windowCount; }
    // The last row; null for an empty list.
    EveLoggerDataRecord* lastRecord();
    bool isLocalVariant() const { return m_local; }

private:
    const XCEveLoggerInfo* m_info;
    bool m_local;
    Rows m_rows;
    iterator m_insertCursor;
    iterator m_windowBegin;
    iterator m_windowEnd;
    int m_windowCount;
    XCAnswerMemory::Hold m_held;
};
