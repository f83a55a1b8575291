#include "drivers/tcp/XCDriverVarsTCPDeviceDAFARPLUS.h"

XCDriverVarsTCPDeviceDAFARPLUS::XCDriverVarsTCPDeviceDAFARPLUS() = default;

XCDriverVarsTCPDeviceDAFARPLUS::~XCDriverVarsTCPDeviceDAFARPLUS() = default;
