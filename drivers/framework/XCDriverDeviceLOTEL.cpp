/*
 * Passes its variables to the base device and supplies no driver, as create returns null.
 */
#include "drivers/framework/XCDriverDeviceLOTEL.h"

XCDriverDeviceLOTEL::XCDriverDeviceLOTEL(XCDriverVars* variables) : XCDriverDevice(variables) {}

XCDriverDeviceLOTEL::~XCDriverDeviceLOTEL() = default;

XCDriver* XCDriverDeviceLOTEL::create() {
    return nullptr;
}
