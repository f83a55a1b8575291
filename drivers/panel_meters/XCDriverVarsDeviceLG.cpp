#include "drivers/panel_meters/XCDriverVarsDeviceLG.h"

XCDriverVarsDeviceLG::XCDriverVarsDeviceLG() = default;

XCDriverVarsDeviceLG::~XCDriverVarsDeviceLG() = default;
