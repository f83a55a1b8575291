#include "drivers/framework/XCDriverDeviceREJES.h"

XCDriverDeviceREJES::XCDriverDeviceREJES(XCDriverVars* variables) : XCDriverDevice(variables) {}

XCDriverDeviceREJES::~XCDriverDeviceREJES() = default;

XCDriver* XCDriverDeviceREJES::create() {
    return nullptr;
}
