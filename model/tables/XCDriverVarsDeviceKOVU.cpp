/*
 * Gives XCDriverVarsDeviceKOVU a defaulted constructor and destructor, defined in this unit.
 */
#include "model/tables/XCDriverVarsDeviceKOVU.h"

XCDriverVarsDeviceKOVU::XCDriverVarsDeviceKOVU() = default;

XCDriverVarsDeviceKOVU::~XCDriverVarsDeviceKOVU() = default;
