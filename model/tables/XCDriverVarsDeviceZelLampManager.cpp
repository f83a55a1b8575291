/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsDeviceZelLampManager table.
 */
#include "model/tables/XCDriverVarsDeviceZelLampManager.h"

XCDriverVarsDeviceZelLampManager::XCDriverVarsDeviceZelLampManager() = default;

XCDriverVarsDeviceZelLampManager::~XCDriverVarsDeviceZelLampManager() = default;
