/*
 * Carries out the number, text and date-time conversions behind the typed values, with defined
 * results for out-of-range numbers. Floating values are checked against the target's bounds before
 * they are cast. Integer texts of either width go through one template scanner, which yields a
 * sign and a capped magnitude; a second step fits these to the signed or unsigned range. Number
 * texts are built in a stack buffer and then assigned to the output, while width changes and
 * date-time texts are handed to the foundation helpers.
 */
#include "model/values/XCVSConversions.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <cctype>
#include <limits>

#include "foundation/text/TextEncoding.h"
#include "foundation/time/DateTimeTexts.h"
#include "foundation/time/XCDateTime.h"

int32_t floatingToInt32(double v) {
    // NaN fails both comparisons below, so it must be caught before the cast, which is undefined
    // for it.
    if (std::isnan(v))
        return 0;
    // Casting a value outside the 32-bit range is undefined, so the bounds are returned instead:
    // 3e9 gives 2147483647, while -2.9 reaches the cast and gives -2.
    if (v <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    if (v >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}

uint32_t floatingToUInt32(double v) {
    if (std::isnan(v) || v <= 0.0)
        return 0;
    if (v >= 4294967295.0)
        return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(v);
}

float doubleToFloat(double v) {
    // From half a unit above the largest single value on, rounding to
    // nearest gives an infinity; below it the conversion is defined.
    static const double kOverflow = 0x1.ffffffp127;
    if (v >= kOverflow)
        return std::numeric_limits<float>::infinity();
    if (v <= -kOverflow)
        return -std::numeric_limits<float>::infinity();
    // NaN fails both tests above and stays NaN through the cast.
    return static_cast<float>(v);
}

namespace {

bool isBlank(char c) {
    // isspace takes only unsigned char values or EOF; a UTF-8 byte from 0x80 up would be negative
    // where char is signed.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}
bool isBlank(wchar_t c) {
    return std::iswspace(static_cast<wint_t>(c)) != 0;
}

// Sign and magnitude of the decimal number at the start of the text. The
// magnitude stops growing once it passes 2^32, which is enough to tell
// every 32-bit overflow.
template <typename Unit> uint64_t readDecimal(const Unit* p, bool& negative) {
    negative = false;
    uint64_t magnitude = 0;
    if (!p)
        return 0;
    while (isBlank(*p))
        ++p;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    for (; *p >= '0' && *p <= '9'; ++p) {
        magnitude = magnitude * 10 + static_cast<uint64_t>(*p - '0');
        // Putting the magnitude back to 2^32 + 1 after each further digit keeps the next
        // multiplication by ten far from 64-bit overflow, however long the text is.
        if (magnitude > 0x100000000ull)
            magnitude = 0x100000001ull;
    }
    return magnitude;
}

template <typename Unit> int32_t readInt32(const Unit* text) {
    bool negative;
    const uint64_t magnitude = readDecimal(text, negative);
    // The lower bound is returned without a cast, since 2147483648 does not fit int32_t before it
    // is negated: "-2147483648" takes the first branch.
    if (negative)
        return magnitude >= 2147483648ull ? std::numeric_limits<int32_t>::min()
                                          : -static_cast<int32_t>(magnitude);
    return magnitude >= 2147483647ull ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(magnitude);
}

template <typename Unit> uint32_t readUInt32(const Unit* text) {
    bool negative;
    const uint64_t magnitude = readDecimal(text, negative);
    // Overflow is tested before the sign, so "-4294967296" gives 4294967295, whereas "-1" reaches
    // the same value by wrapping, as 0u - 1.
    if (magnitude > 0xFFFFFFFFull)
        return std::numeric_limits<uint32_t>::max();
    const uint32_t m = static_cast<uint32_t>(magnitude);
    return negative ? 0u - m : m;
}

// Long enough for the "%f" text of the largest double (309 digits, the
// point, six decimals and a sign).
const int kNumberBuffer = 400;

} // namespace

int32_t textToInt32(const char* text) {
    return readInt32(text);
}
int32_t textToInt32(const wchar_t* text) {
    return readInt32(text);
}
uint32_t textToUInt32(const char* text) {
    return readUInt32(text);
}
uint32_t textToUInt32(const wchar_t* text) {
    return readUInt32(text);
}

double textToDouble(const char* text) {
    return text ? std::strtod(text, nullptr) : 0.0;
}
double textToDouble(const wchar_t* text) {
    return text ? std::wcstod(text, nullptr) : 0.0;
}

void formatNumber(XCString& out, int32_t v) {
    char buffer[kNumberBuffer];
    std::snprintf(buffer, sizeof buffer, "%d", v);
    out.assign(buffer);
}

void formatNumber(XCString& out, uint32_t v) {
    char buffer[kNumberBuffer];
    std::snprintf(buffer, sizeof buffer, "%u", v);
    out.assign(buffer);
}

void formatNumber(XCString& out, double v, bool general) {
    char buffer[kNumberBuffer];
    // 12.5 gives "12.500000" with %f and "12.5" with %g.
    std::snprintf(buffer, sizeof buffer, general ? "%g" : "%f", v);
    out.assign(buffer);
}

void formatNumber(XCWString& out, int32_t v) {
    wchar_t buffer[kNumberBuffer];
    // swprintf counts wide characters, not bytes, so sizeof would overstate the room.
    std::swprintf(buffer, kNumberBuffer, L"%d", v);
    out.assign(buffer);
}

void formatNumber(XCWString& out, uint32_t v) {
    wchar_t buffer[kNumberBuffer];
    std::swprintf(buffer, kNumberBuffer, L"%u", v);
    out.assign(buffer);
}

void formatNumber(XCWString& out, double v, bool general) {
    wchar_t buffer[kNumberBuffer];
    std::swprintf(buffer, kNumberBuffer, general ? L"%g" : L"%f", v);
    out.assign(buffer);
}

void convertText(XCString& out, const XCString& in) {
    out = in;
}
void convertText(XCString& out, const XCWString& in) {
    wideToUtf8(out, in);
}
void convertText(XCWString& out, const XCString& in) {
    utf8ToWide(out, in);
}
void convertText(XCWString& out, const XCWString& in) {
    out = in;
}

int compareText(const char* a, const char* b) {
    // Neither text may be null here, unlike in the text-to-number functions.
    return std::strcmp(a, b);
}
int compareText(const wchar_t* a, const wchar_t* b) {
    return std::wcscmp(a, b);
}

bool formatCompactDateTime(XCString& out, const XCDateTime& v) {
    return formatDateTimeCompact(out, v, false, false) != 0;
}

bool formatCompactDateTime(XCWString& out, const XCDateTime& v) {
    return formatDateTimeCompactWide(out, v, false, false) != 0;
}

bool parseCompactDateTime(const XCString& text, XCDateTime& out) {
    return parseDateTimeCompactNarrow(text.data(), out);
}

bool parseCompactDateTime(const XCWString& text, XCDateTime& out) {
    return parseDateTimeCompact(text.data(), out);
}
