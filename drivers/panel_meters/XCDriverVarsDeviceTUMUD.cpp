#include "drivers/panel_meters/XCDriverVarsDeviceTUMUD.h"

#include "drivers/panel_meters/MeterTableRules.h"
#include "model/tables/BuilderParts.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"

namespace {

enum TumudUnit : int32_t {
    TumudVolt = 1,
    TumudAmpere = 2,
    TumudVA = 3,
    TumudWatt = 4,
    TumudVarL = 5,
    TumudVarC = 6,
    TumudPF = 7,
    TumudHertz = 8,
    TumudPercent = 9,
    TumudWh = 10,
    TumudVarLh = 11,
    TumudVarCh = 12
};

// How a group names and describes its members.
enum TumudGroupForm {
    TumudPhases,     // phases 1-3: stem + digit, the phase's text
    TumudPhasesAll,  // the same and the three-phase value (the stem alone, text 156)
    TumudPairs,      // line-to-line 12, 23, 31: the first phase's text and the second's digit
    TumudThreePhase, // one member, the stem alone, described with text 156
    TumudAlone       // one member, the stem alone, its quantity's text only
};

const int32_t kTumudQ = StoreQuality, kTumudS = StoreSpecial, kTumudN = XCDriverVars::kNotStored;

struct TumudGroup {
    uint32_t firstCode;
    const wchar_t* stem;
    TumudGroupForm form;
    int32_t text;
    int32_t extraText; // after the quantity's text, 0 none
    int32_t aggregation;
    int32_t unit;
    int32_t unitsFactor;
    int32_t decimals;
    int32_t stdType[4];
    int32_t stdCode[4];
};

// clang-format off
const TumudGroup kTumudGroups[] = {
    {0, L"VI", TumudPhases, 157, 0, AggregationAverage, TumudVolt, 0, 1, {kTumudQ, kTumudQ, kTumudQ}, {4, 5, 6}},
    {3, L"VI", TumudPairs, 157, 0, AggregationAverage, TumudVolt, 0, 1, {kTumudQ, kTumudQ, kTumudQ}, {0, 1, 2}},
    {6, L"AI", TumudPhasesAll, 160, 0, AggregationAverage, TumudAmpere, 0, 3, {kTumudQ, kTumudQ, kTumudQ, kTumudQ}, {8, 9, 10, 11}},
    {10, L"VAI", TumudThreePhase, 139, 0, AggregationAverage, TumudVA, 3, 3, {kTumudQ}, {45}},
    {11, L"API", TumudPhasesAll, 24501, 0, AggregationAverage, TumudWatt, 3, 3, {kTumudQ, kTumudQ, kTumudQ, 0}, {12, 14, 16, 18}},
    {15, L"CPI", TumudPhasesAll, 142, 0, AggregationAverage, TumudVarC, 3, 3, {kTumudQ, kTumudQ, kTumudQ, kTumudQ}, {28, 30, 32, 34}},
    {19, L"IPI", TumudPhasesAll, 145, 0, AggregationAverage, TumudVarL, 3, 3, {kTumudQ, kTumudQ, kTumudQ, kTumudQ}, {20, 22, 24, 26}},
    {23, L"PFI", TumudPhasesAll, 163, 0, AggregationPfAverage, TumudPF, 0, 2, {0, 0, 0, 0}, {36, 38, 40, 42}},
    {27, L"DVI", TumudPhases, 923, 0, AggregationAverage, TumudPercent, 0, 1, {kTumudS, kTumudS, kTumudS}, {52, 53, 54}},
    {30, L"DAI", TumudPhases, 924, 0, AggregationAverage, TumudPercent, 0, 1, {kTumudS, kTumudS, kTumudS}, {1012, 1013, 1014}},
    {33, L"HZI", TumudAlone, 135, 0, AggregationAverage, TumudHertz, 0, 1, {kTumudS}, {44}},
    {34, L"VMX", TumudPhases, 158, 0, AggregationMax, TumudVolt, 0, 1, {kTumudQ, kTumudQ, kTumudQ}, {104, 105, 106}},
    {37, L"VMX", TumudPairs, 158, 0, AggregationMax, TumudVolt, 0, 1, {kTumudQ, kTumudQ, kTumudQ}, {100, 101, 102}},
    {40, L"AMX", TumudPhasesAll, 161, 0, AggregationMax, TumudAmpere, 0, 3, {kTumudQ, kTumudQ, kTumudQ, kTumudQ}, {108, 109, 110, 111}},
    {44, L"VAMX", TumudThreePhase, 140, 0, AggregationMax, TumudVA, 3, 3, {kTumudQ}, {145}},
    {45, L"APMX", TumudPhasesAll, 149, 0, AggregationMax, TumudWatt, 3, 3, {kTumudQ, kTumudQ, kTumudQ, kTumudQ}, {112, 114, 116, 118}},
    {49, L"CPMX", TumudPhasesAll, 143, 0, AggregationMax, TumudVarC, 3, 3, {kTumudQ, kTumudQ, kTumudQ, kTumudQ}, {128, 130, 132, 134}},
    {53, L"IPMX", TumudPhasesAll, 146, 0, AggregationMax, TumudVarL, 3, 3, {kTumudQ, kTumudQ, kTumudQ, kTumudQ}, {120, 122, 124, 126}},
    {57, L"PFMX", TumudPhasesAll, 164, 0, AggregationPfMax, TumudPF, 0, 2, {0, 0, 0, 0}, {136, 138, 140, 142}},
    {61, L"DVMX", TumudPhases, 925, 0, AggregationMax, TumudPercent, 0, 1, {kTumudS, kTumudS, kTumudS}, {152, 153, 154}},
    {64, L"DAMX", TumudPhases, 926, 0, AggregationMax, TumudPercent, 0, 1, {kTumudS, kTumudS, kTumudS}, {1112, 1113, 1114}},
    {67, L"HZMX", TumudAlone, 151, 0, AggregationMax, TumudHertz, 0, 1, {kTumudS}, {144}},
    {68, L"VMN", TumudPhases, 159, 0, AggregationMin, TumudVolt, 0, 1, {kTumudQ, kTumudQ, kTumudQ}, {204, 205, 206}},
    {71, L"VMN", TumudPairs, 159, 0, AggregationMin, TumudVolt, 0, 1, {kTumudQ, kTumudQ, kTumudQ}, {200, 201, 202}},
    {74, L"AMN", TumudPhasesAll, 162, 0, AggregationMin, TumudAmpere, 0, 3, {kTumudN, kTumudN, kTumudN, kTumudN}, {-1, -1, -1, -1}},
    {78, L"VAMN", TumudThreePhase, 141, 0, AggregationMin, TumudVA, 3, 3, {kTumudN}, {-1}},
    {79, L"APMN", TumudPhasesAll, 150, 0, AggregationMin, TumudWatt, 3, 3, {kTumudN, kTumudN, kTumudN, kTumudN}, {-1, -1, -1, -1}},
    {83, L"CPMN", TumudPhasesAll, 144, 0, AggregationMin, TumudVarC, 3, 3, {kTumudN, kTumudN, kTumudN, kTumudN}, {-1, -1, -1, -1}},
    {87, L"IPMN", TumudPhasesAll, 147, 0, AggregationMin, TumudVarL, 3, 3, {kTumudN, kTumudN, kTumudN, kTumudN}, {-1, -1, -1, -1}},
    {91, L"PFMN", TumudPhasesAll, 165, 0, AggregationPfMin, TumudPF, 0, 2, {0, 0, 0, 0}, {236, 238, 240, 242}},
    {95, L"DVMN", TumudPhases, 927, 0, AggregationMin, TumudPercent, 0, 1, {kTumudN, kTumudN, kTumudN}, {-1, -1, -1}},
    {98, L"DAMN", TumudPhases, 928, 0, AggregationMin, TumudPercent, 0, 1, {kTumudN, kTumudN, kTumudN}, {-1, -1, -1}},
    {101, L"HZMN", TumudAlone, 152, 0, AggregationMin, TumudHertz, 0, 1, {kTumudS}, {244}},
    {102, L"AE", TumudAlone, 24500, 0, AggregationDifferential, TumudWh, 3, 3, {kTumudQ}, {46}},
    {103, L"CE", TumudAlone, 168, 0, AggregationDifferential, TumudVarCh, 3, 3, {kTumudQ}, {50}},
    {104, L"IE", TumudAlone, 167, 0, AggregationDifferential, TumudVarLh, 3, 3, {kTumudQ}, {48}},
    {105, L"AEB", TumudAlone, 24500, 34452, AggregationFirst, TumudWh, 3, 3, {kTumudN}, {-1}},
    {106, L"CEB", TumudAlone, 168, 34452, AggregationFirst, TumudVarCh, 3, 3, {kTumudN}, {-1}},
    {107, L"IEB", TumudAlone, 167, 34452, AggregationFirst, TumudVarLh, 3, 3, {kTumudN}, {-1}},
    {108, L"AEE", TumudAlone, 24500, 34453, AggregationLast, TumudWh, 3, 3, {kTumudN}, {-1}},
    {109, L"CEE", TumudAlone, 168, 34453, AggregationLast, TumudVarCh, 3, 3, {kTumudN}, {-1}},
    {110, L"IEE", TumudAlone, 167, 34453, AggregationLast, TumudVarLh, 3, 3, {kTumudN}, {-1}},
    {111, L"MDI", TumudPhasesAll, 271, 32171, AggregationMaxDemand, TumudWatt, 3, 3, {kTumudQ, kTumudQ, kTumudQ, kTumudQ}, {817, 818, 819, 820}},
    {115, L"MDMX", TumudPhasesAll, 271, 0, AggregationMax, TumudWatt, 3, 3, {kTumudN, kTumudN, kTumudN, kTumudN}, {-1, -1, -1, -1}},
};
// clang-format on

int tumudMembers(TumudGroupForm form) {
    switch (form) {
    case TumudPhases:
    case TumudPairs:
        return 3;
    case TumudPhasesAll:
        return 4;
    default:
        return 1;
    }
}

VariableName tumudName(const TumudGroup& g, int member) {
    static const wchar_t* const pairs[3] = {L"12", L"23", L"31"};
    switch (g.form) {
    case TumudPairs:
        return VariableName(L"%ls%ls", g.stem, pairs[member]);
    case TumudPhases:
    case TumudPhasesAll:
        if (member < 3)
            return VariableName(L"%ls%d", g.stem, member + 1);
        return VariableName(L"%ls", g.stem);
    default:
        return VariableName(L"%ls", g.stem);
    }
}

XCString tumudDescription(const TumudGroup& g, int member) {
    static const char* const secondPhase[3] = {"2", "3", "1"};
    TextDescription d;
    d.id(g.text);
    if (g.extraText != 0)
        d.text(" ").id(g.extraText);
    switch (g.form) {
    case TumudPhases:
    case TumudPhasesAll:
        d.text(" ").id(153 + member);
        break;
    case TumudPairs:
        d.text(" ").id(153 + member).text(secondPhase[member]);
        break;
    case TumudThreePhase:
        d.text(" ").id(156);
        break;
    case TumudAlone:
        break;
    }
    return XCString(d.c_str());
}

} // namespace

