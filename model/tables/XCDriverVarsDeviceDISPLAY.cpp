/*
 * Defaults construction and destruction of the DISPLAY table, with no further logic.
 */
#include "model/tables/XCDriverVarsDeviceDISPLAY.h"

XCDriverVarsDeviceDISPLAY::XCDriverVarsDeviceDISPLAY() = default;

XCDriverVarsDeviceDISPLAY::~XCDriverVarsDeviceDISPLAY() = default;
