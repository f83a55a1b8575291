/*
 * Makes the type yield no driver: create returns null, constructing nothing.
 */
#include "drivers/charge_points/XCDriverDeviceZMs.h"

XCDriverDeviceZMs::XCDriverDeviceZMs() : XCDriverDevice(nullptr) {}

XCDriverDeviceZMs::~XCDriverDeviceZMs() = default;

XCDriver* XCDriverDeviceZMs::create() {
    return nullptr;
}
