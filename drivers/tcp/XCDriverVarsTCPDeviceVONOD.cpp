#include "drivers/tcp/XCDriverVarsTCPDeviceVONOD.h"

XCDriverVarsTCPDeviceVONOD::XCDriverVarsTCPDeviceVONOD() = default;

XCDriverVarsTCPDeviceVONOD::~XCDriverVarsTCPDeviceVONOD() = default;
