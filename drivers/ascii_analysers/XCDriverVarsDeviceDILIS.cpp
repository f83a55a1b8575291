/*
 * Fills the DILIS variable table: the base creates its variables first, and the shared analyser
 * list follows only on success.
 */
#include "drivers/ascii_analysers/XCDriverVarsDeviceDILIS.h"

#include "drivers/ascii_analysers/MorodVariableTable.h"

XCDriverVarsDeviceDILIS::XCDriverVarsDeviceDILIS() = default;

XCDriverVarsDeviceDILIS::~XCDriverVarsDeviceDILIS() = default;

bool XCDriverVarsDeviceDILIS::createVariables() {
    if (!XCDriverVarsDevice::createVariables())
        return false;
    addMorodVariables(*this);
    return true;
}
