#pragma once

#include <cstdint>
#include <string>

#include "foundation/text/XCStringT.h"

class XCDateTime;

// The fixed text forms of date-times: none depends on the C locale or on
// the regional settings.
//
// The compact form DDMMYYYYhhmmss, optionally followed by milliseconds (3
// digits) and the microseconds below the millisecond (3 more), is the
// machine-readable date text of files, parameters and answers. Lengths 14, 17
// and 20 are written; 14 and 17 are read.

// out = the compact text: 20 characters when the microseconds below the
// millisecond are not 0 or forceMicroseconds; 17 when the milliseconds are
// not 0 or forceMilliseconds; else 14. The invalid value gives an empty text
// and 0; otherwise the result is 1.
int32_t formatDateTimeCompact(XCString& out, const XCDateTime& t, bool forceMilliseconds,
                              bool forceMicroseconds);

// The wide compact text, whose length follows the flags alone: 20 with
// forceMicroseconds, else 17 with forceMilliseconds, else 14, whatever the
// value's fraction of a second. Invalid gives an empty text and 0, else 1.
int32_t formatDateTimeCompactWide(XCWString& out, const XCDateTime& t, bool forceMilliseconds,
                                  bool forceMicroseconds);

// Reads a compact text of 14 or 17 digits (day 1..31, month 1..12, year
// 1999..2135, a day within its month, hour, minute, second, milliseconds).
// out is the invalid value unless the result is true.
bool parseDateTimeCompact(const wchar_t* text, XCDateTime& out);
bool parseDateTimeCompactNarrow(const char* text, XCDateTime& out);

// The 14-character compact text.
std::string formatDateTimeCompactStd(const XCDateTime& t);

// out = date part and time part of the value's own fields. Date order 0:
// month, day, year; 1: day, month, year; 2: year, month, day; each followed by
// one blank; any other order writes no date part. The time is hour, minute
// and second, with withMilliseconds also the milliseconds and the
// microseconds below them, all joined by timeSeparator.
void formatDateTimeText(XCWString& out, const XCDateTime& t, int32_t dateOrder, bool withMilliseconds,
                        const wchar_t* dateSeparator, const wchar_t* timeSeparator);

// Reads a date-time text as formatDateTimeText writes it with one-character
// date separators and ":" between the time fields: order 0 reads
// "yyyy-mm-dd", order 1 "dd/mm/yyyy" (the separators are not looked at),
// then the time after the first blank. A text shorter than 19 characters
// leaves out unchanged; a date out of range gives the invalid value.
void parseDateTimeText(XCDateTime& out, const wchar_t* text, int32_t dateOrder);

// "Tue 05 Mar 2024 07:08:09 GMT" (the year modulo 100 without
// fourDigitYear), English names, the value's own fields.
void formatGmtDateText(XCWString& out, const XCDateTime& t, bool fourDigitYear);

// "2024-03-05T07:08:09Z" of the value's own fields, not checked for validity.
std::string formatIso8601Std(const XCDateTime& t);
std::wstring formatIso8601StdW(const XCDateTime& t);
// "2024-03-05T07:08:09.250Z"; throws std::exception when the value's
// microseconds are outside 0..999999.
std::wstring formatIso8601MillisStdW(const XCDateTime& t);

// The English defaults of the regional settings: month names January to
// December, day names Sunday to Saturday, Monday as first day of the week,
// and the C library's decimal point and thousands separator.
void setDefaultDateNames();

// Replaces month name `month` (1 to 12) in both halves of the regional
// settings by the language table's text for textId.
void setMonthNameFromText(int32_t month, int32_t textId);

// The index of the first occurrence of needle in s at or after start, or -1;
// an empty needle is never found.
int32_t findTextFrom(const XCWString& s, const wchar_t* needle, int32_t start);

// A duration in hours, minutes and seconds: "1h 2m 5s", "1m 5s", "5s"; the
// hours only when there are any, the minutes when there are hours or
// minutes. A negative duration gives the empty text. Returns 1.
int formatDurationHms(int64_t seconds, XCString& out);
