/*
 * Leaves the variable list to the shared single-phase builder and passes only this meter's
 * options; 1, 1, 1 are the decimals. The range is set after the base class has accepted the code.
 */
#include "drivers/panel_meters/XCDriverVarsDeviceNALAS.h"

#include "drivers/panel_meters/SinglePhaseMeterTable.h"

XCDriverVarsDeviceNALAS::XCDriverVarsDeviceNALAS() = default;

XCDriverVarsDeviceNALAS::~XCDriverVarsDeviceNALAS() = default;

bool XCDriverVarsDeviceNALAS::createVariables() {
    return addSinglePhaseMeterVariables(*this, {1, 1, 1, true, true, false});
}

bool XCDriverVarsDeviceNALAS::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    if (!XCDriverVarsDevice::getVariableInfoWithRange(code, info))
        return false;
    setSinglePhaseMeterRange(info);
    return true;
}
