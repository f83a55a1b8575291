#include "drivers/panel_meters/XCDriverVarsDeviceREJES.h"

XCDriverVarsDeviceREJES::XCDriverVarsDeviceREJES() = default;

XCDriverVarsDeviceREJES::~XCDriverVarsDeviceREJES() = default;
