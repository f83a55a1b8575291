#pragma once

#include <bitset>
#include <cstdint>

// The capability flags of a published variable: bits 0 to 33. Bit 3 (the
// variable may be forced) lives in the value information, every other bit in
// the use information. Setting a bit above 33 raises std::out_of_range
// ("bitset::set ...").
typedef std::bitset<34> XCVSFlagSet;

enum : int32_t {
    // The variable may be forced (its value written to the device).
    kFlagForceable = 3,
    // The highest flag bit.
    kFlagLastBit = 33
};
