#pragma once

#include <cstdint>

#include "foundation/text/XCStringT.h"

// One value gathered for the next periodic record of a device: the
// variable's name, where it goes in the data files (record code, -1 not
// stored; store type) and its aggregate over the period.
struct StoreSnapshotEntry {
    XCWString name;
    int32_t stdCode = -1;
    int32_t stdType = 0;
    double value = 0.0;
};
