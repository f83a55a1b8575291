#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "datafiles/RecordPeriodRuns.h"
#include "datafiles/StdValueCodes.h"
#include "datafiles/XCFile.h"
#include "foundation/time/XCDateTime.h"

// One open virtual data file: a short header (format text, record period,
// driver name) followed by records of a date and (identifier, value) pairs,
// so that a record can carry any set of variables; a sorted index file lies
// beside it. Numbers are little-endian; dates are Unix times as doubles.
//
// A writer opens read-write, starts a record with newRecord, sets its date
// first, adds values and appends it; a record with a date but no value is
// not written. A reader opens read-only, finds a start index and reads the
// records in date order.
class XCVirtualFile : public XCFile {
public:
    class XCVirtualIndexFile;

    // The value of an identifier a record does not hold.
    static const double kNoValue;

    XCVirtualFile();
    ~XCVirtualFile() override;

    // Opens an existing file and reads its header, opening its index or
    // rebuilding it when it is missing or unreadable. A read-write open also
    // cuts off a half-written record at the end left by an interrupted
    // append; a read-only open writes nothing (a rebuilt index stays in
    // memory). Failures are logged; 0 leaves the object closed.
    int open(const XCWString& path, bool readOnly) override;
    void close() override;
    bool isOpen() const override;
    // The first / last index entry's date in whole seconds, its microsecond
    // field set to the entry's first sub-key; invalid when there is none.
    const XCDateTime& firstRecordDate() override;
    const XCDateTime& lastRecordDate() override;
    int recordCount() override;
    // Removes exactly the records dated from <= date < to: the file is
    // rewritten beside itself and renamed over it, then opened again, which
    // rebuilds the index. 1 on success (also when nothing was in the period);
    // 0 for a read-only file, which is left as it is.
    int deleteRecords(const XCDateTime& from, const XCDateTime& to) override;

    // Records being written. newRecord is false for a read-only file.
    // setRecordDate and addValue append to the record body and throw
    // Domain::CoreExceptionNS::CoreException (code 0) on a file never
    // opened; addValue marks the record modified.
    // A NaN adds nothing (the identifier then reads as kNoValue); an
    // infinity is stored as the largest number of its sign. The answer says
    // how the value went in.
    bool newRecord();
    void setRecordDate(double unixTime);
    StoredNumber addValue(int32_t identifier, double value);
    // Writes a modified record at the end of the file and its index entry:
    // true when written or when there was nothing to write; false for a
    // read-only file, a date already in the file or a failed write, which
    // leaves both files as they were. Throws (code 0) on a closed file.
    bool appendRecord();

    // Reads record i (in index order) into the record body. With
    // rebuildOnError a record that cannot be read rebuilds the index once
    // and is tried again.
    bool readRecord(int i, bool rebuildOnError = true);
    bool readFirstRecord();
    bool readLastRecord();
    // The value of the first pair of the current body with the identifier;
    // kNoValue when none. Throws (code 0) on a file never opened.
    double getValue(int32_t identifier) const;
    // The date of the current body; throws (code 0) on a file never opened.
    double recordDateValue() const;
    // That date in whole seconds; true when it is a valid date.
    bool getRecordDate(XCDateTime& date) const;
    bool isModified() const { return m_modified; }
    // The record period of the header in seconds.
    int dataVersion() const { return m_storedPeriod; }
    // The periods of the records stored after the holder's period changed
    // within the month, read beside the file when it opened.
    const RecordPeriodRuns& periodRuns() const { return m_periodRuns; }
    RecordPeriodRuns& periodRuns() { return m_periodRuns; }
    // Index of a record by date: mode 1 at or before, 2 at or after, any
    // other mode only an exact match; -1 when none.
    int findRecord(const XCDateTime& date, int mode);

    bool readHeader();
    // Rebuilds the index from the records of the data file, in a single
    // rename; a half record at the end is left out. A read-only file keeps
    // the rebuilt entries in memory and writes nothing.
    bool rebuildIndex();
    // Closes and reopens the index and data files of a read-write file; the
    // new data descriptor, or -1.
    int reopen();
    // Moves a data file aside before it is replaced.
    static bool backupFile(const XCWString& path);

    const XCWString& getPath() const { return m_path; }
    int getHeaderLength() const { return m_headerLength; }
    // The header bytes as they stand in the file; false when they cannot
    // be read.
    bool readHeaderBytes(std::vector<uint8_t>& out) const;
    // The current record as it stands in the file: its size word and body;
    // false when no record is current.
    bool getRecordBytes(std::vector<uint8_t>& out) const;

private:
    void requireBuffer() const;
    void setUsedSize(size_t used);
    // Reads the size word and body of the record at the position; false
    // when either is short or the size is impossible.
    bool readRecordAt(int64_t position);
    // The end of the last whole record at or after `from`, walking the
    // size words; the file size when every record is whole.
    int64_t endOfWholeRecords(int64_t from, int64_t fileSize);
    void trimPartialTail();
    // Where the record of index entry i ends, when it is whole and carries
    // the entry's date; -1 otherwise.
    int64_t indexedRecordEnd(int i);
    // The cheap check of the index against the data file: the first entry
    // and the entry of the last record in the file name their records, and
    // no whole record follows the last one indexed.
    bool indexDescribesRecords();

    XCWString m_path;
    int m_fd = -1;
    bool m_readOnly = false;
    int m_headerLength = 0;
    int32_t m_storedPeriod = 0;
    RecordPeriodRuns m_periodRuns;
    std::vector<uint8_t> m_body;
    bool m_hasBuffer = false;
    size_t m_used = 0;
    int m_currentRecord = -1;
    bool m_modified = false;
    std::unique_ptr<XCVirtualIndexFile> m_index;
};
