#include "drivers/containers/XCDriverContainerMOZEXRS.h"

XCDriverContainerMOZEXRS::XCDriverContainerMOZEXRS(XCDriverDevice* device) : XCDriverContainer(device) {}

XCDriverContainerMOZEXRS::~XCDriverContainerMOZEXRS() {}

int XCDriverContainerMOZEXRS::getLineTypes(std::vector<XCWString>&) {
    return 0;
}
