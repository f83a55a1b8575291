/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsTCPDeviceDAFARPLUS table.
 */
#include "model/tables/XCDriverVarsTCPDeviceDAFARPLUS.h"

XCDriverVarsTCPDeviceDAFARPLUS::XCDriverVarsTCPDeviceDAFARPLUS() = default;

XCDriverVarsTCPDeviceDAFARPLUS::~XCDriverVarsTCPDeviceDAFARPLUS() = default;
