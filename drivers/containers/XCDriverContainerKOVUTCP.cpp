#include "drivers/containers/XCDriverContainerKOVUTCP.h"

XCDriverContainerKOVUTCP::XCDriverContainerKOVUTCP(XCDriverDevice* model) : XCDriverContainer(model) {}

XCDriverContainerKOVUTCP::~XCDriverContainerKOVUTCP() {}

bool XCDriverContainerKOVUTCP::isBaudRateSupported(int speedCode) const {
    return speedCode == 12 || speedCode == 13 || speedCode == 14 || speedCode == 15;
}

int XCDriverContainerKOVUTCP::getLineTypes(std::vector<XCWString>& out) {
    out.push_back(XCWString(L"UDP"));
    return 1;
}
