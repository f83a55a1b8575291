/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsTCPDeviceSOSUALARM table.
 */
#include "model/tables/XCDriverVarsTCPDeviceSOSUALARM.h"

XCDriverVarsTCPDeviceSOSUALARM::XCDriverVarsTCPDeviceSOSUALARM() = default;

XCDriverVarsTCPDeviceSOSUALARM::~XCDriverVarsTCPDeviceSOSUALARM() = default;
