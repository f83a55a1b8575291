/*
 * Defaults the constructor and destructor; XCDriverVarsDevice supplies the whole table.
 */
#include "drivers/panel_meters/XCDriverVarsDeviceHADAR.h"

XCDriverVarsDeviceHADAR::XCDriverVarsDeviceHADAR() = default;

XCDriverVarsDeviceHADAR::~XCDriverVarsDeviceHADAR() = default;
