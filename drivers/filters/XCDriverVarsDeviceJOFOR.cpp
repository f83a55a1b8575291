#include "drivers/filters/XCDriverVarsDeviceJOFOR.h"

XCDriverVarsDeviceJOFOR::XCDriverVarsDeviceJOFOR() = default;

XCDriverVarsDeviceJOFOR::~XCDriverVarsDeviceJOFOR() = default;
