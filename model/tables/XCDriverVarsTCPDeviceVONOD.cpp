/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsTCPDeviceVONOD table.
 */
#include "model/tables/XCDriverVarsTCPDeviceVONOD.h"

XCDriverVarsTCPDeviceVONOD::XCDriverVarsTCPDeviceVONOD() = default;

XCDriverVarsTCPDeviceVONOD::~XCDriverVarsTCPDeviceVONOD() = default;
