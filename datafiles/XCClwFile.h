#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "datafiles/StdValueCodes.h"
#include "datafiles/XCFile.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/time/XCTimeSpan.h"
#include "model/values/XCValue.h"

// One open CLW data file: the closing records of an energy meter, in the
// header format of the STD files, each record keyed by its date (variable
// 313) and two key bytes (variables 3000 and 3001) and optionally followed
// by a block of samples. A sorted index file lies beside it.
//
// The writer starts a record with clearRecord, sets its values (numbers are
// scaled by the header's factors, dates given as Unix time) and appends it;
// readers find a record by date and key bytes and read records by index, in
// key order.
class XCClwFile : public XCFile {
public:
    class XCClwIndexFile;

    struct HeaderVariable {
        uint16_t code = 0;
        XCValue value;
    };
    struct RecordVariable {
        uint16_t code = 0;
        int offset = 0;
    };

    XCClwFile();
    ~XCClwFile() override;

    int open(const XCWString& path, bool readOnly) override;
    void close() override;
    bool isOpen() const override;
    const XCDateTime& firstRecordDate() override;
    const XCDateTime& lastRecordDate() override;
    int recordCount() override;
    // Removes exactly the records dated from <= date < to; the data file is
    // rewritten beside itself and replaced atomically, and the index is
    // rebuilt. 1 on success.
    int deleteRecords(const XCDateTime& from, const XCDateTime& to) override;

    // Records.
    bool clearRecord();
    // How the value went in, as XCStdFile's.
    StoredNumber setRecordValue(int index, const XCValue& value);
    StoredNumber setRecordDouble(int index, double value);
    void setRecordSamples(const std::vector<double>& samples);
    bool appendRecord();
    bool readRecord(int index, bool rebuildOnError = true);
    void getRecordValue(int index, XCValue& value) const;
    double getRecordDouble(int index) const;
    bool getRecordDate(XCDateTime& date) const;
    const std::vector<double>& getRecordSamples() const { return m_samples; }

    // Search: mode 1 at or before, 2 at or after, 3 nearest, any other
    // exact. -1 when none, -2 when the file has no variable 3020.
    int findRecord(const XCDateTime& date, int mode);
    int findRecord(const XCDateTime& date, uint8_t key1, uint8_t key2, int mode);
    int findRecordVariable(int identifier) const;
    int findHeaderVariable(int identifier) const;
    int findSampleVariable(int n) const;

    // Maintenance.
    bool readHeader();
    // Builds the index from the records: a read-write file replaces its
    // index file, a read-only one keeps the entries in memory and writes
    // nothing.
    bool rebuildIndex();
    // Closes and opens again the index and the data file of a read-write
    // file; the data file's descriptor (-1 when that failed).
    int reopen();
    // Moves a data file aside before it is replaced.
    static bool backupFile(const XCWString& path);

    const XCWString& getPath() const { return m_path; }
    const char* getName() const { return m_name; }
    const char* getVersion() const { return m_version; }
    int getYearBase() const { return m_yearBase; }
    const XCTimeSpan& getPeriod() const { return m_period; }
    unsigned getSampleCount() const { return m_sampleCount; }
    const std::vector<HeaderVariable>& headerVariables() const { return m_headerVars; }
    const std::vector<RecordVariable>& recordVariables() const { return m_recordVars; }
    // The factor F<identifier> (320 to 322, 393, 418 to 425, 466, 475, 479,
    // 480, 493 to 495); 1 for any other identifier.
    double scaleFactor(int identifier) const;

private:
    struct ScaleRule;
    ScaleRule scaleRuleOf(int identifier) const;
    double toStored(int index, double number) const;
    double fromStored(int index, double stored) const;
    void resetFactors();
    // Reads and checks the record at the position into the buffer.
    bool readRecordAt(int64_t position);
    // Size of the sample block after the record in the buffer (0 without).
    int64_t sampleBlockSize() const;
    uint32_t recordDateWord() const;
    uint8_t keyByte(int variable) const;
    // Visits every whole record of the data file (its sample block
    // included) in file order: visit(position, valid, blockSize). Returns
    // where the whole records end (the file size when nothing follows),
    // -1 on failure. cuttable tells whether the bytes from there on are no
    // more than one record cut short: fewer bytes than a record, or a valid
    // record whose block runs past the end of the file.
    int64_t walkRecords(const std::function<bool(int64_t, bool, int64_t)>& visit, bool& cuttable);
    // Where the record of index entry i ends, when that record is whole,
    // valid and has the entry's key; -1 otherwise.
    int64_t indexedRecordEnd(int i);
    // The cheap check of the index against the data file: the first entry
    // and the entry of the last record in the file name their records, and
    // no whole record follows the last one indexed. A record cut short at
    // the end is cut off (read-write) or left out (read-only).
    bool indexDescribesRecords();
    void cutPartialTail(int64_t at, int64_t fileSize);

    XCWString m_path;
    char m_name[11] = {};
    char m_version[7] = {};
    int m_fd = -1;
    bool m_readOnly = false;
    int m_fileVersion = 0;
    int m_headerLength = 0;
    int m_recordLength = 0;
    std::vector<HeaderVariable> m_headerVars;
    std::vector<RecordVariable> m_recordVars;
    std::vector<uint8_t> m_record;
    int m_currentRecord = -1;
    bool m_modified = false;
    int m_yearBase = 2000;
    XCTimeSpan m_period;
    unsigned m_sampleCount = 0;
    double m_factors[200];
    int m_var313 = -1;
    int m_sampleSizeVar = -1;
    int m_var3000 = -1;
    int m_var3001 = -1;
    std::vector<double> m_samples;
    std::unique_ptr<XCClwIndexFile> m_index;
};
