#pragma once

#include <cstdint>

class XCDateTime;

// Small conversions shared by protocol drivers, data files and the query
// services: counted runs of hexadecimal and decimal digits as found in
// device replies and file records, a double as five hexadecimal byte pairs,
// the length of a month, a lenient reader of compact date texts and the
// nearer of two dates.
//
// Hexadecimal digits are "0"-"9" and "A"-"F". The counted readers do not
// check their input: a character below "A" counts as a decimal digit and any
// other as a capital letter, so small letters do not decode. They read
// exactly count characters; the caller makes sure they exist.

// (first digit) * 16 + (second digit).
uint8_t hexPairToByte(const char* text);
uint8_t hexPairToByteW(const wchar_t* text);
// The two capital digits of the byte, without a terminator.
void byteToHexPair(uint8_t byte, char* out);
void byteToHexPairW(uint8_t byte, wchar_t* out);

// count hexadecimal digits, most significant first, kept to 32 bits.
int32_t hexToInt(const char* text, int count);
int32_t hexToIntW(const wchar_t* text, int count);
// count hexadecimal digits as a 64-bit unsigned number, as a double.
double hexToDouble(const char* text, int count);
double hexToDoubleW(const wchar_t* text, int count);
// count decimal digits, each the character code minus that of "0", kept to
// 32 bits.
int32_t decToInt(const char* text, int count);
int32_t decToIntW(const wchar_t* text, int count);

// The value's eight capital hexadecimal digits and a terminator; the buffer
// holds at least 9 units. Returns the buffer.
char* uint32ToHex(char* buffer, uint32_t value);
wchar_t* uint32ToHexW(wchar_t* buffer, uint32_t value);

// "0"-"9", "A"-"F" and also "a"-"f".
bool isHexDigit(char c);
bool isHexDigit(wchar_t c);
// The value 0-15 of a hexadecimal digit of either case; -1 for any other
// character.
int hexDigitValue(char c);
// Every character is a hexadecimal digit; true for the empty text.
bool isHexTextW(const wchar_t* text);

// A double as ten capital hexadecimal digits, its value in base 256 as five
// bytes, the most significant first, and a terminator; zero gives the empty
// text. The fraction is dropped and bytes above the fifth are lost, so
// values from 0 to 2^40 - 1 are written exactly. The buffer holds at least
// 11 units. Returns the buffer.
char* formatDoubleHex(char* buffer, double value);
wchar_t* formatDoubleHexW(wchar_t* buffer, double value);
// The same with the buffer's capacity in units: a capacity of 10 or less
// throws the C string "bad destination size" and writes nothing.
char* formatDoubleHex(char* buffer, unsigned capacity, double value);
wchar_t* formatDoubleHexW(wchar_t* buffer, unsigned capacity, double value);

// Days of the date's month by the Gregorian rule (February 2100 has 28).
int daysInMonthOf(const XCDateTime& date);

// Reads a compact date text DDMMYYYY[hh[mm[ss[mmm]]]] into out. Missing
// time fields take the end of the day (23:59:59) with endOfDay and midnight
// without; missing milliseconds are 0 either way. Fields out of range give
// the invalid value.
void parseDateTimeLenient(const wchar_t* text, XCDateTime& out, bool endOfDay);
void parseDateTimeLenient(const char* text, XCDateTime& out, bool endOfDay);

// The first or the second, whichever is nearer to the reference; the earlier
// of the two at equal distance.
XCDateTime pickNearestDate(const XCDateTime& reference, const XCDateTime& first, const XCDateTime& second);
