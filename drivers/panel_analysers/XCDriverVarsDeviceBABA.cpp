#include "drivers/panel_analysers/XCDriverVarsDeviceBABA.h"

XCDriverVarsDeviceBABA::XCDriverVarsDeviceBABA() = default;

XCDriverVarsDeviceBABA::~XCDriverVarsDeviceBABA() = default;
