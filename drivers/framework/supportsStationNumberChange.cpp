#include "drivers/framework/supportsStationNumberChange.h"

#include "drivers/framework/ModelRegistry.h"
#include "foundation/sys/CoreException.h"

bool supportsStationNumberChange(const XCWString& type) {
    // Each model's registration says whether its station number can be
    // changed; a type that no registration classifies is a fault of the
    // caller.
    const DriverTypeRegistration* registration = registrationOfType(type.data());
    if (registration == nullptr ||
        registration->stationNumbers == DriverTypeRegistration::StationNumbersUnlisted)
        throw Domain::CoreExceptionNS::CoreException(0, "Unexpected situation detected!");
    return registration->stationNumbers == DriverTypeRegistration::StationNumbersChangeable;
}
