#pragma once

#include <cstddef>
#include <cstdint>

// CRC-16/MODBUS: reflected polynomial 0xA001, initial value 0xFFFF, no final
// exclusive or. Feeding a buffer in pieces, each call starting from the
// previous result, gives the same value as feeding it at once.
uint16_t crc16Modbus(const uint8_t* data, size_t length, uint16_t crc = 0xFFFF);
