#pragma once

#include <map>
#include <vector>

#include "datafiles/XCTvBaseFile.h"

class XCValue;

// A TVF data file: a header declaring the fields (id and size each), then
// records of one length: date-time at 0, period seconds at 8, the fields from
// 12 in declaration order, a check byte at the end. Records are kept in date
// order: appending a record not newer than the last replaces the records
// from its date on.
class XCTvfFile : public XCTvBaseFile {
public:
    struct Field {
        int id = 0;
        int position = 0;
        int size = 0;
        int offset = 0;
    };

    explicit XCTvfFile(bool layout = false);
    ~XCTvfFile() override;

    int dateFieldOffset() const override { return 0; }
    int periodFieldOffset() const override { return 8; }
    int deleteRecordRange(const XCDateTime& from, const XCDateTime& to) override;
    void reset() override;

    // Declares a field by type code (-9 to -1) or size (above 0); refused for
    // an open layout object, a repeated id, an id below 1 or a size that
    // does not fit the field word.
    bool addField(int id, int codeOrSize);
    // Creates the file from the layout; it must not exist yet.
    bool create(const XCWString& path);
    // Key 0 or below: the field at position -key; above 0: the field with
    // that id. Null when none.
    const Field* findField(int key) const;
    int fieldSize(int key) const;
    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    int getRecordLength() const { return m_recordLength; }
    int getHeaderLength() const { return static_cast<int>(m_headerLength); }

    bool newRecord(const XCDateTime& date, int periodSeconds);
    bool setField(int key, int type, const XCValue& value, StoredNumber* stored = nullptr) override;
    bool appendRecord();
    bool readRecord(int index);
    // Decodes the field of the current record with the given type; false
    // when no field has the key or it does not decode.
    bool getRecordField(int key, int type, XCValue& value) const;
    int findRecord(const XCDateTime& date, int mode);

protected:
    bool readHeader() override;

private:
    bool readRecordAt(int index, std::vector<uint8_t>& into) const;
    bool dateOfRecord(int index, XCDateTime& date) const;
    // Re-reads count and first and last dates from the file size.
    bool scanRecords();
    // Replaces the records from the date on by the record: the file is
    // rewritten beside itself and renamed over the old one.
    bool replaceFrom(const XCDateTime& date, const std::vector<uint8_t>& record);

    std::vector<Field> m_fields;
    std::map<int, int> m_byId;
    int m_recordLength = 0;
};
