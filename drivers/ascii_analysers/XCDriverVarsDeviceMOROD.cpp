/*
 * Fills the MOROD variable table: the base creates its variables first, and the shared analyser
 * list follows only on success.
 */
#include "drivers/ascii_analysers/XCDriverVarsDeviceMOROD.h"

#include "drivers/ascii_analysers/MorodVariableTable.h"

XCDriverVarsDeviceMOROD::XCDriverVarsDeviceMOROD() = default;

XCDriverVarsDeviceMOROD::~XCDriverVarsDeviceMOROD() = default;

bool XCDriverVarsDeviceMOROD::createVariables() {
    if (!XCDriverVarsDevice::createVariables())
        return false;
    addMorodVariables(*this);
    return true;
}
