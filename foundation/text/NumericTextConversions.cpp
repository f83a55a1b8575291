#include "foundation/text/NumericTextConversions.h"

#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "foundation/time/XCDateTime.h"

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

// The digit value the counted readers give a character: below "A" a decimal
// digit, otherwise a capital letter. Not checked.
template <typename T> uint32_t digitValue(T c) {
    const int32_t code = static_cast<int32_t>(c);
    return static_cast<uint32_t>(code < 'A' ? code - '0' : code - 'A' + 10);
}

template <typename T> uint8_t hexPair(const T* text) {
    return static_cast<uint8_t>(digitValue(text[0]) * 16 + digitValue(text[1]));
}

template <typename T> void hexPairOut(uint8_t byte, T* out) {
    out[0] = static_cast<T>(kHexDigits[byte >> 4]);
    out[1] = static_cast<T>(kHexDigits[byte & 0x0F]);
}

// count hexadecimal digits accumulated in the unsigned type U, which keeps
// the low bits of longer runs.
template <typename U, typename T> U hexRun(const T* text, int count) {
    U v = 0;
    for (int i = 0; i < count; ++i)
        v = v * 16 + digitValue(text[i]);
    return v;
}

template <typename T> int32_t decRun(const T* text, int count) {
    uint32_t v = 0;
    for (int i = 0; i < count; ++i)
        v = v * 10 + static_cast<uint32_t>(static_cast<int32_t>(text[i]) - '0');
    return static_cast<int32_t>(v);
}

template <typename T> T* uint32Hex(T* buffer, uint32_t value) {
    for (int i = 7; i >= 0; --i) {
        buffer[i] = static_cast<T>(kHexDigits[value & 0x0F]);
        value >>= 4;
    }
    buffer[8] = 0;
    return buffer;
}

template <typename T> bool hexDigit(T c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

template <typename T> T* doubleHex(T* buffer, double x) {
    if (x == 0) {
        buffer[0] = 0;
        return buffer;
    }
    for (int pair = 4; pair >= 0; --pair) {
        const double rest = x - 256.0 * std::trunc(x / 256.0);
        // rest lies strictly between -256 and 256; as an unsigned byte a
        // negative rest wraps, so a negative value comes out in two's
        // complement. A value that is not finite has no bytes.
        const uint8_t byte = std::isfinite(rest) ? static_cast<uint8_t>(static_cast<int32_t>(rest)) : 0;
        hexPairOut(byte, buffer + 2 * pair);
        x = (x - byte) / 256.0;
    }
    buffer[10] = 0;
    return buffer;
}

template <typename T> T* doubleHexChecked(T* buffer, unsigned capacity, double x) {
    if (capacity <= 10)
        throw "bad destination size";
    return doubleHex(buffer, x);
}

long toLong(const char* s) {
    return std::strtol(s, nullptr, 10);
}

long toLong(const wchar_t* s) {
    return std::wcstol(s, nullptr, 10);
}

// The number the C library reads from the characters [start, start + n) of
// a text of the given length; characters past the end are not there.
template <typename T> int32_t numberAt(const T* text, size_t length, size_t start, size_t n) {
    T field[8] = {};
    for (size_t i = 0; i < n && start + i < length; ++i)
        field[i] = text[start + i];
    const long v = toLong(field);
    return static_cast<int32_t>(v);
}

template <typename T> void parseLenient(const T* text, XCDateTime& out, bool endOfDay) {
    if (text == nullptr) {
        out = XCDateTime();
        return;
    }
    const size_t length = std::char_traits<T>::length(text);
    const int32_t day = numberAt(text, length, 0, 2);
    const int32_t month = numberAt(text, length, 2, 2);
    const int32_t year = numberAt(text, length, 4, 4);
    const int32_t lastMinute = endOfDay ? 59 : 0;
    int32_t hour = endOfDay ? 23 : 0;
    int32_t minute = lastMinute;
    int32_t second = lastMinute;
    int32_t milliseconds = 0;
    if (length >= 10) {
        hour = numberAt(text, length, 8, 2);
        if (length >= 12) {
            minute = numberAt(text, length, 10, 2);
            if (length >= 14) {
                second = numberAt(text, length, 12, 2);
                if (length >= 17)
                    milliseconds = numberAt(text, length, 14, 3);
            }
        }
    }
    out.set(year, month, day, hour, minute, second, milliseconds, 0);
}

// Position of a value on one line in microseconds since the epoch; the
// invalid value lies past every valid one.
int64_t position(const XCDateTime& t) {
    const uint32_t seconds = t.toUnixSeconds() - XCDateTime::kUnixEpochOffset;
    return static_cast<int64_t>(seconds) * 1000000 + t.getMicroseconds();
}

} // namespace