XCDriverVarsDeviceTUMUD::XCDriverVarsDeviceTUMUD() = default;

XCDriverVarsDeviceTUMUD::~XCDriverVarsDeviceTUMUD() = default;

bool XCDriverVarsDeviceTUMUD::createVariables() {
    if (!XCDriverVarsDevice::createVariables())
        return false;
    for (const TumudGroup& g : kTumudGroups)
        for (int m = 0; m < tumudMembers(g.form); ++m)
            addVariable(g.firstCode + static_cast<uint32_t>(m), tumudName(g, m).c_str(),
                        tumudDescription(g, m).data(), XCVSValue::TypeDOUBLE, g.aggregation, g.unit,
                        g.unitsFactor, g.decimals, g.stdType[m], g.stdCode[m]);

    setMeterFlags(*this, 0, kCodeIE, {2, 4, 5, 6});
    setMeterFlags(*this, kCodeIE + 1, kCodeMDI1 - 1, {5, 6});
    setMeterFlags(*this, kCodeMDI1, kCodeMDI, {2, 4, 5, 6});
    setMeterFlags(*this, kCodeMDMX1, kCodeMDMX, {2, 4});
    applyDisplayFormats();
    // Phase currents, powers, energies and demands show one decimal; the
    // current totals (AI, AMX, AMN) and VAMN keep their three.
    const uint32_t oneDecimal[][2] = {{6, 8},   {40, 42}, {74, 76}, {102, 104}, {10, 10},  {44, 44},
                                      {11, 22}, {45, 56}, {79, 90}, {111, 114}, {115, 118}};
    for (const auto& range : oneDecimal)
        setMeterDisplayDecimals(*this, range[0], range[1], 1);
    // The minima that are not stored take no values.
    for (uint32_t code = 74; code <= 90; ++code)
        if (XCVSVariable* v = getVariable(code))
            v->disable();
    for (uint32_t code = 95; code <= 100; ++code)
        if (XCVSVariable* v = getVariable(code))
            v->disable();
    return true;
}
