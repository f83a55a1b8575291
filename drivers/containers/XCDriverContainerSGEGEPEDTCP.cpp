#include "drivers/containers/XCDriverContainerSGEGEPEDTCP.h"

XCDriverContainerSGEGEPEDTCP::XCDriverContainerSGEGEPEDTCP(XCDriverDevice* device)
    : XCDriverContainer(device) {}

XCDriverContainerSGEGEPEDTCP::~XCDriverContainerSGEGEPEDTCP() {}

int XCDriverContainerSGEGEPEDTCP::getLineTypes(std::vector<XCWString>&) {
    return 0;
}
