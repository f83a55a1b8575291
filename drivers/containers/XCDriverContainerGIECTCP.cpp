#include "drivers/containers/XCDriverContainerGIECTCP.h"

XCDriverContainerGIECTCP::XCDriverContainerGIECTCP(XCDriverDevice* model) : XCDriverContainer(model) {}

XCDriverContainerGIECTCP::~XCDriverContainerGIECTCP() {}

bool XCDriverContainerGIECTCP::isBaudRateSupported(int speedCode) const {
    return speedCode == 12 || speedCode == 13 || speedCode == 14 || speedCode == 15;
}

int XCDriverContainerGIECTCP::getLineTypes(std::vector<XCWString>& out) {
    out.push_back(XCWString(L"UDP"));
    return 1;
}
