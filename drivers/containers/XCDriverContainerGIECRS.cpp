#include "drivers/containers/XCDriverContainerGIECRS.h"

XCDriverContainerGIECRS::XCDriverContainerGIECRS(XCDriverDevice* model) : XCDriverContainer(model) {}

XCDriverContainerGIECRS::~XCDriverContainerGIECRS() {}

bool XCDriverContainerGIECRS::isBaudRateSupported(int speedCode) const {
    return speedCode == 12 || speedCode == 13 || speedCode == 14 || speedCode == 15;
}

int XCDriverContainerGIECRS::getLineTypes(std::vector<XCWString>& out) {
    out.push_back(XCWString(L"RS"));
    return 1;
}
