#include "drivers/panel_meters/XCDriverVarsDevicePAJIK.h"

XCDriverVarsDevicePAJIK::XCDriverVarsDevicePAJIK() = default;

XCDriverVarsDevicePAJIK::~XCDriverVarsDevicePAJIK() = default;
