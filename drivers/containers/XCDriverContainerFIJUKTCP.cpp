#include "drivers/containers/XCDriverContainerFIJUKTCP.h"

#include "drivers/panel_analysers/XCDriverDeviceFIJUK.h"

XCDriverContainerFIJUKTCP::XCDriverContainerFIJUKTCP() : XCDriverContainer(createDriverDeviceFIJUK(0)) {}

XCDriverContainerFIJUKTCP::~XCDriverContainerFIJUKTCP() {}

int XCDriverContainerFIJUKTCP::getLineTypes(std::vector<XCWString>& out) {
    out.push_back(XCWString(L"UDP"));
    out.push_back(XCWString(L"ModbusTCP"));
    return 1;
}
