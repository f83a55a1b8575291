#include "drivers/containers/XCDriverContainerKEJOKRS.h"

XCDriverContainerKEJOKRS::XCDriverContainerKEJOKRS(XCDriverDevice* device) : XCDriverContainer(device) {}

XCDriverContainerKEJOKRS::~XCDriverContainerKEJOKRS() {}

int XCDriverContainerKEJOKRS::getLineTypes(std::vector<XCWString>&) {
    return 0;
}
