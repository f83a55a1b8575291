/*
 * Defaults the constructor and destructor; XCDriverVarsDevice supplies the whole table.
 */
#include "drivers/panel_meters/XCDriverVarsDeviceKILAN.h"

XCDriverVarsDeviceKILAN::XCDriverVarsDeviceKILAN() = default;

XCDriverVarsDeviceKILAN::~XCDriverVarsDeviceKILAN() = default;
