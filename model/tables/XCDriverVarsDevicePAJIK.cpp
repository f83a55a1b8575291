/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsDevicePAJIK table.
 */
#include "model/tables/XCDriverVarsDevicePAJIK.h"

XCDriverVarsDevicePAJIK::XCDriverVarsDevicePAJIK() = default;

XCDriverVarsDevicePAJIK::~XCDriverVarsDevicePAJIK() = default;
