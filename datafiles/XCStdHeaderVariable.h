#pragma once

#include <cstdint>

#include "datafiles/XCStdFile.h"
#include "model/values/XCValue.h"

// A header variable of an STD file: its code and the value stored once in
// the header.
class XCStdFile::XCStdHeaderVariable {
public:
    explicit XCStdHeaderVariable(uint16_t code = 0);
    virtual ~XCStdHeaderVariable();
    XCStdHeaderVariable(const XCStdHeaderVariable&) = default;
    XCStdHeaderVariable& operator=(const XCStdHeaderVariable&) = default;

    // Sets the value from the header bytes at the position (sample count 0).
    virtual bool decode(const uint8_t* bytes);
    void getValue(XCValue& out) const { out = m_value; }
    const XCValue& value() const { return m_value; }

    uint16_t code;

private:
    XCValue m_value;
};
