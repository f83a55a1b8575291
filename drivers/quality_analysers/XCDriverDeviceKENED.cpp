#include "drivers/quality_analysers/XCDriverDeviceKENED.h"

XCDriverDeviceKENED::XCDriverDeviceKENED(XCDriverVars* variables) : XCDriver(variables, KIND_ORDINARY) {}

XCDriverDeviceKENED::~XCDriverDeviceKENED() = default;

XCDriver* XCDriverDeviceKENED::create() {
    return nullptr;
}

int XCDriverDeviceKENED::getAllowedChannelTypes(std::vector<XCWString>& out) {
    return 0;
}
