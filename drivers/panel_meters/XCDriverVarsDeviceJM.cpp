/*
 * Defaults the constructor and destructor; XCDriverVarsDevice supplies the whole table.
 */
#include "drivers/panel_meters/XCDriverVarsDeviceJM.h"

XCDriverVarsDeviceJM::XCDriverVarsDeviceJM() = default;

XCDriverVarsDeviceJM::~XCDriverVarsDeviceJM() = default;
