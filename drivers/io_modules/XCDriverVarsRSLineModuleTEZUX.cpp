#include "drivers/io_modules/XCDriverVarsRSLineModuleTEZUX.h"

#include "drivers/io_modules/XCDriverVarsRSLineModuleGIMAN.h"
#include "model/config/DriverConfigRecord.h"
#include "foundation/sys/CoreException.h"

XCDriverVarsRSLineModuleTEZUX::XCDriverVarsRSLineModuleTEZUX(const DriverConfigRecord& config)
    : XCDriverVarsDevice(config) {
    if (config.driverName.isEmpty())
        throw Domain::CoreExceptionNS::CoreException(0, "Not loaded configuration!");
}

XCDriverVarsRSLineModuleTEZUX::~XCDriverVarsRSLineModuleTEZUX() = default;

bool XCDriverVarsRSLineModuleTEZUX::createVariables() {
    return createJsonVariables(L"XCDriverVarsRSLineModuleTEZUX");
}

bool XCDriverVarsRSLineModuleTEZUX::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    if (!XCDriverVarsDevice::getVariableInfoWithRange(code, info))
        return false;
    XCDriverVarsRSLineModuleGIMAN::setDescribedRange(getConfig(), code, info);
    return true;
}
