#include "drivers/framework/XCDriverDeviceVUGUR.h"

XCDriverDeviceVUGUR::XCDriverDeviceVUGUR(XCDriverVars* variables) : XCDriverDevice(variables) {}

XCDriverDeviceVUGUR::~XCDriverDeviceVUGUR() = default;

XCDriver* XCDriverDeviceVUGUR::create() {
    return nullptr;
}
