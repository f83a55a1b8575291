/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsDeviceZEFOK table.
 */
#include "model/tables/XCDriverVarsDeviceZEFOK.h"

XCDriverVarsDeviceZEFOK::XCDriverVarsDeviceZEFOK() = default;

XCDriverVarsDeviceZEFOK::~XCDriverVarsDeviceZEFOK() = default;
