#include "drivers/containers/XCDriverContainerVUGURTCP.h"

XCDriverContainerVUGURTCP::XCDriverContainerVUGURTCP(XCDriverDevice* device) : XCDriverContainer(device) {}

XCDriverContainerVUGURTCP::~XCDriverContainerVUGURTCP() {}

int XCDriverContainerVUGURTCP::getLineTypes(std::vector<XCWString>&) {
    return 0;
}
