#include "drivers/tcp/XCDriverVarsTCPDeviceDAFAR.h"

XCDriverVarsTCPDeviceDAFAR::XCDriverVarsTCPDeviceDAFAR() = default;

XCDriverVarsTCPDeviceDAFAR::~XCDriverVarsTCPDeviceDAFAR() = default;
