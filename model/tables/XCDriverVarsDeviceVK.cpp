/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsDeviceVK table.
 */
#include "model/tables/XCDriverVarsDeviceVK.h"

XCDriverVarsDeviceVK::XCDriverVarsDeviceVK() = default;

XCDriverVarsDeviceVK::~XCDriverVarsDeviceVK() = default;
