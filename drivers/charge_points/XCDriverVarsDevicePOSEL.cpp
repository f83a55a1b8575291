#include "drivers/charge_points/XCDriverVarsDevicePOSEL.h"

XCDriverVarsDevicePOSEL::XCDriverVarsDevicePOSEL() = default;

XCDriverVarsDevicePOSEL::~XCDriverVarsDevicePOSEL() = default;
