/*
 * Encodes and decodes the typed fields of TVF and TVV files, where the field's size may differ
 * from the natural size of its type code. Data is right-aligned: encodeTvField fills a wider field
 * in front, and decodeTvField reads numbers and dates from the end of the field. Range limits and
 * no-value marks come from the STD helpers, applied to the width integerWidth returns, so both
 * directions must use that same width. Dates pass through encodeTvDate and decodeTvDate, which
 * handle just the eight natural bytes.
 */
#include "datafiles/TvFieldCodes.h"

#include <algorithm>
#include <cfloat>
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
    // Four natural bytes in a field of six get two zero bytes in front; in a field of two, the
    // last two of the four are kept.
    if (size >= naturalSize) {
        std::memset(bytes, 0, static_cast<size_t>(size - naturalSize));
        std::memcpy(bytes + (size - naturalSize), natural, static_cast<size_t>(naturalSize));
    } else {
        std::memcpy(bytes, natural + (naturalSize - size), static_cast<size_t>(size));
    }
}

bool isSignedIntegerCode(int code) {
    return code == -5 || code == -3 || code == -1;
}

// The bytes of an integer field that hold its number: the natural size,
// or fewer in a narrower field.
int integerWidth(int code, int size) {
    // Code -5 gives 2 in a two-byte field and 4 in a six-byte one. Valid for the integer codes
    // alone: the text code has a natural size of 0.
    return std::min(size, tvFieldSize(code));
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
    // Checked before anything is written, so the bytes are untouched on failure.
    if (!date.isValid())
        return false;
    writeBe16(bytes, static_cast<uint16_t>(date.getYear()));
    bytes[2] = static_cast<uint8_t>(date.getMonth());
    bytes[3] = static_cast<uint8_t>(date.getDay());
    // At most 86399999, for 23:59:59.999, which fits both the int arithmetic and the 32-bit field.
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
    // The month is tested first, so daysInMonth is asked only about months 1 to 12. A field of
    // zero bytes fails here with month 0, which is how a missing date is recognised. After this
    // return the date is the default one set above.
    if (month < 1 || month > 12 || day < 1 || day > XCDateTime::daysInMonth(month, year) ||
        ms >= kMillisecondsPerDay)
        return false;
    // Splits the milliseconds of the day: 45296789 gives 12 hours, 34 minutes, 56 seconds and 789
    // milliseconds.
    date.set(year, month, day, static_cast<int>(ms / 3600000u), static_cast<int>(ms / 60000u % 60u),
             static_cast<int>(ms / 1000u % 60u), static_cast<int>(ms % 1000u), 0);
    return date.isValid();
}

int encodeTvField(int code, uint8_t* bytes, int size, const XCValue& value, StoredNumber* stored) {
    // Set before the arguments are checked, so the caller's variable has a value even when -2 is
    // returned.
    if (stored != nullptr)
        *stored = StoredNumber::Fits;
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
        // No date: zero bytes, which read as no date.
        if (std::isnan(number)) {
            std::memset(bytes, 0, static_cast<size_t>(size));
            if (stored != nullptr)
                *stored = StoredNumber::NoValue;
            return size;
        }
        XCDateTime date(number);
        // Built in the scratch buffer, so a date that can't be stored leaves the field as it was.
        if (!encodeTvDate(natural, date))
            return -2;
        placeBigEndian(bytes, size, natural, 8);
        return size;
    }
    case -8: {
        // Little-endian: the low-order bytes come first.
        double within = number;
        const StoredNumber outcome = storeFloating(number, DBL_MAX, within);
        if (stored != nullptr)
            *stored = outcome;
        uint64_t bits;
        std::memcpy(&bits, &within, sizeof bits);
        std::memset(bytes, 0, static_cast<size_t>(size));
        const int n = size < 8 ? size : 8;
        // A wider field has its zeros in front here too; a narrower one gets the low-order bytes,
        // which are the first ones in this byte order.
        uint8_t* at = bytes + (size - n);
        for (int i = 0; i < n; ++i)
            at[i] = static_cast<uint8_t>(bits >> (8 * i));
        return size;
    }
    case -7: {
        double within = number;
        const StoredNumber outcome = storeFloating(number, FLT_MAX, within);
        if (stored != nullptr)
            *stored = outcome;
        float f = static_cast<float>(within);
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        writeBe32(natural, bits);
        placeBigEndian(bytes, size, natural, 4);
        return size;
    }
    default: {
        // Integers: the value truncated toward zero into the range of the
        // bytes that hold it (a narrower field's own, never wrapped), a NaN
        // as its mark; a wider field is filled in front with the sign.
        const bool isSigned = isSignedIntegerCode(code);
        const int width = integerWidth(code, size);
        int64_t integer = 0;
        const StoredNumber outcome = storeFieldInteger(number, width, isSigned, integer);
        if (stored != nullptr)
            *stored = outcome;
        // The front bytes repeat the sign, so the whole field reads as the same number: -2 under
        // code -5 in six bytes is FF FF FF FF FF FE. The signed mark is negative and gets FF bytes
        // as well; the unsigned mark gets zeros.
        std::memset(bytes, isSigned && integer < 0 ? 0xFF : 0, static_cast<size_t>(size - width));
        writeBeInteger(bytes + (size - width), width, integer);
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
        // Skips the NUL padding in front; a field of nothing but NULs gives an empty text, not a
        // failure.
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
        // Starts at the last byte, the most significant one in this little-endian field.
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
        const int64_t integer = readBeInteger(bytes + (size - n), n, false);
        // The integer comes from the whole field but is compared with the mark of the stored
        // width: 00 00 FF FF FF FF is 4294967295, the mark of four bytes, and gives NaN.
        value.setDouble(fieldIntegerNumber(integer, integerWidth(code, size), false));
        return true;
    }
    default: {
        // Signed over the field's whole length, sign taken from its first bit.
        const int n = size > 8 ? 8 : size;
        const int64_t integer = readBeInteger(bytes + (size - n), n, true);
        // Sign extension over the longer field yields the same negative number, so FF FF 80 00 00
        // 00 is -2147483648 and matches the four-byte mark.
        value.setDouble(fieldIntegerNumber(integer, integerWidth(code, size), true));
        return true;
    }
    }
}
