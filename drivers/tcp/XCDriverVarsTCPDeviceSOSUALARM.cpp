#include "drivers/tcp/XCDriverVarsTCPDeviceSOSUALARM.h"

XCDriverVarsTCPDeviceSOSUALARM::XCDriverVarsTCPDeviceSOSUALARM() = default;

XCDriverVarsTCPDeviceSOSUALARM::~XCDriverVarsTCPDeviceSOSUALARM() = default;
