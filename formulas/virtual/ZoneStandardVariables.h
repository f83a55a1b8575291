#pragma once

#include <cstddef>

// One standard variable that a zone can publish: its code (the zone
// variable's name), whether the zone averages the members' values (1) or
// sums them (0), and whether a member may also publish the quantity under
// the code qualified by a model's type name (1): "<type>.<code>", for the
// types registered as qualifiesZoneVariables, tried after the code itself.
struct ZoneStandardVariable {
    const char* code;
    unsigned char average;
    unsigned char qualified;
};

// The standard variables a zone combines, in the order in which the zone
// generates its variables and hands out new standard codes. Constant data,
// read without a lock.
constexpr size_t kZoneStandardVariableCount = 608;
extern const ZoneStandardVariable zoneStandardVariables[kZoneStandardVariableCount];
