/*
 * Defaults the constructor and destructor; XCDriverVarsDevice supplies the whole table.
 */
#include "drivers/panel_meters/XCDriverVarsDeviceMUTA.h"

XCDriverVarsDeviceMUTA::XCDriverVarsDeviceMUTA() = default;

XCDriverVarsDeviceMUTA::~XCDriverVarsDeviceMUTA() = default;
