/*
 * Defines the defaulted constructor and destructor that derived TCP tables run.
 */
#include "model/tables/XCDriverVarsTCPDevice.h"

XCDriverVarsTCPDevice::XCDriverVarsTCPDevice() = default;

XCDriverVarsTCPDevice::~XCDriverVarsTCPDevice() = default;
