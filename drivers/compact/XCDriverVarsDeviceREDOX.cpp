#include "drivers/compact/XCDriverVarsDeviceREDOX.h"

XCDriverVarsDeviceREDOX::XCDriverVarsDeviceREDOX() = default;

XCDriverVarsDeviceREDOX::~XCDriverVarsDeviceREDOX() = default;
