#include "drivers/tcp/XCDriverVarsTCPDeviceRIFUK.h"

XCDriverVarsTCPDeviceRIFUK::XCDriverVarsTCPDeviceRIFUK() = default;

XCDriverVarsTCPDeviceRIFUK::~XCDriverVarsTCPDeviceRIFUK() = default;
