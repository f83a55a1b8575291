#pragma once

#include <cstdint>
#include <vector>

#include "datafiles/XCFile.h"
#include "foundation/time/XCDateTime.h"

class XCValue;

// The common body of the timed record files (EVA, LOG, EVE, the system-event
// and event record files): a header (by default the 34-byte header of
// EvaFileHeader; the layout is a constructor parameter) followed by
// fixed-length records sorted by time. Each record
// starts with a packed time stamp (big-endian, relative to the header's year
// base) and ends with its check: the 8-bit sum byte, or in checksum mode 1
// the CRC-16/MODBUS of the bytes before the last two, low byte first.
//
// One record buffer: a record is read into it, or built in it after
// newRecord and appended. Appends keep the file in time order: a record
// earlier than the last one (or equal to it, when equal dates are refused)
// is not written. The concrete classes give the record length, whether
// checksum mode 1 is accepted, and whether late records of the same opening
// are sorted in (rather than refused).
class XCTimedRecordFile : public XCFile {
public:
    // Where the header keeps its fields. The name text starts at byte 0;
    // the check is the header's last byte (mode 0) or last two (mode 1).
    struct HeaderLayout {
        int length;
        // Big-endian checksum mode; -1 when the format has none (mode 0).
        int modeOffset;
        // Big-endian stored year base (EvaFileHeader::yearOfStoredBase).
        int yearBaseOffset;
        int nameWidth; // at most 20
        int versionOffset;
        int versionWidth; // 0: no version text (at most 6)
        int deviceOffset;
        int deviceWidth; // 0: no device text (at most 12)
    };
    static const HeaderLayout kEvaHeaderLayout;

    ~XCTimedRecordFile() override;

    int open(const XCWString& path, bool readOnly) override;
    void close() override;
    bool isOpen() const override { return m_fd >= 0; }
    const XCDateTime& firstRecordDate() override { return m_firstDate; }
    const XCDateTime& lastRecordDate() override { return m_lastDate; }
    int recordCount() override { return m_count; }
    // Removes exactly the records dated from <= date < to (damaged records
    // lying between them go too). The file is rewritten beside itself,
    // replaced atomically and opened again. An empty period removes
    // nothing and succeeds; a read-only file fails.
    int deleteRecords(const XCDateTime& from, const XCDateTime& to) override;
    // Removes `count` records from index `first` the same way; 0 when the
    // range lies outside the file or the file is read-only.
    int removeRecords(int first, int count);

    // Loads the record into the buffer; 0 when the index is outside the
    // file, the read is short or the check fails.
    int readRecord(int index);
    // Prepares an empty record after the last whole record; 0 when the file
    // is read-only or closed.
    int newRecord();
    // Writes the record prepared by newRecord (1 without writing when
    // nothing was set). A failed write leaves the file at its old end.
    int appendRecord();
    // The first valid record at or after the date, for a date within the
    // file; before the first record mode 1 gives the first valid record,
    // after the last mode 2 gives the last valid record; otherwise -1.
    int findRecord(const XCDateTime& date, int mode);
    // The closed file gives 0; a read-only file 1 without doing anything;
    // otherwise the descriptor is opened again read-write and returned (-1
    // on failure, the file is then closed).
    int reopen();

    // The record's time stamp as Unix time.
    void getRecordTime(XCValue& value) const;
    double recordTime() const;
    // As a date-time of whole seconds; always 1.
    int getRecordDate(XCDateTime& date) const;
    // Packs the time with the file's year base. A time the stamp cannot
    // hold (before the year base, 64 years or more after it) is refused
    // with 0 and the record cannot be appended until a time is accepted.
    int setRecordTime(const XCValue& value);
    int setRecordTime(double unixTime);

    const XCWString& getPath() const { return m_path; }
    const char* getName() const { return m_name; }
    const char* getVersion() const { return m_version; }
    const char* getDevice() const { return m_device; }
    int getYearBase() const { return m_yearBase; }
    int getChecksumMode() const { return m_checksumMode; }
    int getRecordLength() const { return m_recordLength; }
    int getHeaderLength() const { return m_headerLength; }

protected:
    XCTimedRecordFile(int recordLength, int yearBase, bool rejectEqualDates, bool acceptsCrc,
                      bool sortsLateRecords);
    XCTimedRecordFile(const HeaderLayout& layout, int recordLength, int yearBase, bool rejectEqualDates);

    // Called by appendRecord once the record has passed the time-order
    // check, before its check byte is computed and it is written: a file
    // with a companion file stores there what belongs to the record and
    // notes its position in the record. False refuses the append.
    virtual bool completeRecord(uint8_t* record);

    // The steps of deleteRecords for a file with a companion file, which
    // must follow the records. beginDeletion comes first; adjustKeptRecord
    // sees every valid record that stays, in file order, before it is
    // written into the replacement (it may change the record; its check
    // byte is computed again); beforeReplace runs once the replacement is
    // complete, before it takes the file's place, and can refuse it;
    // afterReplace runs once it has. keptRecords is the record count of
    // the replacement. The record file is closed and opened
    // again after afterReplace.
    virtual void beginDeletion() {}
    virtual bool adjustKeptRecord(uint8_t* record);
    virtual bool beforeReplace(int keptRecords) {
        static_cast<void>(keptRecords);
        return true;
    }
    virtual void afterReplace() {}

    // The bytes of the record in the buffer (empty while closed).
    uint8_t* recordBytes() { return m_buffer.empty() ? nullptr : m_buffer.data(); }
    const uint8_t* recordBytes() const { return m_buffer.empty() ? nullptr : m_buffer.data(); }
    void markRecordChanged() { m_dirty = true; }
    bool isReadOnly() const { return m_readOnly; }

    // A record field of the buffer by its EvaValueCodec type code: read as
    // a double (0 when the file is closed), or written, which marks the
    // record as changed.
    double field(uint16_t type, int offset) const;
    void setField(uint16_t type, int offset, double value);

private:
    bool readRaw(int index, uint8_t* out) const;
    bool checkRecord(const uint8_t* bytes) const;
    void sealRecord(uint8_t* bytes) const;
    double timeOf(const uint8_t* bytes) const;
    bool writeAt(int64_t position, const uint8_t* bytes, size_t size);
    // Replaces the file with its bytes before the position followed by the
    // block, through a rewrite beside it; the descriptor is opened again.
    bool rewriteWithBlock(int64_t position, const std::vector<uint8_t>& block);
    void updateBounds(int insertedAt, double time);

    XCWString m_path;
    const HeaderLayout m_layout;
    char m_name[21] = {};
    char m_version[7] = {};
    char m_device[13] = {};
    XCDateTime m_firstDate;
    XCDateTime m_lastDate;
    int m_fd = -1;
    int m_count = 0;
    int m_headerLength = 34;
    int m_recordLength;
    int m_checksumMode = 0;
    int m_current = -1;
    int m_firstIndex = -1;
    int m_lastIndex = -1;
    std::vector<uint8_t> m_buffer;
    bool m_readOnly = false;
    bool m_dirty = false;
    bool m_rejectEqualDates;
    int m_yearBase;
    const int m_defaultYearBase;
    const bool m_acceptsCrc;
    const bool m_sortsLateRecords;
    // Set by newRecord, cleared by a read: the buffer is a new record.
    bool m_newRecord = false;
    bool m_timeSet = false;
    // Appended records may not be earlier than this date: the last record
    // date, or with late records sorted in the last date at open.
    XCDateTime m_floorDate;
};
