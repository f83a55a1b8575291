#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/text/XCStringT.h"

// A 16-byte identifier (engine id, driver revisions, lock ids, action ids,
// resource GUIDs) with its text form
// "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", 36 characters.
//
// New GUIDs are random (version 4): lock ids act as tokens in request paths,
// so they must not be guessable from the clock or the host.
class XCGuid {
public:
    // Leaves the fields unset.
    XCGuid() {}
    XCGuid(uint32_t data1, uint16_t data2, uint16_t data3, const uint8_t data4[8]);
    XCGuid(uint32_t data1, uint16_t data2, uint16_t data3, uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3,
           uint8_t b4, uint8_t b5, uint8_t b6, uint8_t b7);
    XCGuid(const XCGuid& other) = default;
    XCGuid& operator=(const XCGuid& other) = default;

    // The all-zero GUID.
    static const XCGuid& nullGuid();

    // A new random GUID: data1, data2 and data3 are the UUID's first bytes
    // read big-endian, data4 its last eight bytes in order.
    static XCGuid makeRandom();
    // this = a new random GUID; true when it is not the null GUID.
    bool generate();

    // Reads 8-4-4-4-12 hexadecimal digits of either case joined by "-",
    // followed by the end of the text or a blank (anything may follow the
    // blank). Any other text, a null one included, gives the null GUID.
    XCGuid& parse(const wchar_t* text);
    XCGuid& parse(const XCWString& text) { return parse(text.data()); }

    // The upper-case text form into buffer (at least 37 bytes); returns it.
    char* toText(char* buffer) const;
    // The text form into buffer, cut to size wide characters counting the
    // terminator; returns buffer.
    wchar_t* toTextW(wchar_t* buffer, size_t size) const;

    bool isNull() const;
    void setNull();

    bool operator==(const XCGuid& other) const;
    bool operator!=(const XCGuid& other) const { return !(*this == other); }
    // By data1, data2, data3, then the bytes of data4 as unsigned values.
    bool operator<(const XCGuid& other) const;

    uint32_t data1() const { return m_data1; }
    uint16_t data2() const { return m_data2; }
    uint16_t data3() const { return m_data3; }
    const uint8_t* data4() const { return m_data4; }

private:
    uint32_t m_data1;
    uint16_t m_data2;
    uint16_t m_data3;
    uint8_t m_data4[8];
};

// The text form as a standard string.
std::wstring formatGuidStd(const XCGuid& guid);
std::string formatGuidStdA(const XCGuid& guid);
