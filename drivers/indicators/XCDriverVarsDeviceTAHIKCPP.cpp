#include "drivers/indicators/XCDriverVarsDeviceTAHIKCPP.h"

XCDriverVarsDeviceTAHIKCPP::XCDriverVarsDeviceTAHIKCPP() = default;

XCDriverVarsDeviceTAHIKCPP::~XCDriverVarsDeviceTAHIKCPP() = default;
