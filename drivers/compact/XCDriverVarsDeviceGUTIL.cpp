#include "drivers/compact/XCDriverVarsDeviceGUTIL.h"

XCDriverVarsDeviceGUTIL::XCDriverVarsDeviceGUTIL() = default;

XCDriverVarsDeviceGUTIL::~XCDriverVarsDeviceGUTIL() = default;
