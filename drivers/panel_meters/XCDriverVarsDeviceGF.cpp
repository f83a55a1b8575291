/*
 * Defaults the constructor and destructor; XCDriverVarsDevice supplies the whole table.
 */
#include "drivers/panel_meters/XCDriverVarsDeviceGF.h"

XCDriverVarsDeviceGF::XCDriverVarsDeviceGF() = default;

XCDriverVarsDeviceGF::~XCDriverVarsDeviceGF() = default;
