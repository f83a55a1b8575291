#pragma once

#include "datafiles/XCAnnotatedRecordFile.h"

class XCGuid;

// The header an event record file is created with: its text (cut to 10
// bytes or zero-padded) and year base.
struct EventFileHeader {
    char text[10] = {};
    int yearBase = 2000;
    EventFileHeader(const char* headerText, int base);
};

// The monthly record file of one event (extension "suc"): a 14-byte header
// (text 10 bytes, year base 2 bytes big-endian, 0, sum byte) followed by
// 26-byte records: packed time stamp (4), the event's GUID (16: data1,
// data2 and data3 big-endian, then data4 in order, so the bytes spell the
// GUID's text form), state value (1: 1 ON, 2 OFF, 4 ACK), annotation offset
// (4) into the companion file (event variant), sum byte. Records are
// appended in time order; a record as old as the last one is accepted.
class XCEventFile : public XCAnnotatedRecordFile {
public:
    static constexpr int kHeaderLength = 14;
    static constexpr int kRecordLength = 26;
    enum StateValue { On = 1, Off = 2, Ack = 4 };

    XCEventFile();
    ~XCEventFile() override;

    void setEventId(const XCGuid& id);
    XCGuid getEventId() const;
    // The low 8 bits of the value.
    void setValue(int value);
    int getValue() const;
};

// Creates the file with the header when it does not exist (an existing
// file is never truncated; one shorter than a header is replaced). 1 on
// success; a failed write removes the file again.
int createEventFile(const XCWString& path, const EventFileHeader& header);
