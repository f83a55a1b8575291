#include "drivers/energy_meters/XCDriverVarsDeviceKOVU.h"

XCDriverVarsDeviceKOVU::XCDriverVarsDeviceKOVU() = default;

XCDriverVarsDeviceKOVU::~XCDriverVarsDeviceKOVU() = default;
