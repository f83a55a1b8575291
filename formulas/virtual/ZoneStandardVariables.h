#pragma once

#include <cstddef>

// One standard variable that a zone can publish: its code (the zone
// variable's name), the names under which a member device's model may
// publish the same quantity, tried in order until the first empty one, and
// whether the zone averages the members' values (1) or sums them (0).
struct ZoneStandardVariable {
    const char* code;
    const char* candidateNames[5];
    unsigned char average;
};

// The standard variables a zone combines, in the order in which the zone
// generates its variables and hands out new standard codes. The first
// candidate is always the code itself; some entries accept the code
// qualified by the model token BUHEK as second candidate. Constant data,
// read without a lock.
constexpr size_t kZoneStandardVariableCount = 608;
extern const ZoneStandardVariable zoneStandardVariables[kZoneStandardVariableCount];
