#include "drivers/panel_meters/XCDriverDeviceVUGUR.h"

XCDriverDeviceVUGUR::XCDriverDeviceVUGUR(XCDriverVars* variables) : XCDriverDevice(variables) {}

XCDriverDeviceVUGUR::~XCDriverDeviceVUGUR() = default;

XCDriver* XCDriverDeviceVUGUR::create() {
    return nullptr;
}
