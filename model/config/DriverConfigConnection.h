#pragma once

#include <cstdint>

#include "foundation/text/XCStringT.h"

// One connection that a JSON driver description offers.
struct DriverConfigConnection {
    int16_t id = 0;
    int16_t port = 0;
    XCString name;
    // Connection type code: 0 "RS", 1 "LINE".
    int32_t type = 0;
};
