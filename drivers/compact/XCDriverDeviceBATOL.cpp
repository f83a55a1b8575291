#include "drivers/compact/XCDriverDeviceBATOL.h"

#include "drivers/compact/XCDriverVarsDeviceBATOL.h"

XCDriverDeviceBATOL::XCDriverDeviceBATOL() : XCDriverDevice(new XCDriverVarsDeviceBATOL()) {}

XCDriverDeviceBATOL::~XCDriverDeviceBATOL() = default;
