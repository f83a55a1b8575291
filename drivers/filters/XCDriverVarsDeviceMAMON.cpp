#include "drivers/filters/XCDriverVarsDeviceMAMON.h"

XCDriverVarsDeviceMAMON::XCDriverVarsDeviceMAMON() = default;

XCDriverVarsDeviceMAMON::~XCDriverVarsDeviceMAMON() = default;
