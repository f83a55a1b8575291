/*
 * Builds a single-phase meter's variable table from twelve static rows plus one output added by
 * hand. createVariables adds the base class's variables, then the rows, and only then sets flags
 * and display decimals, which address the variables by code. getVariableInfoWithRange singles out
 * the output when it sets the limits.
 */
#include "drivers/panel_meters/XCDriverVarsDeviceLG.h"

#include "drivers/panel_meters/MeterTableRules.h"
#include "model/tables/BuilderParts.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"

namespace {

struct LgRow {
    uint32_t code;
    const wchar_t* name;
    int32_t aggregation;
    int32_t unit;
    int32_t unitsFactor;
    int32_t decimals;
    int32_t stdType;
    int32_t stdCode;
    int32_t text;
    int32_t suffixText; // after a literal " "; 0 none
};

// The rows stand outside the class, where the inherited name needs its qualifier; the alias keeps
// them short.
const int32_t kLgNotStored = XCDriverVars::kNotStored;

const LgRow kLgRows[] = {
    {0, L"VI1", AggregationAverage, 1, 0, 1, StoreQuality, 4, 157, 0},
    {1, L"AI1", AggregationAverage, 2, 0, 3, StoreQuality, 8, 160, 0},
    {2, L"API1", AggregationAverage, 4, 3, 3, StoreQuality, 12, 24535, 0},
    {3, L"HZI", AggregationAverage, 8, 0, 1, StoreSpecial, 44, 135, 0},
    {4, L"VMX1", AggregationMax, 1, 0, 1, StoreQuality, 104, 158, 0},
    {5, L"AMX1", AggregationMax, 2, 0, 3, StoreQuality, 108, 161, 0},
    {6, L"APMX1", AggregationMax, 4, 3, 3, StoreQuality, 112, 32279, 0},
    {7, L"HZMX", AggregationMax, 8, 0, 1, StoreSpecial, 144, 151, 0},
    {8, L"AE", AggregationDifferential, 10, 3, 3, StoreQuality, 46, 566, 0},
    {9, L"PAE", AggregationDifferential, 10, 3, 3, kLgNotStored, -1, 24525, 0},
    {10, L"AEB", AggregationFirst, 10, 3, 3, kLgNotStored, -1, 24500, 34452},
    {11, L"AEE", AggregationLast, 10, 3, 3, kLgNotStored, -1, 24500, 34453},
};

} // namespace

XCDriverVarsDeviceLG::XCDriverVarsDeviceLG() = default;

XCDriverVarsDeviceLG::~XCDriverVarsDeviceLG() = default;

bool XCDriverVarsDeviceLG::createVariables() {
    if (!XCDriverVarsDevice::createVariables())
        return false;
    for (const LgRow& r : kLgRows) {
        // A fresh description for each row, so no text carries over; being a named local, it keeps
        // c_str() valid through addVariable. The row AEB yields text 24500, a space and text
        // 34452.
        TextDescription description;
        description.id(r.text);
        if (r.suffixText != 0)
            description.text(" ").id(r.suffixText);
        addVariable(r.code, r.name, description.c_str(), XCVSValue::TypeDOUBLE, r.aggregation, r.unit,
                    r.unitsFactor, r.decimals, r.stdType, r.stdCode);
    }
    // Unlike the other meters' outputs, the LG's is a number.
    addVariable(kCodeDO1, L"DO1", TextDescription().param(573, 1).c_str(), XCVSValue::TypeDOUBLE,
                AggregationAverage, 0, 0, 0, kNotStored, 0);
    // The four ranges, 0 to 8, 9, 10 to 11 and 12, cover each code of the meter once. The middle
    // ones are written relative to their neighbours, so a code inserted between kCodePAE and
    // kCodeDO1 would get the flags of the period readings.
    setMeterFlags(*this, 0, kCodeAE, {2, 4, 5, 6});
    setMeterFlags(*this, kCodePAE, kCodePAE, {2, 4});
    setMeterFlags(*this, kCodePAE + 1, kCodeDO1 - 1, {5, 6});
    setMeterFlags(*this, kCodeDO1, kCodeDO1, {2, 4, 3});
    // Must come before the loop below, whose single decimal is meant to be the last setting. It
    // matters for AI1 and API1, declared with 3 decimals; the maxima and energies are not in the
    // loop.
    applyDisplayFormats();
    // Voltage, frequency, current and power show 1 decimal.
    for (uint32_t code : {0u, 3u, 1u, 2u})
        setMeterDisplayDecimals(*this, code, code, 1);
    return true;
}

bool XCDriverVarsDeviceLG::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    if (!XCDriverVarsDevice::getVariableInfoWithRange(code, info))
        return false;
    // DO1 still counts as an off/on choice here, although its value type is double.
    setMeterRange(info, code == kCodeDO1);
    return true;
}