uint8_t hexPairToByte(const char* text) {
    return hexPair(text);
}

uint8_t hexPairToByteW(const wchar_t* text) {
    return hexPair(text);
}

void byteToHexPair(uint8_t byte, char* out) {
    hexPairOut(byte, out);
}

void byteToHexPairW(uint8_t byte, wchar_t* out) {
    hexPairOut(byte, out);
}

int32_t hexToInt(const char* text, int count) {
    return static_cast<int32_t>(hexRun<uint32_t>(text, count));
}

int32_t hexToIntW(const wchar_t* text, int count) {
    return static_cast<int32_t>(hexRun<uint32_t>(text, count));
}

double hexToDouble(const char* text, int count) {
    return static_cast<double>(hexRun<uint64_t>(text, count));
}

double hexToDoubleW(const wchar_t* text, int count) {
    return static_cast<double>(hexRun<uint64_t>(text, count));
}

int32_t decToInt(const char* text, int count) {
    return decRun(text, count);
}

int32_t decToIntW(const wchar_t* text, int count) {
    return decRun(text, count);
}

char* uint32ToHex(char* buffer, uint32_t value) {
    return uint32Hex(buffer, value);
}

wchar_t* uint32ToHexW(wchar_t* buffer, uint32_t value) {
    return uint32Hex(buffer, value);
}

bool isHexDigit(char c) {
    return hexDigit(c);
}

bool isHexDigit(wchar_t c) {
    return hexDigit(c);
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isHexTextW(const wchar_t* text) {
    if (text == nullptr)
        return true;
    for (; *text; ++text) {
        if (!hexDigit(*text))
            return false;
    }
    return true;
}

char* formatDoubleHex(char* buffer, double value) {
    return doubleHex(buffer, value);
}

wchar_t* formatDoubleHexW(wchar_t* buffer, double value) {
    return doubleHex(buffer, value);
}

char* formatDoubleHex(char* buffer, unsigned capacity, double value) {
    return doubleHexChecked(buffer, capacity, value);
}

wchar_t* formatDoubleHexW(wchar_t* buffer, unsigned capacity, double value) {
    return doubleHexChecked(buffer, capacity, value);
}

int daysInMonthOf(const XCDateTime& date) {
    const int month = date.getMonth();
    if (month == 4 || month == 6 || month == 9 || month == 11)
        return 30;
    if (month != 2)
        return 31;
    const int year = date.getYear();
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return leap ? 29 : 28;
}

void parseDateTimeLenient(const wchar_t* text, XCDateTime& out, bool endOfDay) {
    parseLenient(text, out, endOfDay);
}

void parseDateTimeLenient(const char* text, XCDateTime& out, bool endOfDay) {
    parseLenient(text, out, endOfDay);
}

XCDateTime pickNearestDate(const XCDateTime& reference, const XCDateTime& first, const XCDateTime& second) {
    const int64_t ref = position(reference);
    const int64_t a = position(first);
    const int64_t b = position(second);
    const int64_t da = a > ref ? a - ref : ref - a;
    const int64_t db = b > ref ? b - ref : ref - b;
    if (da != db)
        return da < db ? first : second;
    return a <= b ? first : second;
}
