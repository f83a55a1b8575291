#pragma once

// Conversion rules shared by the typed values (XCVSValue and its classes):
// numbers between the value types, texts to numbers, numbers to texts and
// texts between the narrow (UTF-8) and the wide form. Used only by the
// sources of this folder.

#include <cstdint>
#include <type_traits>

#include "foundation/text/XCStringT.h"

// Floating to signed 32-bit: truncation toward zero, saturation at the
// 32-bit bounds, NaN gives 0.
int32_t floatingToInt32(double v);
// Floating to unsigned 32-bit: truncation toward zero, every negative value
// gives 0, saturation at 4294967295, NaN gives 0.
uint32_t floatingToUInt32(double v);
// Double to single with IEEE rounding to nearest; out of range gives an
// infinity.
float doubleToFloat(double v);

// Decimal text to numbers, as the C library's base-10 parsers read them:
// leading white space skipped, an optional sign, digits up to the first
// character that does not fit; no digits give 0. The signed form saturates
// at the 32-bit bounds; the unsigned form saturates at 4294967295 and takes
// a leading minus sign modulo 2^32. The floating form is strtod (decimal
// point ".", exponents, hexadecimal texts, infinity and NaN). A null text
// reads as 0.
int32_t textToInt32(const char* text);
int32_t textToInt32(const wchar_t* text);
uint32_t textToUInt32(const char* text);
uint32_t textToUInt32(const wchar_t* text);
double textToDouble(const char* text);
double textToDouble(const wchar_t* text);

// Number texts with the C formats: "%d" for signed and "%u" for unsigned
// integers, "%f" for floating values, or "%g" when general is set. The whole
// text is written, whatever the magnitude.
void formatNumber(XCString& out, int32_t v);
void formatNumber(XCString& out, uint32_t v);
void formatNumber(XCString& out, double v, bool general);
void formatNumber(XCWString& out, int32_t v);
void formatNumber(XCWString& out, uint32_t v);
void formatNumber(XCWString& out, double v, bool general);

// Text of the other width: UTF-8 encoding or decoding; the same width is
// copied.
void convertText(XCString& out, const XCString& in);
void convertText(XCString& out, const XCWString& in);
void convertText(XCWString& out, const XCString& in);
void convertText(XCWString& out, const XCWString& in);

// Byte or wide C-string comparison: negative, 0 or positive.
int compareText(const char* a, const char* b);
int compareText(const wchar_t* a, const wchar_t* b);

// A number of one value type converted to another: integers keep their low
// bits in the target's signedness, integers become the nearest floating
// value, floating values go through the rules above (BYTE and WORD keep the
// low bits of the unsigned 32-bit result).
template <typename To, typename From> To convertNumber(From v) {
    if constexpr (std::is_floating_point<From>::value) {
        if constexpr (std::is_same<To, double>::value)
            return static_cast<double>(v);
        else if constexpr (std::is_same<To, float>::value)
            return doubleToFloat(static_cast<double>(v));
        else if constexpr (std::is_signed<To>::value)
            return static_cast<To>(floatingToInt32(static_cast<double>(v)));
        else
            return static_cast<To>(floatingToUInt32(static_cast<double>(v)));
    } else {
        return static_cast<To>(v);
    }
}

// A text read for a value type by the text-to-number rule.
template <typename To, typename Unit> To parseNumber(const Unit* text) {
    if constexpr (std::is_floating_point<To>::value)
        return convertNumber<To>(textToDouble(text));
    else if constexpr (std::is_signed<To>::value)
        return static_cast<To>(textToInt32(text));
    else
        return static_cast<To>(textToUInt32(text));
}

// The text of a number of any value type, with the format of its type.
template <typename Unit, typename T> void formatNumberOf(XCStringT<Unit>& out, T v, bool general) {
    if constexpr (std::is_floating_point<T>::value)
        formatNumber(out, static_cast<double>(v), general);
    else if constexpr (std::is_signed<T>::value)
        formatNumber(out, static_cast<int32_t>(v));
    else
        formatNumber(out, static_cast<uint32_t>(v));
}

class XCDateTime;

// The compact date-time text DDMMYYYYhhmmss with both of its options off:
// the narrow text adds the milliseconds, and then the microseconds below
// them, when they are not 0 (14, 17 or 20 digits); the wide text is always
// the 14 digits. The invalid date-time gives false and an empty text.
bool formatCompactDateTime(XCString& out, const XCDateTime& v);
bool formatCompactDateTime(XCWString& out, const XCDateTime& v);
// Reads a compact text of 14 or 17 digits. Anything else gives false and
// leaves out invalid.
bool parseCompactDateTime(const XCString& text, XCDateTime& out);
bool parseCompactDateTime(const XCWString& text, XCDateTime& out);
