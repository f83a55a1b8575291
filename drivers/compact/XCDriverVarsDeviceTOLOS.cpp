#include "drivers/compact/XCDriverVarsDeviceTOLOS.h"

XCDriverVarsDeviceTOLOS::XCDriverVarsDeviceTOLOS() = default;

XCDriverVarsDeviceTOLOS::~XCDriverVarsDeviceTOLOS() = default;
