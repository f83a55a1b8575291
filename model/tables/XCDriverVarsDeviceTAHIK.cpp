/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsDeviceTAHIK table.
 */
#include "model/tables/XCDriverVarsDeviceTAHIK.h"

XCDriverVarsDeviceTAHIK::XCDriverVarsDeviceTAHIK() = default;

XCDriverVarsDeviceTAHIK::~XCDriverVarsDeviceTAHIK() = default;
