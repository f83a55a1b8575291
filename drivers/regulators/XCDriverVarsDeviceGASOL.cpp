/*
 * Builds the regulator's variable table on top of the standard list: createVariables adds codes 0
 * to 19 with their names, descriptions, units and storage types, then sets flag bits by code, and
 * finally applies the display formats. If the standard list fails, it returns false before adding
 * any variable of its own.
 */
#include "drivers/regulators/XCDriverVarsDeviceGASOL.h"

#include "model/tables/BuilderParts.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverVarsDeviceGASOL GasolVars;

const int32_t kGasolUnitAmpere = 2;
const int32_t kGasolUnitPowerFactor = 7;
const int32_t kGasolUnitPercent = 9;

} // namespace

XCDriverVarsDeviceGASOL::XCDriverVarsDeviceGASOL() = default;

XCDriverVarsDeviceGASOL::~XCDriverVarsDeviceGASOL() = default;

bool XCDriverVarsDeviceGASOL::createVariables() {
    if (!XCDriverVarsDevice::createVariables())
        return false;
    const int32_t d = XCVSValue::TypeDOUBLE, b = XCVSValue::TypeBYTE;
    addVariable(kCodeAI, L"AI", TextDescription().id(160).c_str(), d, AggregationAverage, kGasolUnitAmpere, 0,
                3, StoreQuality, 11);
    addVariable(kCodeDAI, L"DAI", TextDescription().id(924).c_str(), d, AggregationAverage, kGasolUnitPercent,
                0, 1, StoreSpecial, 1014);
    addVariable(kCodeCOSI, L"COSI", TextDescription().id(32961).c_str(), d, AggregationPfAverage,
                kGasolUnitPowerFactor, 0, 2, 0, 1033);
    addVariable(kCodeQuadrant, L"QUADRANT", TextDescription().id(32962).c_str(), b, AggregationLast, 0, 0, 0,
                kNotStored, 0);
    addVariable(kCodeAlarm, L"ALARM", TextDescription().id(32963).c_str(), b, AggregationLast, 0, 0, 0,
                kNotStored, 0);
    for (int n = 0; n <= 14; ++n)
        addVariable(kCodeDO0 + static_cast<uint32_t>(n), VariableName(L"DO%d", n),
                    TextDescription().param(573, n).c_str(), b, AggregationLast, 0, 0, 0, kNotStored, 0);
    // Has to follow the additions, because a code that has no variable yet is skipped here. Codes
    // 0 to 2, the stored ones, get bits 5 and 6 besides 2 and 4; codes 3 to 19 get just 2 and 4.
    for (uint32_t code = kCodeAI; code <= kCodeDO14; ++code)
        if (XCVSVariable* v = getVariable(code)) {
            if (code <= kCodeCOSI)
                v->setFlagBits(2, 4, 5, 6, -1);
            else
                v->setFlagBits(2, 4, -1);
        }
    applyDisplayFormats();
    return true;
}
