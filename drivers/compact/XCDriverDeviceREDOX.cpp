#include "drivers/compact/XCDriverDeviceREDOX.h"

#include "drivers/compact/XCDriverVarsDeviceREDOX.h"

XCDriverDeviceREDOX::XCDriverDeviceREDOX() : XCDriverDevice(new XCDriverVarsDeviceREDOX()) {}

XCDriverDeviceREDOX::~XCDriverDeviceREDOX() = default;
