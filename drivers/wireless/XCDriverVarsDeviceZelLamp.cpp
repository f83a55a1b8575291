/*
 * Defines the defaulted constructor and destructor; createVariables stays the inherited one.
 */
#include "drivers/wireless/XCDriverVarsDeviceZelLamp.h"

XCDriverVarsDeviceZelLamp::XCDriverVarsDeviceZelLamp() = default;

XCDriverVarsDeviceZelLamp::~XCDriverVarsDeviceZelLamp() = default;
