#include "drivers/containers/XCDriverContainerGEPEDGSM.h"

XCDriverContainerGEPEDGSM::XCDriverContainerGEPEDGSM(XCDriverDevice* device) : XCDriverContainer(device) {}

XCDriverContainerGEPEDGSM::~XCDriverContainerGEPEDGSM() {}

int XCDriverContainerGEPEDGSM::getLineTypes(std::vector<XCWString>&) {
    return 0;
}
