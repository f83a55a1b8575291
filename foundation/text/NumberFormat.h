#pragma once

#include <cstdint>

#include "foundation/text/XCStringT.h"

// Numbers as text in the regional style of the process (RegionalSettings).

// out = value rounded to |decimals| places (halves away from zero; at most
// 10 places), with the decimal separator and, when group is true, the
// thousands separator between groups of three integer digits. Negative
// decimals drop trailing zeros of the decimals, and the separator when none
// is left. A value with more than 12 integer digits, or one that is not a
// finite number, is written "*", followed, when decimals is not 0, by the
// separator and |decimals| stars. Returns the length of out. The narrow form
// uses the narrow (UTF-8) separators.
int32_t formatNumber(XCWString& out, double value, int32_t decimals, bool group);
int32_t formatNumber(XCString& out, double value, int32_t decimals, bool group);

// The display text of a value: `decimals` places (5 when negative, trailing
// zeros dropped unless rightPadding), at most `integers` integer digits when
// integers > 0 (otherwise stars), zeros on the left up to `integers` digits
// with leftPadding, and the thousands separator with thousandSeparator. An
// infinite value gives "#". Returns out.
XCWString& formatValueText(XCWString& out, double value, int32_t integers, int32_t decimals,
                           bool thousandSeparator, bool leftPadding, bool rightPadding);

// Reads a short number format of views: "I.D" where I is one digit of
// integers (two characters "0I" set zeroLeft) and D one digit of decimals
// (two characters "0D" set zeroRight; nothing after the point means -1).
// Defaults: integers -1, decimals 3, no flags; a spec without "." keeps them,
// and so does a part that is not one or two digits.
void parseNumberFormatSpec(const XCWString& spec, int32_t& integers, int32_t& decimals, bool& zeroLeft,
                           bool& zeroRight);

// Whether text is a number typed in the regional style: an optional leading
// "-", digits, thousands separators between groups of exactly three digits
// (the first group is free), one decimal separator, and with maxDecimals 0 or
// more at most that many decimals. The narrow form compares the narrow
// separators byte by byte.
bool isValidLocalizedNumber(const wchar_t* text, int32_t maxDecimals);
bool isValidLocalizedNumber(const char* text, int32_t maxDecimals);

// out = text without the characters of the thousands separator; returns out.
XCWString& removeThousandsSeparators(const wchar_t* text, XCWString& out);
