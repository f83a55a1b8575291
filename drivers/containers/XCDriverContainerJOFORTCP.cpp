#include "drivers/containers/XCDriverContainerJOFORTCP.h"

#include "drivers/framework/XCDriverDevice.h"

XCDriverContainerJOFORTCP::XCDriverContainerJOFORTCP(XCDriverDevice* device) : XCDriverContainer(device) {}

XCDriverContainerJOFORTCP::~XCDriverContainerJOFORTCP() {}

bool XCDriverContainerJOFORTCP::isBaudRateSupported(int speedCode) const {
    return device->isBaudRateSupported(speedCode);
}

int XCDriverContainerJOFORTCP::getLineTypes(std::vector<XCWString>& out) {
    out.push_back(XCWString(L"ModbusTCP"));
    return 1;
}
