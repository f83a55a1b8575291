#include "drivers/indicators/XCDriverVarsDeviceFABIXP.h"

XCDriverVarsDeviceFABIXP::XCDriverVarsDeviceFABIXP() = default;

XCDriverVarsDeviceFABIXP::~XCDriverVarsDeviceFABIXP() = default;
