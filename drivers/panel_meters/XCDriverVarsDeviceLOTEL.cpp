/*
 * Defaults the constructor and destructor; XCDriverVarsDevice supplies the whole table.
 */
#include "drivers/panel_meters/XCDriverVarsDeviceLOTEL.h"

XCDriverVarsDeviceLOTEL::XCDriverVarsDeviceLOTEL() = default;

XCDriverVarsDeviceLOTEL::~XCDriverVarsDeviceLOTEL() = default;
