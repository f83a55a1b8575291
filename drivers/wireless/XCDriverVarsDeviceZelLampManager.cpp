/*
 * Defines the defaulted constructor and destructor; createVariables stays the inherited one.
 */
#include "drivers/wireless/XCDriverVarsDeviceZelLampManager.h"

XCDriverVarsDeviceZelLampManager::XCDriverVarsDeviceZelLampManager() = default;

XCDriverVarsDeviceZelLampManager::~XCDriverVarsDeviceZelLampManager() = default;
