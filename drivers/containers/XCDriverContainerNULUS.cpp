#include "drivers/containers/XCDriverContainerNULUS.h"

XCDriverContainerNULUS::XCDriverContainerNULUS(XCDriverDevice* device) : XCDriverContainerEx(device) {}

XCDriverContainerNULUS::~XCDriverContainerNULUS() {}

int XCDriverContainerNULUS::getLineTypes(std::vector<XCWString>&) {
    return 0;
}
