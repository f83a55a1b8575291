#include "drivers/parking/XCDriverVarsDeviceNP.h"

XCDriverVarsDeviceNP::XCDriverVarsDeviceNP() = default;

XCDriverVarsDeviceNP::~XCDriverVarsDeviceNP() = default;
