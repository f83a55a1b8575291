#pragma once

#include "datafiles/XCAnnotatedRecordFile.h"

class XCValue;

// The header a system-event file is created with: its text (cut to 20
// bytes or zero-padded) and year base.
struct SystemEventFileHeader {
    char text[20] = {};
    int yearBase = 2000;
    SystemEventFileHeader(const char* headerText, int base);
};

// The monthly file of the system events: a 24-byte header (text 20 bytes,
// year base 2 bytes big-endian, 0, sum byte) followed by 12-byte records:
// packed time stamp (4), event code (2), annotation offset (4) into the
// companion file (system-event variant), 0, sum byte. Records are appended
// in time order; a record as old as the last one is accepted.
class XCSystemEventFile : public XCAnnotatedRecordFile {
public:
    static constexpr int kHeaderLength = 24;
    static constexpr int kRecordLength = 12;

    XCSystemEventFile();
    ~XCSystemEventFile() override;

    // The low 16 bits of the code.
    void setCode(int code);
    int getCode() const;

    // The record as language-independent text markup ("<textId>IDS_nnnnn
    // </textId>", "<textStr>...</textStr>", "<textParams>...</textParams>")
    // in a narrow text value; the client resolves the keys.
    void getRecordText(XCValue& value);
    // The markup of a code and annotation (UTF-8).
    static XCString recordText(int code, const XCString& annotation);
};

// Creates the file with the header when it does not exist (an existing
// file is never truncated; one shorter than a header is replaced). 1 on
// success; a failed write removes the file again.
int createSystemEventFile(const XCWString& path, const SystemEventFileHeader& header);
