#include "drivers/generic/XCDriverVarsDeviceGMODBUS.h"

#include <cfloat>
#include <cmath>

#include "model/tables/VariableInfo.h"
#include "model/values/XCVSFlagSet.h"
#include "model/variables/XCVSVariable.h"
#include "model/variables/XCVSVariableModBusNumeric.h"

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
    // A forceable integer variable takes only what its registers can hold:
    // a larger value would be written cut to its low bits, a wrong figure
    // on the device. Its range is that of its registers, times its scale.
    const auto* numeric = dynamic_cast<const XCVSVariableModBusNumeric*>(variable);
    if (forceable && numeric && !numeric->hasFormat(XCVSVariableModBusNumeric::FORMAT_IEEE754) &&
        numeric->getRegisterCount() > 0) {
        const int registers = numeric->getRegisterCount();
        double low = 0.0;
        double high = std::ldexp(1.0, 16 * registers) - 1.0;
        if (numeric->hasFormat(XCVSVariableModBusNumeric::FORMAT_MOD10K)) {
            high = std::pow(10.0, 4 * registers) - 1.0;
        } else if (numeric->hasFormat(XCVSVariableModBusNumeric::FORMAT_SIGNED)) {
            low = -std::ldexp(1.0, 16 * registers - 1);
            high = std::ldexp(1.0, 16 * registers - 1) - 1.0;
        }
        const double scale = numeric->getScale() != 0.0 ? numeric->getScale() : 1.0;
        info.minimum = std::fmin(low * scale, high * scale);
        info.maximum = std::fmax(low * scale, high * scale);
    }
    return true;
}
