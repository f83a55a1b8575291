#include "drivers/panel_meters/XCDriverVarsDeviceTOREL.h"

XCDriverVarsDeviceTOREL::XCDriverVarsDeviceTOREL() = default;

XCDriverVarsDeviceTOREL::~XCDriverVarsDeviceTOREL() = default;
