/*
 * Defaults the constructor and destructor; XCDriverVarsDevice supplies the whole table.
 */
#include "drivers/panel_meters/XCDriverVarsDeviceDUFUR.h"

XCDriverVarsDeviceDUFUR::XCDriverVarsDeviceDUFUR() = default;

XCDriverVarsDeviceDUFUR::~XCDriverVarsDeviceDUFUR() = default;
