#pragma once

#include <cstdint>

class XCValue;

// Variable codes of the STD data file: bits 12-15 the type code, bits 0-11
// the identifier. For the sample-series (0xE000) and text (0xF000) types,
// bits 8-11 are also the size exponent n.

// Type code (0x0000 .. 0xF000) of a record variable's type index, and back.
// An index or code outside the table throws StdRuntimeException.
uint16_t stdTypeCodeBits(int typeIndex);
int stdTypeOfCodeBits(uint16_t typeCode);
// The same for header variables.
uint16_t stdHeaderTypeCodeBits(int typeIndex);
int stdHeaderTypeOfCodeBits(uint16_t typeCode);

// Size in bytes of a value of the code; sampleCount sizes the sample series
// of size exponent 0.
int stdCodeSize(uint16_t code, unsigned sampleCount);

// How a number went into its field: as the type stores it, as the field's
// no-value mark (it is not a number), or as the field's nearest limit (it
// lies beyond what the field holds, infinities included). Never wrapped.
enum class StoredNumber { Fits, NoValue, AtLimit };

// The worse of two outcomes (a record or a series of several numbers).
StoredNumber worseStoredNumber(StoredNumber a, StoredNumber b);

// Writes the value into stdCodeSize(code, sampleCount) bytes by the code's
// encoding (big-endian integers, little-endian IEEE numbers, time with
// milliseconds, sample series, UTF-8 text). Integers are taken from the
// value's number truncated toward zero; the time kind (0x8000) is rounded
// to the nearest thousandth first. A NaN is stored as the type's no-value
// mark; a number beyond what the type holds as the type's nearest limit,
// which is never the mark (stdIntegerRange).
StoredNumber encodeStdValue(uint16_t code, uint8_t* bytes, const XCValue& value, unsigned sampleCount);

// The values the integer types (0x0000 to 0x5000) and the whole part of the
// time kind (0x8000) store; false for the other types. The type's code left
// out of the range is its no-value mark: the lowest code of the signed
// types, the highest of the unsigned ones (a whole part of -2147483648
// with no thousandths for the time kind).
bool stdIntegerRange(uint16_t code, int64_t& lowest, int64_t& highest);

// The range and the no-value mark of a big-endian integer of `bytes` bytes
// (1 to 8), signed or not, by the same rule.
void integerFieldRange(int bytes, bool isSigned, int64_t& lowest, int64_t& highest, int64_t& mark);

// The integer an integer field of `bytes` bytes, signed or not, stores for
// the number: truncated toward zero into the field's range, the mark for a
// NaN, the nearest end for a number beyond (infinities included).
StoredNumber storeFieldInteger(double number, int bytes, bool isSigned, int64_t& integer);

// The number of an integer read from such a field: NaN for its mark. An
// unsigned field's integer is taken as the unsigned 64-bit word of its bits.
double fieldIntegerNumber(int64_t integer, int bytes, bool isSigned);

// The number of an IEEE field: a NaN as it is (the mark of these fields),
// a number beyond +/-largest, infinities included, as the nearest of them.
StoredNumber storeFloating(double number, double largest, double& stored);

// Reads the integer of an integer type code (0x0000 to 0x5000) as stored,
// its no-value mark included; false for every other type code.
bool decodeStdInteger(uint16_t code, const uint8_t* bytes, int64_t& integer);

// Reads the number of a numeric type code (0x0000 to 0x8000) from its
// bytes, NaN for the type's no-value mark; false for every other type code.
bool decodeStdNumber(uint16_t code, const uint8_t* bytes, double& number);
// Reads the value of the code from its bytes; the value is cleared first.
// False, with an empty value, for the type codes that hold no value.
bool decodeStdValue(uint16_t code, const uint8_t* bytes, XCValue& value, unsigned sampleCount);

// Big-endian helpers of the data files.
uint16_t readBe16(const uint8_t* p);
uint32_t readBe32(const uint8_t* p);
void writeBe16(uint8_t* p, uint16_t v);
void writeBe32(uint8_t* p, uint32_t v);
// A big-endian integer of `bytes` bytes (1 to 8), sign-extended when signed;
// an unsigned one of 8 bytes comes back with its bits as they are.
int64_t readBeInteger(const uint8_t* p, int bytes, bool isSigned);
// The low `bytes` bytes (1 to 8) of the integer, big-endian.
void writeBeInteger(uint8_t* p, int bytes, int64_t v);
// A double converted to a 64-bit integer toward zero; NaN gives 0 and values
// beyond the range the nearest end. For counts and sizes; a stored number
// goes through storeFieldInteger, which keeps a NaN apart.
int64_t stdTruncate(double v);

// A scaled number (a value divided by its factor) truncated toward zero as
// stored numbers are, forgiving the error of the division itself: 0.3 / 0.1
// is 2.9999999999999996 and stores 3, while 2304.7 still stores 2304.
double truncateScaled(double v);
