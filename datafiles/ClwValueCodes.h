#pragma once

#include <cstdint>

class XCValue;

// Value codec of the CLW data files. The codes, sizes and encodings are
// those of the STD files (StdValueCodes.h) except two:
//  - type 0x6000 holds a 32-bit big-endian integer: the value truncated to
//    an unsigned 32-bit word when written, read back as a signed word
//    converted to single precision;
//  - types 0x9000 to 0xD000 occupy no bytes, are not written and read as an
//    empty value.

// Writes the value into stdCodeSize(code, sampleCount) bytes.
void encodeClwValue(uint16_t code, uint8_t* bytes, const XCValue& value, unsigned sampleCount);

// Reads the value of the code from its bytes; the value is cleared first.
// False, with an empty value, for the type codes that hold no value.
bool decodeClwValue(uint16_t code, const uint8_t* bytes, XCValue& value, unsigned sampleCount);

// Whether the type code of the variable code stores a whole number, which
// scaled numbers are truncated to.
bool isClwIntegerCode(uint16_t code);
