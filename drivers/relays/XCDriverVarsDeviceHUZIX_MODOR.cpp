#include "drivers/relays/XCDriverVarsDeviceHUZIX_MODOR.h"

#include "model/config/DriverConfigRecord.h"
#include "foundation/sys/StdRuntimeException.h"

XCDriverVarsDeviceHUZIX_MODOR::XCDriverVarsDeviceHUZIX_MODOR(const DriverConfigRecord& config)
    : XCDriverVarsDevice(config) {
    if (config.driverName.isEmpty())
        throw StdRuntimeException("Json configuration empty");
}

XCDriverVarsDeviceHUZIX_MODOR::~XCDriverVarsDeviceHUZIX_MODOR() = default;

bool XCDriverVarsDeviceHUZIX_MODOR::createVariables() {
    return createJsonVariables(L"XCDriverVarsDeviceHUZIX_MODOR");
}
