#include "drivers/panel_meters/XCDriverDeviceLOTEL.h"

XCDriverDeviceLOTEL::XCDriverDeviceLOTEL(XCDriverVars* variables) : XCDriverDevice(variables) {}

XCDriverDeviceLOTEL::~XCDriverDeviceLOTEL() = default;

XCDriver* XCDriverDeviceLOTEL::create() {
    return nullptr;
}
