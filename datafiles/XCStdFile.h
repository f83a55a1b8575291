#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "datafiles/RecordPeriodRuns.h"
#include "datafiles/StdValueCodes.h"
#include "datafiles/XCFile.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/time/XCTimeSpan.h"

class XCValue;

// One open STD data file: a self-describing header followed by fixed-length
// records, each optionally followed by a block of extra values, with a
// sorted index file beside it.
//
// The writer builds a record with newRecord and setRecordDouble /
// setRecordValue (the record date is variable 313, given as Unix time) and
// appends it; readers find a record by date and read records by index, in
// date order. Numbers are scaled by the header's scale factors.
class XCStdFile : public XCFile {
public:
    class XCStdIndexFile;
    class XCStdHeaderVariable;
    class XCStdRecordVariable;
    class XCStdExtraValue;
    class XCStdExtraValueVoltage;
    class XCStdExtraValueSamples;
    class XCStdExtraValueWaveFormX3;

    explicit XCStdFile(bool readOnly = false);
    ~XCStdFile() override;

    int open(const XCWString& path, bool readOnly) override;
    void close() override;
    bool isOpen() const override;
    const XCDateTime& firstRecordDate() override;
    const XCDateTime& lastRecordDate() override;
    int recordCount() override;
    // Removes exactly the records dated from <= date < to; the file is
    // rewritten beside itself and replaced atomically, and the index is
    // rebuilt. A read-only file fails and is left as it is.
    int deleteRecords(const XCDateTime& from, const XCDateTime& to) override;
    // Reads and checks the header; with withIndex opens the index file, or
    // rebuilds it when it is missing or does not match the records.
    virtual bool readHeader(bool withIndex);

    // Records.
    bool newRecord();
    // Sets a record variable of the new record and returns how the value
    // went in (a NaN as the no-value mark, a number beyond the variable's
    // type at its limit); Fits for an index out of range.
    StoredNumber setRecordValue(int index, const XCValue& value);
    StoredNumber setRecordDouble(int index, double value);
    bool appendRecord();
    bool readRecord(int index, bool retry = true);
    void getRecordValue(int index, XCValue& value) const;
    double getRecordDouble(int index) const;
    // A word of flags, a descriptor or a count as stored (scaled as
    // getRecordDouble scales), the integer types' mark of no value read as
    // its code rather than as NaN; other types truncated, NaN giving 0.
    int64_t getRecordInteger(int index) const;
    bool getRecordDate(XCDateTime& date) const;
    unsigned recordMilliseconds() const;
    unsigned recordSubKey() const;
    XCStdExtraValue* getExtraValue() const { return m_extra.get(); }
    // The bytes of the current record as stored (check byte included) and
    // of its extra-values block (empty when it has none or it was damaged).
    const std::vector<uint8_t>& getRecordBytes() const { return m_record; }
    const std::vector<uint8_t>& getRecordExtraBytes() const { return m_rawExtra; }
    // Keeps a copy of the block for the next append (null or a wrong kind
    // is logged and leaves none).
    void setExtraValues(const XCStdExtraValue* extra);

    // Search and metadata.
    int findRecord(const XCDateTime& date, int mode);
    int findRecord(const XCDateTime& date, unsigned subKey, int mode);
    int findRecordVariable(int identifier) const;
    int findHeaderVariable(int identifier) const;
    int findSampleVariable(int n) const;
    int readHeaderBytes(uint8_t* buffer);
    // Builds the index from the records of the data file. A read-write file
    // replaces its index file; a read-only one keeps the entries in memory
    // and writes nothing (the writer repairs the file at its next opening).
    bool rebuildIndex();

    // Moves a data file aside before it is replaced.
    static bool backupFile(const XCWString& path);

    const XCWString& getPath() const { return m_path; }
    const char* getName() const { return m_name; }
    const char* getVersion() const { return m_version; }
    int getYearBase() const { return m_yearBase; }
    const XCTimeSpan& getPeriod() const { return m_period; }
    // The periods of the records stored after the holder's period changed
    // within the month, read beside the file when it opened.
    const RecordPeriodRuns& periodRuns() const { return m_periodRuns; }
    RecordPeriodRuns& periodRuns() { return m_periodRuns; }
    unsigned getSampleCount() const { return m_sampleCount; }
    int getHeaderLength() const { return m_headerLength; }
    int getRecordLength() const { return m_recordLength; }
    int getFileVersion() const { return m_fileVersion; }
    int getExtraValuesType() const { return m_extraType; }
    bool wasIndexRebuilt() const { return m_indexRebuilt; }
    int headerVariableCount() const;
    int recordVariableCount() const;
    uint16_t headerVariableCode(int i) const;
    void getHeaderValue(int i, XCValue& value) const;
    uint16_t recordVariableCode(int i) const;

