/*
 * Defines a driver type with its own variables object, whose `create` answers a null pointer.
 */
#include "drivers/panel_meters/XCDriverDeviceJM.h"

#include "model/tables/XCDriverVars.h"

XCDriverDeviceJM::XCDriverDeviceJM() : XCDriverDevice(new XCDriverVars()) {}

XCDriverDeviceJM::~XCDriverDeviceJM() = default;

XCDriver* XCDriverDeviceJM::create() {
    return nullptr;
}
