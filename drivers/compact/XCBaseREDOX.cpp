/*
 * Decides from firmware version and FLEX flag whether reactive maximum demand is available.
 */
#include "drivers/compact/XCBaseREDOX.h"

XCBaseREDOX::~XCBaseREDOX() = default;

bool XCBaseREDOX::supportsReactiveMaxDemand(double version, bool flex) {
    if (flex)
        return false;
    return (version >= 1.44 && version < 2.0) || version >= 4.04;
}
