#include "drivers/panel_meters/XCDriverVarsDeviceZEFOK.h"

XCDriverVarsDeviceZEFOK::XCDriverVarsDeviceZEFOK() = default;

XCDriverVarsDeviceZEFOK::~XCDriverVarsDeviceZEFOK() = default;
