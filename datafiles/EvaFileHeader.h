#pragma once

#include <cstdint>

// The 34-byte header shared by the EVA, LOG and EVE event files:
//   0 name (10), 10 version (6), 16 device text (12), each NUL-padded and
//   not terminated when it fills its field; 28 checksum mode (2, big-endian:
//   0 = 8-bit sum, 1 = CRC-16/MODBUS); 30 year base (2, big-endian);
//   32..33 the check: mode 0 a 0 byte and the one's complement of the 8-bit
//   sum of bytes 0..32, mode 1 the CRC of bytes 0..31, low byte first.
// This record is used to create a file; it always writes mode 0.
struct EvaFileHeader {
    static constexpr int kLength = 34;

    char name[10] = {};
    char version[6] = {};
    char device[12] = {};
    int yearBase = 2000;

    EvaFileHeader() = default;
    // Each text is cut at its field width (bytes) and padded with NUL bytes;
    // a null text counts as empty.
    EvaFileHeader(const char* name, const char* version, const char* device, int yearBase);

    // The 34 header bytes.
    void encode(uint8_t bytes[kLength]) const;
    // Writes the header bytes at the descriptor's position; 1 when all 34
    // were written, else 0.
    int write(int fd) const;

    // The year a stored year base stands for: up to 79 is 2000 plus the
    // value, 80 to 199 is 1900 plus the value, anything larger the year.
    static int yearOfStoredBase(unsigned stored);
};
