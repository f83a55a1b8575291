/*
 * Keeps event rows in a linked list, so row pointers and iterators handed out stay valid while
 * further rows are inserted. In the sorted variant a search walks forward from the last row found
 * or inserted, or from the front when the date is earlier. selectWindow marks a range by two
 * iterators, which are the list's end until it is first called.
 */
#include "datafiles/recordsets/EveLoggerDataRecordList.h"

#include "datafiles/recordsets/XCEveLoggerInfo.h"

EveLoggerDataRecordList::EveLoggerDataRecordList(const XCEveLoggerInfo* info, bool localVariant)
    : m_info(info), m_local(localVariant), m_insertCursor(m_rows.end()), m_windowBegin(m_rows.end()),
      m_windowEnd(m_rows.end()), m_windowCount(0) {}

EveLoggerDataRecordList::~EveLoggerDataRecordList() = default;

namespace {

// What a new row takes: the row, its list node and, per variable, its list
// of values with the one value an event row mostly holds.
size_t eveRowBytes(int entries) {
    // The two pointers stand for the links of the list node. Further values appended to a row
    // later are not counted.
    return sizeof(EveLoggerDataRecord) + 2 * sizeof(void*) +
           static_cast<size_t>(entries) * (sizeof(std::vector<XCValue>) + sizeof(XCValue));
}

} // namespace

EveLoggerDataRecord* EveLoggerDataRecordList::findOrInsertRecord(const XCDateTime& date) {
    const int entries = m_info ? m_info->variableCount() : 0;
    if (m_local) {
        m_insertCursor = m_rows.emplace(m_rows.end(), date, entries);
        m_held.add(eveRowBytes(entries));
        return &*m_insertCursor;
    }
    // Rows before the cursor are all earlier than it, so a date at or after the cursor's cannot be
    // among them and the walk may start there.
    iterator at = m_rows.begin();
    if (m_insertCursor != m_rows.end() && date >= m_insertCursor->date())
        at = m_insertCursor;
    while (at != m_rows.end() && at->date() < date)
        ++at;
    if (at != m_rows.end() && at->date() == date) {
        m_insertCursor = at;
        return &*at;
    }
    // The new row goes before the first later one, which keeps the order: 15 added to 10, 20 lands
    // between them.
    m_insertCursor = m_rows.emplace(at, date, entries);
    m_held.add(eveRowBytes(entries));
    return &*m_insertCursor;
}

EveLoggerDataRecord* EveLoggerDataRecordList::findRecord(const XCDateTime& date) {
    if (m_local)
        return nullptr;
    iterator at = m_rows.begin();
    // Same shortcut as in findOrInsertRecord, but a lookup leaves the cursor where it is.
    if (m_insertCursor != m_rows.end() && date >= m_insertCursor->date())
        at = m_insertCursor;
    while (at != m_rows.end() && at->date() < date)
        ++at;
    return at != m_rows.end() && at->date() == date ? &*at : nullptr;
}

void EveLoggerDataRecordList::selectWindow(const XCDateTime& from, const XCDateTime& to) {
    if (m_local) {
        m_windowBegin = m_rows.begin();
        m_windowEnd = m_rows.end();
        return;
    }
    iterator at = m_rows.begin();
    while (at != m_rows.end() && at->date() < from)
        ++at;
    m_windowBegin = at;
    m_windowCount = 0;
    while (at != m_rows.end() && at->date() < to) {
        ++m_windowCount;
        ++at;
    }
    m_windowEnd = at;
}

EveLoggerDataRecord* EveLoggerDataRecordList::lastRecord() {
    return m_rows.empty() ? nullptr : &m_rows.back();
}
