/*
 * Defaults the constructor and destructor; XCDriverVarsDevice supplies the whole table.
 */
#include "drivers/panel_meters/XCDriverVarsDeviceHarlowInverter.h"

XCDriverVarsDeviceHarlowInverter::XCDriverVarsDeviceHarlowInverter() = default;

XCDriverVarsDeviceHarlowInverter::~XCDriverVarsDeviceHarlowInverter() = default;
