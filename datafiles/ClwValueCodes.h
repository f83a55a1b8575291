#pragma once

#include <cstdint>

#include "datafiles/StdValueCodes.h"

class XCValue;

// Value codec of the CLW data files. The codes, sizes and encodings are
// those of the STD files (StdValueCodes.h) except two:
//  - type 0x6000 is written as the STD type 0x0000 (a signed 32-bit
//    big-endian integer, -2147483648 the mark of no value) and read back as
//    that type's number converted to single precision;
//  - types 0x9000 to 0xD000 occupy no bytes, are not written and read as an
//    empty value.

// Writes the value into stdCodeSize(code, sampleCount) bytes; NaN as the
// no-value mark, a number beyond the type at its limit, as encodeStdValue.
StoredNumber encodeClwValue(uint16_t code, uint8_t* bytes, const XCValue& value, unsigned sampleCount);

// Reads the value of the code from its bytes; the value is cleared first.
// False, with an empty value, for the type codes that hold no value.
bool decodeClwValue(uint16_t code, const uint8_t* bytes, XCValue& value, unsigned sampleCount);

// Whether the type code of the variable code stores a whole number, which
// scaled numbers are truncated to.
bool isClwIntegerCode(uint16_t code);
