#include "drivers/containers/XCDriverContainerHEMUNTCP.h"

XCDriverContainerHEMUNTCP::XCDriverContainerHEMUNTCP(int variant, XCDriverDevice* model)
    : XCDriverContainer(model), variant(variant) {}

XCDriverContainerHEMUNTCP::~XCDriverContainerHEMUNTCP() {}

bool XCDriverContainerHEMUNTCP::isBaudRateSupported(int speedCode) const {
    return speedCode == 13 || speedCode == 14 || speedCode == 15;
}

int XCDriverContainerHEMUNTCP::getLineTypes(std::vector<XCWString>& out) {
    out.push_back(XCWString(L"UDP"));
    return 1;
}
