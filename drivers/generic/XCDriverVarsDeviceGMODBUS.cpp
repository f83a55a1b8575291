#include "drivers/generic/XCDriverVarsDeviceGMODBUS.h"

#include <cfloat>

#include "model/tables/VariableInfo.h"
#include "model/values/XCVSFlagSet.h"
#include "model/variables/XCVSVariable.h"

XCDriverVarsDeviceGMODBUS::XCDriverVarsDeviceGMODBUS() = default;

XCDriverVarsDeviceGMODBUS::~XCDriverVarsDeviceGMODBUS() = default;

bool XCDriverVarsDeviceGMODBUS::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    if (!getVariableInfo(code, info))
        return false;
    info.enumTexts.clear();
    info.enumValues.clear();
    const XCVSVariable* variable = getVariable(code);
    const bool forceable = variable && variable->isForceable();
    info.maximum = DBL_MAX;
    info.minimum = forceable ? -DBL_MAX : 0.0;
    info.freeRange = 1;
    return true;
}
