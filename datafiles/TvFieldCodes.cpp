#include "datafiles/TvFieldCodes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "datafiles/StdValueCodes.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/time/XCDateTime.h"
#include "model/values/XCValue.h"

namespace {

constexpr uint32_t kMillisecondsPerDay = 86400000u;

// Places the natural bytes of a big-endian number into the field: right
// aligned with zeros in front when wider, the low-order bytes when narrower.
void placeBigEndian(uint8_t* bytes, int size, const uint8_t* natural, int naturalSize) {
    if (size >= naturalSize) {
        std::memset(bytes, 0, static_cast<size_t>(size - naturalSize));
        std::memcpy(bytes + (size - naturalSize), natural, static_cast<size_t>(naturalSize));
    } else {
        std::memcpy(bytes, natural + (naturalSize - size), static_cast<size_t>(size));
    }
}

// The STD integer type of the same range as an integer field code.
uint16_t tvStdIntegerCode(int code) {
    switch (code) {
    case -6:
    case -2:
        return 0x1000;
    case -5:
    case -1:
        return 0x0000;
    case -4:
        return 0x3000;
    default: // -3
        return 0x2000;
    }
}

uint64_t readBigEndian(const uint8_t* bytes, int size) {
    uint64_t v = 0;
    for (int i = 0; i < size; ++i)
        v = (v << 8) | bytes[i];
    return v;
}

} // namespace

int tvFieldSize(int code) {
    if (code > 0)
        return code;
    switch (code) {
    case -9:
    case -8:
        return 8;
    case -7:
    case -6:
    case -5:
    case -2:
    case -1:
        return 4;
    case -4:
    case -3:
        return 1;
    default:
        return 0;
    }
}

bool encodeTvDate(uint8_t* bytes, const XCDateTime& date) {
    if (!date.isValid())
        return false;
    writeBe16(bytes, static_cast<uint16_t>(date.getYear()));
    bytes[2] = static_cast<uint8_t>(date.getMonth());
    bytes[3] = static_cast<uint8_t>(date.getDay());
    uint32_t ms = static_cast<uint32_t>(
        ((date.getHour() * 60 + date.getMinute()) * 60 + date.getSecond()) * 1000 + date.getMillisecond());
    writeBe32(bytes + 4, ms);
    return true;
}

bool decodeTvDate(const uint8_t* bytes, XCDateTime& date) {
    date = XCDateTime();
    int year = readBe16(bytes);
    int month = bytes[2];
    int day = bytes[3];
    uint32_t ms = readBe32(bytes + 4);
    if (month < 1 || month > 12 || day < 1 || day > XCDateTime::daysInMonth(month, year) ||
        ms >= kMillisecondsPerDay)
        return false;
    date.set(year, month, day, static_cast<int>(ms / 3600000u), static_cast<int>(ms / 60000u % 60u),
             static_cast<int>(ms / 1000u % 60u), static_cast<int>(ms % 1000u), 0);
    return date.isValid();
}

int encodeTvField(int code, uint8_t* bytes, int size, const XCValue& value) {
    if (size < 1 || code < -10 || code > -1)
        return -2;
    uint8_t natural[8];
    const double number = value.getDouble();
    switch (code) {
    case -10: {
        XCString utf8;
        wideToUtf8(utf8, XCWString(value.getWString()));
        int n = static_cast<int>(utf8.length());
        if (n > size)
            n = size;
        std::memset(bytes, 0, static_cast<size_t>(size - n));
        std::memcpy(bytes + (size - n), utf8.data(), static_cast<size_t>(n));
        return size;
    }
    case -9: {
        XCDateTime date(number);
        if (std::isnan(number) || !encodeTvDate(natural, date))
            return -2;
        placeBigEndian(bytes, size, natural, 8);
        return size;
    }
    case -8: {
        // Little-endian: the low-order bytes come first.
        uint64_t bits;
        std::memcpy(&bits, &number, sizeof bits);
        std::memset(bytes, 0, static_cast<size_t>(size));
        const int n = size < 8 ? size : 8;
        uint8_t* at = bytes + (size - n);
        for (int i = 0; i < n; ++i)
            at[i] = static_cast<uint8_t>(bits >> (8 * i));
        return size;
    }
    case -7: {
        float f = static_cast<float>(number);
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        writeBe32(natural, bits);
        placeBigEndian(bytes, size, natural, 4);
        return size;
    }
    default: {
        // Integers: the value truncated toward zero; one beyond the type's
        // range is stored as its nearest limit, never wrapped.
        int64_t integer = stdTruncate(number);
        int64_t lowest = 0, highest = 0;
        if (stdIntegerRange(tvStdIntegerCode(code), lowest, highest))
            integer = std::min(highest, std::max(lowest, integer));
        const uint64_t v = static_cast<uint64_t>(integer);
        const int naturalSize = tvFieldSize(code);
        for (int i = 0; i < naturalSize; ++i)
            natural[i] = static_cast<uint8_t>(v >> (8 * (naturalSize - 1 - i)));
        placeBigEndian(bytes, size, natural, naturalSize);
        return size;
    }
    }
}

bool decodeTvField(int code, const uint8_t* bytes, int size, XCValue& value) {
    value.clear();
    if (size < 1 || code < -10 || code > -1)
        return false;
    switch (code) {
    case -10: {
        int skip = 0;
        while (skip < size && bytes[skip] == 0)
            ++skip;
        XCWString text;
        utf8ToWideN(text, reinterpret_cast<const char*>(bytes + skip), size - skip);
        value.setWString(text.data());
        return true;
    }
    case -9: {
        XCDateTime date;
        if (size < 8 || !decodeTvDate(bytes + (size - 8), date))
            return false;
        value.setDouble(date.toUnixTime());
        return true;
    }
    case -8: {
        if (size < 8)
            return false;
        const uint8_t* at = bytes + (size - 8);
        uint64_t bits = 0;
        for (int i = 7; i >= 0; --i)
            bits = (bits << 8) | at[i];
        double d;
        std::memcpy(&d, &bits, sizeof d);
        value.setDouble(d);
        return true;
    }
    case -7: {
        if (size < 4)
            return false;
        uint32_t bits = readBe32(bytes + (size - 4));
        float f;
        std::memcpy(&f, &bits, sizeof f);
        value.setDouble(f);
        return true;
    }
    case -6:
    case -4:
    case -2: {
        // Unsigned over the field's whole length; only the low 64 bits count.
        const int n = size > 8 ? 8 : size;
        value.setDouble(static_cast<double>(readBigEndian(bytes + (size - n), n)));
        return true;
    }
    default: {
        // Signed over the field's whole length, sign taken from its first bit.
        const int n = size > 8 ? 8 : size;
        uint64_t v = readBigEndian(bytes + (size - n), n);
        if (n < 8 && (bytes[size - n] & 0x80))
            v |= ~uint64_t(0) << (8 * n);
        value.setDouble(static_cast<double>(static_cast<int64_t>(v)));
        return true;
    }
    }
}
