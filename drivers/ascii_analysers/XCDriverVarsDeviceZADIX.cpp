#include "drivers/ascii_analysers/XCDriverVarsDeviceZADIX.h"

XCDriverVarsDeviceZADIX::XCDriverVarsDeviceZADIX() = default;

XCDriverVarsDeviceZADIX::~XCDriverVarsDeviceZADIX() = default;
