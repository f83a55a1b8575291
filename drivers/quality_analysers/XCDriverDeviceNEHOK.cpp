#include "drivers/quality_analysers/XCDriverDeviceNEHOK.h"

XCDriverDeviceNEHOK::XCDriverDeviceNEHOK(XCDriverVars* variables) : XCDriver(variables, KIND_ORDINARY) {}

XCDriverDeviceNEHOK::~XCDriverDeviceNEHOK() = default;

XCDriver* XCDriverDeviceNEHOK::create() {
    return nullptr;
}

int XCDriverDeviceNEHOK::getAllowedChannelTypes(std::vector<XCWString>& out) {
    return 0;
}
