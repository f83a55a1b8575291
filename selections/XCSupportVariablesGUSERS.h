#pragma once

#include "foundation/text/XCStringT.h"

class XCDriver;

// The device-state part of the charging-users device: it has no values
// beyond its variables, so its part is empty. One object per request.
class XCSupportVariablesGUSERS {
public:
    XCSupportVariablesGUSERS() = default;

    // 0, out untouched, for a driver that is not a charging-users device;
    // else out emptied and 1.
    int writeDeviceState(XCDriver* driver, XCString& out);
};
