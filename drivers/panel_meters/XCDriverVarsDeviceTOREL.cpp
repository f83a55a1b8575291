#include "drivers/panel_meters/XCDriverVarsDeviceTOREL.h"

#include "drivers/panel_meters/MeterTableRules.h"
#include "model/tables/BuilderParts.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"

namespace {

// The six energy registers in code order: name, unit, text, record code.
struct TorelRegister {
    const wchar_t* name;
    int32_t unit;
    int32_t text;
    int32_t partialText;
    int32_t stdCode;
};

enum : int32_t { kTorelWh = 10, kTorelVarLh = 11, kTorelVarCh = 12 };

const TorelRegister kTorelRegisters[] = {
    {L"AE", kTorelWh, 24500, 24525, 46},   {L"CE", kTorelVarCh, 168, 33860, 50},
    {L"IE", kTorelVarLh, 167, 33862, 48},  {L"NAE", kTorelWh, 207, 33864, 47},
    {L"NCE", kTorelVarCh, 213, 33865, 51}, {L"NIE", kTorelVarLh, 210, 33866, 49},
};

} // namespace

XCDriverVarsDeviceTOREL::XCDriverVarsDeviceTOREL() = default;

XCDriverVarsDeviceTOREL::~XCDriverVarsDeviceTOREL() = default;

bool XCDriverVarsDeviceTOREL::createVariables() {
    if (!XCDriverVarsDevice::createVariables())
        return false;
    const uint32_t count = sizeof kTorelRegisters / sizeof kTorelRegisters[0];
    for (uint32_t i = 0; i < count; ++i) {
        const TorelRegister& r = kTorelRegisters[i];
        addVariable(kCodeAE + i, r.name, TextDescription().id(r.text).c_str(), XCVSValue::TypeDOUBLE,
                    AggregationDifferential, r.unit, 3, 3, StoreEnergy, r.stdCode);
    }
    for (uint32_t i = 0; i < count; ++i) {
        const TorelRegister& r = kTorelRegisters[i];
        addVariable(kCodePartial + i, VariableName(L"P%ls", r.name).c_str(),
                    TextDescription().id(r.partialText).c_str(), XCVSValue::TypeDOUBLE,
                    AggregationDifferential, r.unit, 3, 3, kNotStored, -1);
    }
    for (uint32_t i = 0; i < count; ++i) {
        const TorelRegister& r = kTorelRegisters[i];
        addVariable(kCodeBegin + i, VariableName(L"%lsB", r.name).c_str(),
                    TextDescription().id(r.text).text(" ").id(34452).c_str(), XCVSValue::TypeDOUBLE,
                    AggregationFirst, r.unit, 3, 3, kNotStored, -1);
    }
    for (uint32_t i = 0; i < count; ++i) {
        const TorelRegister& r = kTorelRegisters[i];
        addVariable(kCodeEnd + i, VariableName(L"%lsE", r.name).c_str(),
                    TextDescription().id(r.text).text(" ").id(34453).c_str(), XCVSValue::TypeDOUBLE,
                    AggregationLast, r.unit, 3, 3, kNotStored, -1);
    }
    for (uint32_t n = 1; n <= 2; ++n)
        addVariable(kCodeDO1 + n - 1, VariableName(L"DO%u", n).c_str(),
                    TextDescription().param(573, n).c_str(), XCVSValue::TypeBYTE, AggregationAverage, 0, 0, 0,
                    kNotStored, 0);
    setMeterFlags(*this, kCodeAE, kCodePartial - 1, {2, 4, 5, 6});
    setMeterFlags(*this, kCodePartial, kCodeBegin - 1, {2, 4});
    setMeterFlags(*this, kCodeBegin, kCodeDO1 - 1, {5, 6});
    setMeterFlags(*this, kCodeDO1, kCodeLast, {2, 4, 3});
    applyDisplayFormats();
    // The energies keep 3 decimals as values and show 1.
    setMeterDisplayDecimals(*this, kCodeAE, kCodeDO1 - 1, 1);
    return true;
}

bool XCDriverVarsDeviceTOREL::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    if (!XCDriverVarsDevice::getVariableInfoWithRange(code, info))
        return false;
    setMeterRange(info, code >= kCodeDO1 && code <= kCodeLast);
    return true;
}
