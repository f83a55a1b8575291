#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "datafiles/XCVirtualFile.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/time/XCTimeSpan.h"

class HistoryRecordSet;
class XCDriverVirtualCalculatedVariables;
struct HistoryColumn;

// The stored history of a saving calculated-variables group: one record a
// period, when a value changed, into its monthly virtual data files, read
// back as history (a counter's or incremental variable's readings answered
// as their increments), and the last stored values its counters resume
// from. The store time, the new-data flag and the period are shared between
// the group's thread, the tick thread and history requests.
class CalculatedGroupRecords {
public:
    explicit CalculatedGroupRecords(XCDriverVirtualCalculatedVariables& group);

    XCTimeSpan period() const;
    void setPeriod(const XCTimeSpan& period);
    XCDateTime nextStoreTime() const;
    // At a load: the period, no record due and no new data.
    void reset(const XCTimeSpan& period);
    // At a start: the first record is due at the next period boundary.
    void scheduleFirst();
    // The group's thread published a changed value (called with the
    // driver mutex held: the store mutex is taken last, never held while
    // another lock is taken).
    void markNewData();

    // Writes the record when it is due and a value changed since the last,
    // under the group's file lock. A record due while another holds it (the
    // editor's import, moving the group's files until it holds or is
    // undone) is kept with its date and written, with the values gathered
    // until then, at the first tick that finds the files free.
    void onSecondTick(const XCDateTime& now);
    void buildSnapshot();
    bool writeRecord(const XCDateTime& time);

    // The records of [from, to) from the monthly files.
    bool queryStored(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to);
    bool readHistoryFile(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to,
                         const wchar_t* path);

    // The newest of the group's data files that holds a record, from this
    // month back, left open, and how many months back it is.
    struct NewestFile {
        XCVirtualFile file;
        int back = 0;
        XCDateTime lastRecord;
    };
    void findNewestRecord(const XCDateTime& now, NewestFile& newest) const;
    // The last stored value of each code: the last record that holds it (a
    // record may lack a value its formula could not give), by the readers'
    // own search back through the records and the months before.
    std::map<int32_t, double> lastStoredValues(const XCDateTime& now, NewestFile& newest,
                                               const std::vector<int32_t>& codes) const;

private:
    // The snapshot's values a formula that cannot work would give (their
    // codes in failing), and the empty values of the others that have one.
    void evaluateEmptyValues(std::map<uint32_t, double>& emptyValues, std::set<uint32_t>& failing);
    // The columns of the requested variables that the group stores.
    std::vector<HistoryColumn> storedColumns(HistoryRecordSet& records);
    // The reading of each incremental column before the record start: the
    // last one that holds it, in the file or the files of up to
    // kRunningTotalMonthsBack (11) months before.
    void setReadingsBefore(XCVirtualFile& file, int start, const XCTimeSpan& span,
                           std::vector<HistoryColumn>& columns);

    XCDriverVirtualCalculatedVariables& m_group;
    mutable std::mutex m_storeMutex;
    XCDateTime m_nextStoreTime;
    bool m_newData = false;
    // The date of a record kept while the files were held (the tick
    // thread's own); invalid when none.
    XCDateTime m_keptRecord;
};
