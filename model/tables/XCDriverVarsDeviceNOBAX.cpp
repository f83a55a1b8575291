/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsDeviceNOBAX table.
 */
#include "model/tables/XCDriverVarsDeviceNOBAX.h"

XCDriverVarsDeviceNOBAX::XCDriverVarsDeviceNOBAX() = default;

XCDriverVarsDeviceNOBAX::~XCDriverVarsDeviceNOBAX() = default;
