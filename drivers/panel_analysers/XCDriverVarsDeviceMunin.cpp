#include "drivers/panel_analysers/XCDriverVarsDeviceMunin.h"

XCDriverVarsDeviceMunin::XCDriverVarsDeviceMunin() = default;

XCDriverVarsDeviceMunin::~XCDriverVarsDeviceMunin() = default;
