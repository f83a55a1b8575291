#pragma once

#include <cstdint>

#include "datafiles/StdValueCodes.h"

class XCDateTime;
class XCValue;

// Typed fields of the TVF and TVV data files. A field is stored under a type
// code:
//   -10 text (UTF-8, right-aligned with NUL bytes in front, any size)
//    -9 date-time (year 16 bits, month, day, milliseconds of the day 32 bits)
//    -8 double, little-endian      -7 single, big-endian
//    -6 / -2 unsigned 32 bits      -5 / -1 signed 32 bits
//    -4 unsigned byte              -3 signed byte
// Multi-byte numbers are big-endian unless noted.

// Natural size of a type code; a positive number is itself a size; 0 for the
// text code (its size is the field's) and for unknown codes.
int tvFieldSize(int code);

// Encodes the value into `size` bytes. Numbers are taken from the value's
// double (truncated to integers, or rounded to single precision). An
// integer field holds the range of its natural size, or of its own size
// when narrower, less its no-value mark (the lowest number of a signed
// field, the highest of an unsigned one, as in the STD files); a number
// beyond is stored as the nearest limit, never wrapped, and a NaN as the
// mark. A wider field gets the sign's bytes in front (zeros for a positive
// number). The IEEE fields keep a NaN and store a number beyond their
// largest, infinities included, as it; a date field stores a NaN as zero
// bytes, which read as no date. Texts longer than the field keep their
// first bytes. `stored`, when given, says how the number went in. Returns
// the size, or -2 for an unknown code, a size below 1 or a date that
// cannot be stored.
int encodeTvField(int code, uint8_t* bytes, int size, const XCValue& value, StoredNumber* stored = nullptr);

// Decodes `size` bytes of the code into the value (numbers and dates as
// doubles, Unix time for dates, texts as wide texts; an integer field's
// no-value mark as NaN). False, with the value
// cleared, for an unknown code, a size too small for the code or a date that
// does not exist.
bool decodeTvField(int code, const uint8_t* bytes, int size, XCValue& value);

// The 8-byte date-time of the files; encoding fails for the invalid date.
bool encodeTvDate(uint8_t* bytes, const XCDateTime& date);
bool decodeTvDate(const uint8_t* bytes, XCDateTime& date);
