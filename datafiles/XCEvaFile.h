#pragma once

#include "datafiles/XCTimedRecordFile.h"

struct EvaFileHeader;

// The monthly event log of a device (extension "eva"): the event-file
// header followed by 10-byte records: packed time stamp (4), event group
// (2, signed), event code (2, signed), and the check (2): in checksum mode 0
// byte 8 is summed and byte 9 is the sum byte, in mode 1 the CRC of bytes
// 0..7. Both modes are read; new files are written in mode 0.
class XCEvaFile : public XCTimedRecordFile {
public:
    // rejectEqualDates: an append with the last record's time is refused.
    explicit XCEvaFile(bool rejectEqualDates = true);
    ~XCEvaFile() override;

    void getGroup(XCValue& value) const;
    double group() const;
    void getCode(XCValue& value) const;
    double code() const;
    // Store the value truncated to a 16-bit integer.
    void setGroup(const XCValue& value);
    void setGroup(double value);
    void setCode(const XCValue& value);
    void setCode(double value);

    // "<textId>IDS_nnnnn</textId>" as a narrow text value, nnnnn the text
    // number of the record's group and code.
    void getRecordText(XCValue& value) const;
    // The text number of an event group and code; 33800 for an unknown pair.
    static int textNumber(int group, uint16_t code);

protected:
    explicit XCEvaFile(bool rejectEqualDates, int yearBase);
};

// Creates a new event file holding only the header (checksum mode 0). An
// existing file is never overwritten: callers move it aside first
// (backupEvaFile). A failed header write removes the file again. 1 on
// success, 0 on failure.
int writeEvaFile(const XCWString& path, const EvaFileHeader& header);
// Moves an existing file aside to the name with its last character
// replaced by the first free digit 1 to 9 (".eva" becomes ".ev1"); when all
// nine exist the one with 9 is replaced. 1 when moved or when there was no
// file, else 0.
int backupEvaFile(const XCWString& path);
// Removes the file; 1 when it was removed.
int removeEvaFile(const XCWString& path);

// The "<textId>IDS_nnnnn</textId>" value of a text number.
void setEventTextValue(XCValue& value, int textNumber);
