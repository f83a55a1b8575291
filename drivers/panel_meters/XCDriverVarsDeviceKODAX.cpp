/*
 * Leaves the variable list to the shared single-phase builder and passes only this meter's
 * options; 2, 3, 2 are the decimals. The range is set after the base class has accepted the code.
 */
#include "drivers/panel_meters/XCDriverVarsDeviceKODAX.h"

#include "drivers/panel_meters/SinglePhaseMeterTable.h"

XCDriverVarsDeviceKODAX::XCDriverVarsDeviceKODAX() = default;

XCDriverVarsDeviceKODAX::~XCDriverVarsDeviceKODAX() = default;

bool XCDriverVarsDeviceKODAX::createVariables() {
    return addSinglePhaseMeterVariables(*this, {2, 3, 2, false, false, true});
}

bool XCDriverVarsDeviceKODAX::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    if (!XCDriverVarsDevice::getVariableInfoWithRange(code, info))
        return false;
    setSinglePhaseMeterRange(info);
    return true;
}
