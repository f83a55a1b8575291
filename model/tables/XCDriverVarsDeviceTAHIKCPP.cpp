/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsDeviceTAHIKCPP table.
 */
#include "model/tables/XCDriverVarsDeviceTAHIKCPP.h"

XCDriverVarsDeviceTAHIKCPP::XCDriverVarsDeviceTAHIKCPP() = default;

XCDriverVarsDeviceTAHIKCPP::~XCDriverVarsDeviceTAHIKCPP() = default;
