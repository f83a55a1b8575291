#pragma once

#include "datafiles/XCTimedRecordFile.h"

struct EvaFileHeader;

// The events a device recorded itself, one month per file (extension
// "eve"): the event-file header (checksum mode 0 only) followed by 6-byte
// records: packed time stamp (4), event code (1, unsigned), sum byte (1).
//
// Records arriving late within one opening (earlier than records appended
// since the open, yet not earlier than the last record at open) are sorted
// in: the later records move up behind the new one.
class XCEveFile : public XCTimedRecordFile {
public:
    explicit XCEveFile(bool rejectEqualDates = true);
    ~XCEveFile() override;

    void getCode(XCValue& value) const;
    double code() const;
    // Stores the value truncated to an unsigned byte.
    void setCode(const XCValue& value);
    void setCode(double value);

    // "<textId>IDS_nnnnn</textId>" as a narrow text value, from the code and
    // the header's name.
    void getRecordText(XCValue& value) const;
    // The text number of a code in a file of the given header name.
    static int textNumber(const char* name, unsigned code);
};

// The same as writeEvaFile, backupEvaFile and removeEvaFile (".eve" is
// backed up as ".ev1").
int writeEveFile(const XCWString& path, const EvaFileHeader& header);
int backupEveFile(const XCWString& path);
int removeEveFile(const XCWString& path);
