#include "drivers/containers/XCDriverContainerKOVURS.h"

XCDriverContainerKOVURS::XCDriverContainerKOVURS(XCDriverDevice* model) : XCDriverContainer(model) {}

XCDriverContainerKOVURS::~XCDriverContainerKOVURS() {}

bool XCDriverContainerKOVURS::isBaudRateSupported(int speedCode) const {
    return speedCode == 12 || speedCode == 13 || speedCode == 14 || speedCode == 15;
}

int XCDriverContainerKOVURS::getLineTypes(std::vector<XCWString>& out) {
    out.push_back(XCWString(L"RS"));
    return 1;
}
