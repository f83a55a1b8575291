/*
 * Defines the defaulted constructor and destructor; createVariables stays the inherited one.
 */
#include "drivers/wireless/XCDriverVarsDeviceZB.h"

XCDriverVarsDeviceZB::XCDriverVarsDeviceZB() = default;

XCDriverVarsDeviceZB::~XCDriverVarsDeviceZB() = default;
