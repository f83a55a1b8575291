/*
 * Makes, reads, prints and compares 16-byte GUIDs. The first eight bytes are held as three numbers
 * and the last eight as an array; makeRandom and parse both assemble the numbers high byte first,
 * which is the order toText prints them in. The all-zero GUID stands for "none": parse leaves it
 * after unreadable text and isNull tests for it. The wide and string forms go through toText, so
 * they share one format.
 */
#include "foundation/codec/XCGuid.h"

#include <cstdio>
#include <cstring>
#include <uuid/uuid.h>

// The fields add up to 4 + 2 + 2 + 8 bytes; a virtual method or a further field would break this.
static_assert(sizeof(XCGuid) == 16, "a GUID is 16 bytes");

namespace {

int hexValue(wchar_t c) {
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    return -1;
}

} // namespace

XCGuid::XCGuid(uint32_t data1, uint16_t data2, uint16_t data3, const uint8_t data4[8])
    : m_data1(data1), m_data2(data2), m_data3(data3) {
    std::memcpy(m_data4, data4, sizeof m_data4);
}

XCGuid::XCGuid(uint32_t data1, uint16_t data2, uint16_t data3, uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3,
               uint8_t b4, uint8_t b5, uint8_t b6, uint8_t b7)
    : m_data1(data1), m_data2(data2), m_data3(data3), m_data4{b0, b1, b2, b3, b4, b5, b6, b7} {}

const XCGuid& XCGuid::nullGuid() {
    static const XCGuid null(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    return null;
}

XCGuid XCGuid::makeRandom() {
    uuid_t u;
    uuid_generate_random(u);
    // Bytes 12 34 56 78 become 0x12345678, so the text starts with "12345678" on a machine of
    // either byte order.
    const uint32_t data1 = (static_cast<uint32_t>(u[0]) << 24) | (static_cast<uint32_t>(u[1]) << 16) |
                           (static_cast<uint32_t>(u[2]) << 8) | u[3];
    const uint16_t data2 = static_cast<uint16_t>((u[4] << 8) | u[5]);
    const uint16_t data3 = static_cast<uint16_t>((u[6] << 8) | u[7]);
    return XCGuid(data1, data2, data3, u + 8);
}

bool XCGuid::generate() {
    *this = makeRandom();
    return !isNull();
}

XCGuid& XCGuid::parse(const wchar_t* text) {
    // The fields stay null until the whole text has been checked, so a failure at any point
    // returns the null GUID.
    setNull();
    if (!text)
        return *this;
    uint8_t bytes[16];
    int count = 0;
    for (int i = 0; i < 36; ++i) {
        // Digits pair up cleanly because every group between dashes has an even length. A text
        // that ends early stops the loop at its terminator, which is neither a dash nor a digit,
        // so nothing past it is read.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != L'-')
                return *this;
            continue;
        }
        const int high = hexValue(text[i]);
        if (high < 0)
            return *this;
        const int low = hexValue(text[++i]);
        if (low < 0)
            return *this;
        bytes[count++] = static_cast<uint8_t>((high << 4) | low);
    }
    // A space may end the GUID, and what follows it is ignored; a 37th character of another kind
    // refuses the text.
    if (text[36] != L'\0' && text[36] != L' ')
        return *this;
    m_data1 = (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
              (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3];
    m_data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
    m_data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
    std::memcpy(m_data4, bytes + 8, sizeof m_data4);
    return *this;
}

char* XCGuid::toText(char* buffer) const {
    // The buffer must hold 37 characters: 32 digits, 4 dashes and the terminator.
    std::snprintf(buffer, 37, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  static_cast<unsigned>(m_data1), static_cast<unsigned>(m_data2),
                  static_cast<unsigned>(m_data3), m_data4[0], m_data4[1], m_data4[2], m_data4[3], m_data4[4],
                  m_data4[5], m_data4[6], m_data4[7]);
    return buffer;
}

wchar_t* XCGuid::toTextW(wchar_t* buffer, size_t size) const {
    if (!buffer || size == 0)
        return buffer;
    char text[37];
    toText(text);
    size_t i = 0;
    // Room for the terminator is kept, so a small buffer gets a cut text: size 9 yields the first
    // eight digits.
    for (; i + 1 < size && text[i]; ++i)
        buffer[i] = static_cast<wchar_t>(text[i]);
    buffer[i] = L'\0';
    return buffer;
}

bool XCGuid::isNull() const {
    return *this == nullGuid();
}

void XCGuid::setNull() {
    *this = nullGuid();
}

bool XCGuid::operator==(const XCGuid& other) const {
    return m_data1 == other.m_data1 && m_data2 == other.m_data2 && m_data3 == other.m_data3 &&
           std::memcmp(m_data4, other.m_data4, sizeof m_data4) == 0;
}

// Numbers are compared first and then the bytes as unsigned values, which sorts GUIDs in the same
// order as their toText forms and agrees with operator==.
bool XCGuid::operator<(const XCGuid& other) const {
    if (m_data1 != other.m_data1)
        return m_data1 < other.m_data1;
    if (m_data2 != other.m_data2)
        return m_data2 < other.m_data2;
    if (m_data3 != other.m_data3)
        return m_data3 < other.m_data3;
    return std::memcmp(m_data4, other.m_data4, sizeof m_data4) < 0;
}

std::wstring formatGuidStd(const XCGuid& guid) {
    wchar_t text[37];
    return guid.toTextW(text, 37);
}

std::string formatGuidStdA(const XCGuid& guid) {
    char text[64];
    return guid.toText(text);
}
