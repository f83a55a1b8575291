#include "drivers/tcp/XCDriverTCPDeviceDAFAR.h"

XCDriverTCPDeviceDAFAR::XCDriverTCPDeviceDAFAR() : XCDriverTCPDevice(nullptr) {}

XCDriverTCPDeviceDAFAR::~XCDriverTCPDeviceDAFAR() = default;
