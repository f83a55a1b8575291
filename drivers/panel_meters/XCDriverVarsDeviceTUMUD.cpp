#include "drivers/panel_meters/XCDriverVarsDeviceTUMUD.h"

XCDriverVarsDeviceTUMUD::XCDriverVarsDeviceTUMUD() = default;

XCDriverVarsDeviceTUMUD::~XCDriverVarsDeviceTUMUD() = default;
