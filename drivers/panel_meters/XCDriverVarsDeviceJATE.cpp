#include "drivers/panel_meters/XCDriverVarsDeviceJATE.h"

XCDriverVarsDeviceJATE::XCDriverVarsDeviceJATE() = default;

XCDriverVarsDeviceJATE::~XCDriverVarsDeviceJATE() = default;
