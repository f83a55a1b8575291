#include "drivers/compact/XCDriverVarsDeviceBATOL.h"

XCDriverVarsDeviceBATOL::XCDriverVarsDeviceBATOL() = default;

XCDriverVarsDeviceBATOL::~XCDriverVarsDeviceBATOL() = default;
