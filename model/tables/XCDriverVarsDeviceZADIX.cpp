/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsDeviceZADIX table.
 */
#include "model/tables/XCDriverVarsDeviceZADIX.h"

XCDriverVarsDeviceZADIX::XCDriverVarsDeviceZADIX() = default;

XCDriverVarsDeviceZADIX::~XCDriverVarsDeviceZADIX() = default;
