#pragma once

#include <cstdint>

#include "foundation/text/XCStringT.h"

// The process-wide regional style in which numbers and dates become text.
// The record has two halves of the same shape: the wide one, which the
// formatting uses, and a narrow one holding the same texts in UTF-8.
//
// The record starts empty; at start-up setDefaultDateNames fills English
// month and day names and the C library's separators ("." and none), and the
// month names are then replaced by the language table's texts. It is
// changed only while the engine starts, so readers take no lock.
template <typename S> struct RegionalSettingsHalf {
    S thousandsSeparator;       // between groups of three integer digits
    S decimalSeparator;         // before the decimals
    S monthNames[12];           // month 1 (January) to 12
    S dayNames[7];              // day 1 (Sunday) to 7 (Saturday), as XCDateTime::getDayOfWeek
    int32_t firstDayOfWeek = 0; // in the same numbering
};

struct RegionalSettings {
    RegionalSettingsHalf<XCWString> wide;
    RegionalSettingsHalf<XCString> narrow;
};

RegionalSettingsHalf<XCWString>& getRegionalSettings();
RegionalSettingsHalf<XCString>& getRegionalSettingsNarrow();

// Replace one day name (day 1 to 7; other days are ignored).
void setDayName(int32_t day, const XCWString& name);
void setDayName(int32_t day, const XCString& name);

// Replaces day name `day` in both halves by the language table's text for
// textId.
void setDayNameFromText(int32_t day, int32_t textId);

// The first byte of the narrow decimal separator (0 when it is empty).
char getDecimalSeparatorChar();
