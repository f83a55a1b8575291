#pragma once

#include <memory>
#include <vector>

#include "datafiles/XCTvBaseFile.h"

class XCValue;

// A TVV data file: a 14-byte header, then self-describing records (length,
// date-time at 4, period seconds at 12, then field entries of a field word
// and its value bytes, then a check byte). An index file beside it lists the
// records in date order with their positions; a lost or damaged index is
// rebuilt from the data file when the file is opened.
class XCTvvFile : public XCTvBaseFile {
public:
    class XCTvvIndexFile;
    static constexpr int kHeaderLength = 14;
    static constexpr int kFirstFieldOffset = 16;

    explicit XCTvvFile(bool layout = false);
    ~XCTvvFile() override;

    int closeFile() override;
    int dateFieldOffset() const override { return 4; }
    int periodFieldOffset() const override { return 12; }
    int deleteRecordRange(const XCDateTime& from, const XCDateTime& to) override;
    void reset() override;

    // Creates the data file and its empty index; the data file must not
    // exist yet.
    bool create(const XCWString& path);
    bool newRecord(const XCDateTime& date, int periodSeconds);
    // Adds a field entry to the record being built: a text (code -10) takes
    // the size of its UTF-8 form, other codes their natural size.
    bool setField(int id, int type, const XCValue& value, StoredNumber* stored = nullptr) override;
    bool appendRecord();
    // Reads the record of index entry i and checks it.
    bool readRecord(int index);
    // Decodes the first field entry of the current record with that id.
    bool getRecordField(int id, int type, XCValue& value) const;
    int findRecord(const XCDateTime& date, int mode);
    // Rewrites the index from the data file; a read-only file keeps the
    // rebuilt entries in memory and writes nothing.
    bool rebuildIndex();
    // Length of the record being built or read (check byte included).
    int getRecordLength() const { return m_used + 1; }

protected:
    bool readHeader() override;

private:
    // Reads the record at the position into the buffer; 1 valid, 0 damaged
    // (its length is known), -1 when no length can be read there.
    int readRecordAt(int64_t position, int64_t fileSize, uint32_t& length);
    // Drops bytes past the last indexed record when they are a record cut
    // short (no whole record can be read there).
    bool cutPartialTail();
    // The cheap check of the index against the data file: the first entry
    // and the entry of the last record in the file name valid records of
    // their dates, and no whole record follows the last one indexed.
    bool indexDescribesRecords();

    int m_used = 0;
    std::unique_ptr<XCTvvIndexFile> m_index;
};
