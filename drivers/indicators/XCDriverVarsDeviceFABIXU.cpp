#include "drivers/indicators/XCDriverVarsDeviceFABIXU.h"

XCDriverVarsDeviceFABIXU::XCDriverVarsDeviceFABIXU() = default;

XCDriverVarsDeviceFABIXU::~XCDriverVarsDeviceFABIXU() = default;
