#include "drivers/panel_meters/XCDriverVarsDevicePANAD.h"

XCDriverVarsDevicePANAD::XCDriverVarsDevicePANAD() = default;

XCDriverVarsDevicePANAD::~XCDriverVarsDevicePANAD() = default;
