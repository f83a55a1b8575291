#include "drivers/indicators/XCDriverVarsDeviceTAHIK.h"

#include <cfloat>

#include "model/tables/BuilderParts.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"
#include "model/variables/XCVSVariableFlow.h"

namespace {

typedef XCDriverVarsDeviceTAHIK TahikVars;

const int32_t kTahikNoStore = XCDriverVars::kNotStored;

// One row of the table: text ids of the description (a second id is
// joined with a space), aggregation, unit, units factor, decimals, store
// type and code, and whether only reports and graphs show it.
struct TahikVarRow {
    uint32_t code;
    const wchar_t* name;
    int32_t text;
    int32_t suffix; // 0: none
    int32_t aggregation;
    int32_t unit;
    int32_t unitsFactor;
    int32_t decimals;
    int32_t stdType;
    int32_t stdCode;
    bool historyOnly;
};

// clang-format off
const TahikVarRow kTahikVarRows[] = {
    {TahikVars::kVI,   L"VI",   157,   0,     AggregationAverage,      1,  0, 1, 0x1000,        3,    false},
    {TahikVars::kAI,   L"AI",   160,   0,     AggregationAverage,      2,  0, 3, 0x1000,        11,   false},
    {TahikVars::kAPI,  L"API",  24501, 0,     AggregationAverage,      4,  3, 3, 0x1000,        18,   false},
    {TahikVars::kVMX,  L"VMX",  158,   0,     AggregationMax,          1,  0, 1, 0x1000,        103,  false},
    {TahikVars::kAMX,  L"AMX",  161,   0,     AggregationMax,          2,  0, 3, 0x1000,        111,  false},
    {TahikVars::kAPMX, L"APMX", 149,   0,     AggregationMax,          4,  3, 3, 0x1000,        118,  false},
    {TahikVars::kVMN,  L"VMN",  159,   0,     AggregationMin,          1,  0, 1, 0x1000,        203,  false},
    {TahikVars::kAMN,  L"AMN",  162,   0,     AggregationMin,          2,  0, 3, 0x1000,        211,  false},
    {TahikVars::kAPMN, L"APMN", 150,   0,     AggregationMin,          4,  3, 3, 0x1000,        218,  false},
    {TahikVars::kAE,   L"AE",   24500, 0,     AggregationDifferential, 10, 3, 3, 0x1000,        46,   false},
    {TahikVars::kAEB,  L"AEB",  24500, 34452, AggregationFirst,        10, 3, 3, kTahikNoStore, -1,   true},
    {TahikVars::kAEE,  L"AEE",  24500, 34453, AggregationLast,         10, 3, 3, kTahikNoStore, -1,   true},
    {TahikVars::kME,   L"ME",   796,   0,     AggregationAverage,      1,  0, 3, 0,             1016, false},
    {TahikVars::kPK,   L"PK",   797,   0,     AggregationMax,          1,  0, 3, 0,             1116, false},
    {TahikVars::kVL,   L"VL",   798,   0,     AggregationMin,          1,  0, 3, 0,             1216, false},
    {TahikVars::kC1,   L"C1",   668,   0,     AggregationDifferential, 0,  0, 3, 0x1000,        1750, false},
    {TahikVars::kC1B,  L"C1B",  668,   34452, AggregationFirst,        0,  0, 3, kTahikNoStore, -1,   true},
    {TahikVars::kC1E,  L"C1E",  668,   34453, AggregationLast,         0,  0, 3, kTahikNoStore, -1,   true},
};
// clang-format on

} // namespace

XCDriverVarsDeviceTAHIK::XCDriverVarsDeviceTAHIK() = default;

XCDriverVarsDeviceTAHIK::~XCDriverVarsDeviceTAHIK() = default;

bool XCDriverVarsDeviceTAHIK::createVariables() {
    if (!XCDriverVarsDevice::createVariables())
        return false;
    for (const TahikVarRow& row : kTahikVarRows) {
        TextDescription description;
        description.id(row.text);
        if (row.suffix)
            description.text(" ").id(row.suffix);
        XCVSVariable* variable =
            addVariable(row.code, row.name, description.c_str(), XCVSValue::TypeDOUBLE, row.aggregation,
                        row.unit, row.unitsFactor, row.decimals, row.stdType, row.stdCode);
        if (!variable)
            continue;
        if (row.historyOnly)
            variable->setFlagBits(5, 6, -1);
        else
            variable->setFlagBits(2, 4, 5, 6, -1);
    }
    // The flow: a rate computed from the counter, never stored.
    if (XCVSVariable* flow =
            addFlowVariable(kF1, L"F1", TextDescription().id(669).c_str(), XCVSValue::TypeDOUBLE,
                            AggregationAverage, 0, 0, 3, kTahikNoStore, 0)) {
        flow->setEnabled(false);
        flow->setFlagBits(2, 4, -1);
    }
    applyDisplayFormats();
    return true;
}

bool XCDriverVarsDeviceTAHIK::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    if (!XCDriverVarsDevice::getVariableInfoWithRange(code, info))
        return false;
    info.enumTexts.clear();
    info.enumValues.clear();
    info.freeRange = 1;
    info.maximum = DBL_MAX;
    info.minimum = 0.0;
    return true;
}
