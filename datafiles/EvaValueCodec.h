#pragma once

#include <cstdint>

class XCValue;

// Field codec of the event-file records, by type code:
//   0x1000 32-bit unsigned big-endian, 0x3000 one unsigned byte,
//   0x4000 16-bit big-endian (written from the value truncated toward zero,
//   read back signed).
// Values travel as doubles. Other codes encode nothing and decode to false
// with an empty value.
bool encodeEvaValue(uint16_t code, uint8_t* bytes, const XCValue& value);
bool encodeEvaValue(uint16_t code, uint8_t* bytes, double value);
bool decodeEvaValue(uint16_t code, const uint8_t* bytes, XCValue& value);
