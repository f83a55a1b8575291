#include "drivers/containers/XCDriverContainerGUGEKRS.h"

XCDriverContainerGUGEKRS::XCDriverContainerGUGEKRS(XCDriverDevice* device) : XCDriverContainer(device) {}

XCDriverContainerGUGEKRS::~XCDriverContainerGUGEKRS() {}

int XCDriverContainerGUGEKRS::getLineTypes(std::vector<XCWString>&) {
    return 0;
}
