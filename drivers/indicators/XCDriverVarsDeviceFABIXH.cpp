#include "drivers/indicators/XCDriverVarsDeviceFABIXH.h"

XCDriverVarsDeviceFABIXH::XCDriverVarsDeviceFABIXH() = default;

XCDriverVarsDeviceFABIXH::~XCDriverVarsDeviceFABIXH() = default;
