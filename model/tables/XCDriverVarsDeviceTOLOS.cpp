/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsDeviceTOLOS table.
 */
#include "model/tables/XCDriverVarsDeviceTOLOS.h"

XCDriverVarsDeviceTOLOS::XCDriverVarsDeviceTOLOS() = default;

XCDriverVarsDeviceTOLOS::~XCDriverVarsDeviceTOLOS() = default;
