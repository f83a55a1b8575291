#pragma once

#include <cstdint>

// Little-endian numbers of the virtual data files, independent of the
// host's byte order.
int32_t readLeInt32(const uint8_t* p);
void writeLeInt32(uint8_t* p, int32_t v);
double readLeDouble(const uint8_t* p);
void writeLeDouble(uint8_t* p, double v);
