/*
 * Adds nothing to the inherited display table; construction and destruction are defaulted.
 */
#include "drivers/embedded/XCDriverVarsDeviceDISPLAYJUBEX.h"

XCDriverVarsDeviceDISPLAYJUBEX::XCDriverVarsDeviceDISPLAYJUBEX() = default;

XCDriverVarsDeviceDISPLAYJUBEX::~XCDriverVarsDeviceDISPLAYJUBEX() = default;
