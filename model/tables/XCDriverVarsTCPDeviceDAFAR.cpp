/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsTCPDeviceDAFAR table.
 */
#include "model/tables/XCDriverVarsTCPDeviceDAFAR.h"

XCDriverVarsTCPDeviceDAFAR::XCDriverVarsTCPDeviceDAFAR() = default;

XCDriverVarsTCPDeviceDAFAR::~XCDriverVarsTCPDeviceDAFAR() = default;
