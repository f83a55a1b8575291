/*
 * Builds little-endian numbers byte by byte with shifts, through one shared pair of helpers for 1
 * to 8 bytes; doubles travel as their 64-bit pattern.
 */
#include "datafiles/VirtualFileBytes.h"

#include <cstring>

namespace {

uint64_t readLe(const uint8_t* p, int n) {
    uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

void writeLe(uint8_t* p, uint64_t v, int n) {
    for (int i = 0; i < n; ++i, v >>= 8)
        p[i] = static_cast<uint8_t>(v & 0xFF);
}

} // namespace

int32_t readLeInt32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(readLe(p, 4)));
}

void writeLeInt32(uint8_t* p, int32_t v) {
    // The cast to unsigned 32 bits comes first, so a negative number isn't sign-extended into the
    // 64-bit argument.
    writeLe(p, static_cast<uint32_t>(v), 4);
}

double readLeDouble(const uint8_t* p) {
    const uint64_t bits = readLe(p, 8);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

void writeLeDouble(uint8_t* p, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    writeLe(p, bits, 8);
}
