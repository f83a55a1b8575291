/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsDeviceVEBOX table.
 */
#include "model/tables/XCDriverVarsDeviceVEBOX.h"

XCDriverVarsDeviceVEBOX::XCDriverVarsDeviceVEBOX() = default;

XCDriverVarsDeviceVEBOX::~XCDriverVarsDeviceVEBOX() = default;
