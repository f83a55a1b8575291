/*
 * Leaves the inherited display table as it is, with defaulted construction and destruction.
 */
#include "drivers/embedded/XCDriverVarsDeviceDISPLAYJubexMini.h"

XCDriverVarsDeviceDISPLAYJubexMini::XCDriverVarsDeviceDISPLAYJubexMini() = default;

XCDriverVarsDeviceDISPLAYJubexMini::~XCDriverVarsDeviceDISPLAYJubexMini() = default;
