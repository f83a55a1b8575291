#pragma once

#include "foundation/text/XCStringT.h"

// Whether the station number (bus address) of a device of the driver type
// can be changed through the devices services, from a fixed map of every
// type the driver factories create. A type that is not in the map throws
// Domain::CoreExceptionNS::CoreException code 0 "Unexpected situation
// detected!".
bool supportsStationNumberChange(const XCWString& type);
