#pragma once

#include <cstdint>

#include "datafiles/XCStdFile.h"

// A record variable of an STD file: its code and its byte offset in the
// record.
class XCStdFile::XCStdRecordVariable {
public:
    explicit XCStdRecordVariable(uint16_t c = 0, int o = 0) : code(c), offset(o) {}
    virtual ~XCStdRecordVariable();
    XCStdRecordVariable(const XCStdRecordVariable&) = default;
    XCStdRecordVariable& operator=(const XCStdRecordVariable&) = default;

    uint16_t code;
    int offset;
};
