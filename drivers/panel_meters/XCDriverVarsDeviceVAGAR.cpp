#include "drivers/panel_meters/XCDriverVarsDeviceVAGAR.h"

#include "model/config/DriverConfigRecord.h"
#include "foundation/sys/CoreException.h"

XCDriverVarsDeviceVAGAR::XCDriverVarsDeviceVAGAR(const DriverConfigRecord& config)
    : XCDriverVarsDevice(config) {
    if (config.driverName.isEmpty())
        throw Domain::CoreExceptionNS::CoreException(0, "Not loaded configuration!");
}

XCDriverVarsDeviceVAGAR::~XCDriverVarsDeviceVAGAR() = default;

bool XCDriverVarsDeviceVAGAR::createVariables() {
    return createJsonVariables(L"XCDriverVarsDeviceVAGAR");
}