    // The scale factor F<identifier> of the header (320, 321, 322, 393 to
    // 425, 466, 475, 479, 480, 493 to 495, 4013, 4014, 4023 to 4040, 4075 to
    // 4084); 1 for any other identifier.
    double scaleFactor(int identifier) const;
    // What one stored unit of record variable `index` reads as: the number
    // getRecordDouble multiplies the stored number by (1 for a variable read
    // as stored, a date, or an index outside the record). A counter of
    // stored counts reads in steps of this size.
    double recordScale(int index) const;
    // The largest number record variable `index` holds, as read back: its
    // integer type's highest value times recordScale. 0 for a type that is
    // not an integer (nor the time kind), a date or an index outside the
    // record. A number beyond it is stored as this limit.
    double recordMaximum(int index) const;

private:
    struct ScaleRule;
    ScaleRule scaleRuleOf(int identifier) const;
    // The rule of record variable `index`, as worked out when the header was
    // read.
    ScaleRule recordRule(int index) const;
    double toStored(int index, double number) const;
    double fromStored(int index, double number) const;
    // Reads the record at the file position into the buffer; false on a
    // short read or a bad check byte. extraSize is its block's size.
    // walking: the record follows the one read last by readRecord, so the
    // bytes read ahead may serve it.
    bool readRecordAt(int64_t position, uint32_t& extraSize, bool walking);
    // Copies the record at the file position into the buffer from the
    // bytes read ahead, reading the next block from there when they do not
    // hold it; false when the file ends before the record does.
    bool readAheadInto(int64_t position);
    void dropReadAhead();
    void resetFactors();
    void setFactor(int identifier, double value);
    // Index key of the record in the buffer.
    bool recordKey(uint32_t key[3]) const;
    // Visits the whole records of the data file in file order:
    // visit(position, valid, extraSize). Returns where the whole records
    // end (the file size when nothing follows them), -1 when the file size
    // cannot be read. cuttable tells whether the bytes from there on are
    // no more than one record cut short: fewer bytes than a record, or a
    // valid record whose extra values run past the end of the file.
    int64_t walkWholeRecords(const std::function<bool(int64_t, bool, uint32_t)>& visit, bool& cuttable);
    // Where the record of index entry i ends, when that record is whole,
    // valid and has the entry's key; -1 otherwise.
    int64_t indexedRecordEnd(int i);
    // The cheap check of the index against the data file: the first entry
    // and the entry of the last record in the file name their records, and
    // no whole record follows the last one indexed. A record cut short at
    // the end is cut off (read-write) or left out (read-only).
    bool indexDescribesRecords();
    // Cuts the file at the position where a record cut short begins.
    void cutPartialTail(int64_t at, int64_t fileSize);

    // Bytes read ahead from the data file (read-only files only):
    // m_readAheadSize bytes of the file from m_readAheadStart on, none while
    // that is -1.
    static constexpr size_t kReadAheadBytes = 64 * 1024;
    std::vector<uint8_t> m_readAhead;
    int64_t m_readAheadStart = -1;
    size_t m_readAheadSize = 0;
    // The index of the record readRecord read last; -1 after any other read.
    int m_lastReadIndex = -1;
    std::unique_ptr<XCStdExtraValue> m_extra;
    bool m_indexRebuilt = false;
    XCWString m_path;
    char m_name[11] = {};
    char m_version[7] = {};
    int m_fd = -1;
    int m_headerLength = 0;
    int m_recordLength = 0;
    int m_fileVersion = 0;
    int m_currentRecord = -1;
    std::vector<XCStdHeaderVariable> m_headerVars;
    std::vector<XCStdRecordVariable> m_recordVars;
    // The scale rule of each record variable, in the same order.
    std::vector<ScaleRule> m_recordRules;
    std::vector<uint8_t> m_record;
    std::vector<uint8_t> m_rawExtra;
    bool m_readOnly = false;
    bool m_dirty = false;
    XCTimeSpan m_period;
    RecordPeriodRuns m_periodRuns;
    std::unique_ptr<XCStdIndexFile> m_index;
    double m_factors[300];
    int m_selector391 = 0;
    unsigned m_sampleCount = 0;
    int m_yearBase = 2000;
    int m_var313 = -1;
    int m_var474 = -1;
    int m_var362 = -1;
    int m_var343 = -1;
    int m_var976 = -1;
    int m_var342 = -1;
    int m_extraSizeVar = -1;
    int m_extraType = 0;
};
