#include "drivers/panel_meters/XCDriverDevicePEGER.h"

XCDriverDevicePEGER::XCDriverDevicePEGER(XCDriverVars* variables) : XCDriverDevice(variables) {}

XCDriverDevicePEGER::~XCDriverDevicePEGER() = default;

XCDriver* XCDriverDevicePEGER::create() {
    return nullptr;
}
