#pragma once

// The terminal interface's numeric speed codes (B110 ... B115200) and the
// speeds in bits per second they stand for.

// Bits per second of a speed code, -1 for a code not in the table.
int baudCodeToRate(int code);
// The speed code of a rate in bits per second, -1 for a rate not in the table.
int baudRateToCode(int bitsPerSecond);
