#include "drivers/containers/XCDriverContainerJOFORTCP.h"

XCDriverContainerJOFORTCP::XCDriverContainerJOFORTCP(XCDriverDevice* device) : XCDriverContainer(device) {}

XCDriverContainerJOFORTCP::~XCDriverContainerJOFORTCP() {}

int XCDriverContainerJOFORTCP::getLineTypes(std::vector<XCWString>&) {
    return 0;
}
