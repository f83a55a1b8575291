/*
 * Answers the device-state request with an empty string; a null driver is refused as well.
 */
#include "selections/XCSupportVariablesGUSERS.h"

#include "formulas/virtual/XCDriverVirtualGUSERS.h"

int XCSupportVariablesGUSERS::writeDeviceState(XCDriver* driver, XCString& out) {
    if (dynamic_cast<XCDriverVirtualGUSERS*>(driver) == nullptr)
        return 0;
    out = XCString();
    return 1;
}
