/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsDeviceNP table.
 */
#include "model/tables/XCDriverVarsDeviceNP.h"

XCDriverVarsDeviceNP::XCDriverVarsDeviceNP() = default;

XCDriverVarsDeviceNP::~XCDriverVarsDeviceNP() = default;
