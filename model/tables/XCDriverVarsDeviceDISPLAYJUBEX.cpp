/*
 * Compiles the DISPLAYJUBEX table's defaulted constructor and destructor out of line.
 */
#include "model/tables/XCDriverVarsDeviceDISPLAYJUBEX.h"

XCDriverVarsDeviceDISPLAYJUBEX::XCDriverVarsDeviceDISPLAYJUBEX() = default;

XCDriverVarsDeviceDISPLAYJUBEX::~XCDriverVarsDeviceDISPLAYJUBEX() = default;
