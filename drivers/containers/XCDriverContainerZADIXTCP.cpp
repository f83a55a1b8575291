#include "drivers/containers/XCDriverContainerZADIXTCP.h"

#include "drivers/framework/XCDriverDevice.h"

XCDriverContainerZADIXTCP::XCDriverContainerZADIXTCP(XCDriverDevice* model) : XCDriverContainer(model) {}

XCDriverContainerZADIXTCP::~XCDriverContainerZADIXTCP() {}

bool XCDriverContainerZADIXTCP::isBaudRateSupported(int speedCode) const {
    return device->isBaudRateSupported(speedCode);
}

int XCDriverContainerZADIXTCP::getLineTypes(std::vector<XCWString>& out) {
    out.push_back(XCWString(L"ModbusTCP"));
    return 1;
}
