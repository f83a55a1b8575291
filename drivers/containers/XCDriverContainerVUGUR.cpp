#include "drivers/containers/XCDriverContainerVUGUR.h"

XCDriverContainerVUGUR::XCDriverContainerVUGUR(XCDriverDevice* device) : XCDriverContainerEx(device) {}

XCDriverContainerVUGUR::~XCDriverContainerVUGUR() {}

int XCDriverContainerVUGUR::getLineTypes(std::vector<XCWString>&) {
    return 0;
}
