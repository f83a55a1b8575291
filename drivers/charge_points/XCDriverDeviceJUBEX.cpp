/*
 * Returns null from `create` and tests serial numbers against an inclusive range; the constructor
 * allocates the variable table itself.
 */
#include "drivers/charge_points/XCDriverDeviceJUBEX.h"

#include "model/tables/XCDriverVars.h"

XCDriverDeviceJUBEX::XCDriverDeviceJUBEX() : XCDriverEmbeddedDevice(new XCDriverVars()) {}

XCDriverDeviceJUBEX::~XCDriverDeviceJUBEX() = default;

XCDriver* XCDriverDeviceJUBEX::create() {
    return nullptr;
}

bool XCDriverDeviceJUBEX::isJubexSerial(uint32_t serial) {
    return serial >= 906000000u && serial <= 906999999u;
}
