#pragma once

#include <cstdint>

#include "foundation/text/XCStringT.h"

// One variable of the standard electrical builders, handed to
// XCDriverVars::addFromDescriptor.
struct StandardVariableDescriptor {
    // Description fragment (UTF-8 text XML).
    XCString description;
    // At most 31 characters.
    wchar_t name[32] = {};
    // Code fields.
    int32_t valueType = 0;
    int32_t phase = 0;
    int32_t balance = 0;
    int32_t decimals = 0;
    bool store = false;
    bool phaseInDescription = false;
    // Store information, used when store is set.
    int32_t stdCode = -1;
    int32_t stdType = 0;
    int32_t family = 0;
    int32_t unit = 0;
    int32_t unitsFactor = 0;
    int32_t aggregation = 0;
};
