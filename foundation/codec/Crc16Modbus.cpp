/*
 * Each byte enters the low half of the register, which then shifts right eight times; a length of
 * 0 returns crc unchanged.
 */
#include "foundation/codec/Crc16Modbus.h"

uint16_t crc16Modbus(const uint8_t* data, size_t length, uint16_t crc) {
    for (size_t i = 0; i < length; ++i) {
        crc = static_cast<uint16_t>(crc ^ data[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1u) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001u) : static_cast<uint16_t>(crc >> 1);
    }
    return crc;
}
