#include "drivers/containers/XCDriverContainerBABATCP.h"

#include "drivers/panel_analysers/XCDriverDeviceBABA.h"

XCDriverContainerBABATCP::XCDriverContainerBABATCP() : XCDriverContainer(createDriverDeviceBABA()) {}

XCDriverContainerBABATCP::~XCDriverContainerBABATCP() {}

int XCDriverContainerBABATCP::getLineTypes(std::vector<XCWString>& out) {
    out.push_back(XCWString(L"UDP"));
    out.push_back(XCWString(L"ModbusTCP"));
    return 1;
}
