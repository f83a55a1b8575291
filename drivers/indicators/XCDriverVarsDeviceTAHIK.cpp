#include "drivers/indicators/XCDriverVarsDeviceTAHIK.h"

XCDriverVarsDeviceTAHIK::XCDriverVarsDeviceTAHIK() = default;

XCDriverVarsDeviceTAHIK::~XCDriverVarsDeviceTAHIK() = default;
