#include "drivers/indicators/XCDriverVarsDeviceTAHIKCPP.h"

#include <cfloat>

#include "foundation/xml/TextXml.h"
#include "model/tables/BuilderParts.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverVarsDeviceTAHIKCPP TahikCppVars;

const int32_t kTahikCppNoStore = XCDriverVars::kNotStored;

// The measured quantities: text ids (a second id joined with a space),
// aggregation, store type and code, and whether only reports and graphs
// show it. Powers in W (unit 4), the energy in Wh (10), both in k.
struct TahikCppMeasureRow {
    uint32_t code;
    const wchar_t* name;
    int32_t text;
    int32_t suffix;
    int32_t aggregation;
    int32_t unit;
    int32_t stdType;
    int32_t stdCode;
    bool historyOnly;
};

// clang-format off
const TahikCppMeasureRow kTahikCppMeasureRows[] = {
    {TahikCppVars::kAPI,   L"API",   24501, 0,     AggregationAverage,      4,  0x1000,           18,  false},
    {TahikCppVars::kAPMX,  L"APMX",  149,   0,     AggregationMax,          4,  0x1000,           118, false},
    {TahikCppVars::kAPAVG, L"APAVG", 35010, 0,     AggregationAverage,      4,  0x1000,           218, false},
    {TahikCppVars::kAE,    L"AE",    24500, 0,     AggregationDifferential, 10, 0x1000,           46,  false},
    {TahikCppVars::kAEB,   L"AEB",   24500, 34452, AggregationFirst,        10, kTahikCppNoStore, -1,  true},
    {TahikCppVars::kAEE,   L"AEE",   24500, 34453, AggregationLast,         10, kTahikCppNoStore, -1,  true},
};
// clang-format on

void tahikCppEnumeration(VariableInfo& info, int32_t text, int32_t value) {
    XCString xml;
    makeTextXml(xml, TextIdPart(text).c_str(), static_cast<const char*>(nullptr));
    info.enumTexts.push_back(xml);
    info.enumValues.push_back(value);
}

} // namespace

XCDriverVarsDeviceTAHIKCPP::XCDriverVarsDeviceTAHIKCPP() = default;

XCDriverVarsDeviceTAHIKCPP::~XCDriverVarsDeviceTAHIKCPP() = default;

bool XCDriverVarsDeviceTAHIKCPP::createVariables() {
    if (!XCDriverVarsDevice::createVariables())
        return false;
    for (const TahikCppMeasureRow& row : kTahikCppMeasureRows) {
        TextDescription description;
        description.id(row.text);
        if (row.suffix)
            description.text(" ").id(row.suffix);
        XCVSVariable* variable = addVariable(row.code, row.name, description.c_str(), XCVSValue::TypeDOUBLE,
                                             row.aggregation, row.unit, 3, 3, row.stdType, row.stdCode);
        if (!variable)
            continue;
        if (row.historyOnly)
            variable->setFlagBits(5, 6, -1);
        else
            variable->setFlagBits(2, 4, 5, 6, -1);
    }
    for (int n = 1; n <= 4; ++n) {
        const VariableName name(L"DO%d", n);
        if (XCVSVariable* relay = addVariable(kDO1 + static_cast<uint32_t>(n - 1), name,
                                              TextDescription().param(573, n).c_str(), XCVSValue::TypeBYTE,
                                              AggregationLast, 0, 0, 0, kTahikCppNoStore, 0))
            relay->setFlagBits(2, 3, 4, -1);
    }
    addVariable(kIS_SLAVE, L"IS_SLAVE", "", XCVSValue::TypeBYTE, AggregationLast, 0, 0, 0, kTahikCppNoStore,
                0);
    for (uint32_t code : {static_cast<uint32_t>(kRST_PK_AVG), static_cast<uint32_t>(kRST_CNT)})
        if (XCVSVariable* command =
                addVariable(code, code == kRST_PK_AVG ? L"RST_PK_AVG" : L"RST_CNT", "", XCVSValue::TypeDOUBLE,
                            AggregationLast, 0, 0, 0, kTahikCppNoStore, 0))
            command->setFlagBits(3, -1);
    applyDisplayFormats();
    return true;
}

bool XCDriverVarsDeviceTAHIKCPP::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    if (!XCDriverVarsDevice::getVariableInfoWithRange(code, info))
        return false;
    info.enumTexts.clear();
    info.enumValues.clear();
    info.freeRange = 1;
    if (code >= kDO1 && code <= kDO4) {
        tahikCppEnumeration(info, 607, 0);
        tahikCppEnumeration(info, 608, 1);
    } else {
        info.maximum = DBL_MAX;
        info.minimum = 0.0;
    }
    return true;
}
