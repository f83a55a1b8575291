/*
 * Construction only forwards the variable table to the base, while create returns a null pointer
 * to its caller.
 */
#include "drivers/wireless/XCDriverDeviceZelLampManager.h"

XCDriverDeviceZelLampManager::XCDriverDeviceZelLampManager(XCDriverVars* variables)
    : XCDriverDevice(variables) {}

XCDriverDeviceZelLampManager::~XCDriverDeviceZelLampManager() = default;

XCDriver* XCDriverDeviceZelLampManager::create() {
    return nullptr;
}
