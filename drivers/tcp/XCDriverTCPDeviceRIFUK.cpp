/*
 * Constructs the device with no variable table; destruction is the default.
 */
#include "drivers/tcp/XCDriverTCPDeviceRIFUK.h"

XCDriverTCPDeviceRIFUK::XCDriverTCPDeviceRIFUK() : XCDriverTCPDevice(nullptr) {}

XCDriverTCPDeviceRIFUK::~XCDriverTCPDeviceRIFUK() = default;
