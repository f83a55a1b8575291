#pragma once

#include "foundation/text/XCStringT.h"

// Whether the station number (bus address) of a device of the driver type
// can be changed through the devices services, as the type's registration
// says (DriverTypeRegistration::stationNumberChange). A type without a
// registration, or whose registration does not say, throws
// Domain::CoreExceptionNS::CoreException code 0 "Unexpected situation
// detected!".
bool supportsStationNumberChange(const XCWString& type);
