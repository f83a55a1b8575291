#include "drivers/regulators/XCDriverVarsDeviceVEBOX.h"

XCDriverVarsDeviceVEBOX::XCDriverVarsDeviceVEBOX() = default;

XCDriverVarsDeviceVEBOX::~XCDriverVarsDeviceVEBOX() = default;
