#include "drivers/containers/XCDriverContainerHEMUNRS.h"

XCDriverContainerHEMUNRS::XCDriverContainerHEMUNRS(int variant, XCDriverDevice* model)
    : XCDriverContainer(model), variant(variant) {}

XCDriverContainerHEMUNRS::~XCDriverContainerHEMUNRS() {}

bool XCDriverContainerHEMUNRS::isBaudRateSupported(int speedCode) const {
    return speedCode == 13 || speedCode == 14 || speedCode == 15;
}

int XCDriverContainerHEMUNRS::getLineTypes(std::vector<XCWString>& out) {
    out.push_back(XCWString(L"RS"));
    return 1;
}
