#include "drivers/io_modules/XCDriverVarsRSLineModuleGIMAN.h"

#include "model/config/DriverConfigRecord.h"
#include "foundation/sys/CoreException.h"

XCDriverVarsRSLineModuleGIMAN::XCDriverVarsRSLineModuleGIMAN(const DriverConfigRecord& config)
    : XCDriverVarsDevice(config) {
    if (config.driverName.isEmpty())
        throw Domain::CoreExceptionNS::CoreException(0, "Not loaded configuration!");
}

XCDriverVarsRSLineModuleGIMAN::~XCDriverVarsRSLineModuleGIMAN() = default;

bool XCDriverVarsRSLineModuleGIMAN::createVariables() {
    return createJsonVariables(L"XCDriverVarsRSLineModuleGIMAN");
}
