#include "drivers/regulators/XCDriverVarsDeviceGASOL.h"

XCDriverVarsDeviceGASOL::XCDriverVarsDeviceGASOL() = default;

XCDriverVarsDeviceGASOL::~XCDriverVarsDeviceGASOL() = default;
