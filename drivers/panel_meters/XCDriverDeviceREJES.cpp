#include "drivers/panel_meters/XCDriverDeviceREJES.h"

XCDriverDeviceREJES::XCDriverDeviceREJES(XCDriverVars* variables) : XCDriverDevice(variables) {}

XCDriverDeviceREJES::~XCDriverDeviceREJES() = default;

XCDriver* XCDriverDeviceREJES::create() {
    return nullptr;
}
