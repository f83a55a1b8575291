#include "drivers/panel_meters/XCDriverVarsDevicePANAD.h"

#include "drivers/panel_meters/MeterTableRules.h"
#include "model/tables/BuilderParts.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariable.h"

namespace {

enum PanadUnit : int32_t {
    PanadVolt = 1,
    PanadAmpere = 2,
    PanadVA = 3,
    PanadWatt = 4,
    PanadVarL = 5,
    PanadVarC = 6,
    PanadPF = 7,
    PanadHertz = 8,
    PanadWh = 10,
    PanadVarLh = 11,
    PanadVarCh = 12,
    PanadVAh = 15
};

const int32_t kPanadQ = StoreQuality, kPanadS = StoreSpecial, kPanadN = XCDriverVars::kNotStored;

// A group of one quantity: phases 1 to 3 (names stem + digit) and, with four
// members, the three-phase total (the stem alone); a group of one is the
// stem alone, described by its text alone. Descriptions: the quantity's
// text, the extra text when given, the phase's text (153 to 156), and " -"
// for the exported direction.
struct PanadGroup {
    uint32_t firstCode;
    const wchar_t* stem;
    int members;
    int32_t text;
    int32_t extraText; // 0 none
    int32_t aggregation;
    int32_t unit;
    int32_t unitsFactor;
    int32_t decimals;
    int32_t stdType[4];
    int32_t stdCode[4];
    bool exported;
};

const PanadGroup kPanadMeasures[] = {
    {0, L"VI", 3, 157, 0, AggregationAverage, PanadVolt, 0, 1, {kPanadQ, kPanadQ, kPanadQ}, {4, 5, 6}, false},
    {3,
     L"AI",
     3,
     160,
     0,
     AggregationAverage,
     PanadAmpere,
     0,
     3,
     {kPanadQ, kPanadQ, kPanadQ},
     {8, 9, 10},
     false},
    {6, L"VAI", 4, 139, 0, AggregationAverage, PanadVA, 3, 3, {0, 0, 0, 0}, {1009, 1010, 1011, 45}, false},
    {26, L"NVAI", 4, 139, 0, AggregationAverage, PanadVA, 3, 3, {0, 0, 0, 0}, {1019, 1020, 1021, 1022}, true},
    {10,
     L"API",
     4,
     24501,
     0,
     AggregationAverage,
     PanadWatt,
     3,
     3,
     {kPanadQ, kPanadQ, kPanadQ, kPanadQ},
     {12, 14, 16, 18},
     false},
    {30,
     L"NAPI",
     4,
     24501,
     0,
     AggregationAverage,
     PanadWatt,
     3,
     3,
     {kPanadQ, kPanadQ, kPanadQ, kPanadQ},
     {13, 15, 17, 19},
     true},
    {14,
     L"CPI",
     4,
     142,
     0,
     AggregationAverage,
     PanadVarC,
     3,
     3,
     {kPanadQ, kPanadQ, kPanadQ, kPanadQ},
     {28, 30, 32, 34},
     false},
    {34,
     L"NCPI",
     4,
     142,
     0,
     AggregationAverage,
     PanadVarC,
     3,
     3,
     {kPanadQ, kPanadQ, kPanadQ, kPanadQ},
     {29, 31, 33, 35},
     true},
    {18,
     L"IPI",
     4,
     145,
     0,
     AggregationAverage,
     PanadVarL,
     3,
     3,
     {kPanadQ, kPanadQ, kPanadQ, kPanadQ},
     {20, 22, 24, 26},
     false},
    {38,
     L"NIPI",
     4,
     145,
     0,
     AggregationAverage,
     PanadVarL,
     3,
     3,
     {kPanadQ, kPanadQ, kPanadQ, kPanadQ},
     {21, 23, 25, 27},
     true},
    {22, L"PFI", 4, 163, 0, AggregationPfAverage, PanadPF, 0, 2, {0, 0, 0, 0}, {36, 38, 40, 42}, false},
    {42, L"NPFI", 4, 163, 0, AggregationPfAverage, PanadPF, 0, 2, {0, 0, 0, 0}, {37, 39, 41, 43}, true},
    {46, L"HZI", 1, 135, 0, AggregationAverage, PanadHertz, 0, 1, {kPanadS}, {44}, false},
    {47, L"AII1", 1, 32750, 0, AggregationAverage, PanadVolt, 0, 3, {0}, {1774}, false},
    {48,
     L"VMX",
     3,
     158,
     0,
     AggregationMax,
     PanadVolt,
     0,
     1,
     {kPanadQ, kPanadQ, kPanadQ},
     {104, 105, 106},
     false},
    {51,
     L"AMX",
     3,
     161,
     0,
     AggregationMax,
     PanadAmpere,
     0,
     3,
     {kPanadQ, kPanadQ, kPanadQ},
     {108, 109, 110},
     false},
    {54,
     L"VAMX",
     4,
     140,
     0,
     AggregationMax,
     PanadVA,
     3,
     3,
     {kPanadQ, kPanadQ, kPanadQ, 0},
     {1109, 1110, 1111, 145},
     false},
    {74,
     L"NVAMX",
     4,
     140,
     0,
     AggregationMax,
     PanadVA,
     3,
     3,
     {kPanadQ, kPanadQ, kPanadQ, 0},
     {1119, 1120, 1121, 1122},
     true},
    {58,
     L"APMX",
     4,
     149,
     0,
     AggregationMax,
     PanadWatt,
     3,
     3,
     {kPanadQ, kPanadQ, kPanadQ, kPanadQ},
     {112, 114, 116, 118},
     false},
    {78,
     L"NAPMX",
     4,
     149,
     0,
     AggregationMax,
     PanadWatt,
     3,
     3,
     {kPanadQ, kPanadQ, kPanadQ, kPanadQ},
     {113, 115, 117, 119},
     true},
    {62,
     L"CPMX",
     4,
     143,
     0,
     AggregationMax,
     PanadVarC,
     3,
     3,
     {kPanadQ, kPanadQ, kPanadQ, kPanadQ},
     {128, 130, 132, 134},
     false},
    {82,
     L"NCPMX",
     4,
     143,
     0,
     AggregationMax,
     PanadVarC,
     3,
     3,
     {kPanadQ, kPanadQ, kPanadQ, kPanadQ},
     {129, 131, 133, 135},
     true},
    {66,
     L"IPMX",
     4,
     146,
     0,
     AggregationMax,
     PanadVarL,
     3,
     3,
     {kPanadQ, kPanadQ, kPanadQ, kPanadQ},
     {120, 122, 124, 126},
     false},
    {86,
     L"NIPMX",
     4,
     146,
     0,
     AggregationMax,
     PanadVarL,
     3,
     3,
     {kPanadQ, kPanadQ, kPanadQ, kPanadQ},
     {121, 123, 125, 127},
     true},
    {70, L"PFMX", 4, 164, 0, AggregationPfMax, PanadPF, 0, 2, {0, 0, 0, 0}, {136, 138, 140, 142}, false},
    {90, L"NPFMX", 4, 164, 0, AggregationPfMax, PanadPF, 0, 2, {0, 0, 0, 0}, {137, 139, 141, 143}, true},
    {94, L"HZMX", 1, 151, 0, AggregationMax, PanadHertz, 0, 1, {kPanadS}, {144}, false},
    {95, L"AIMX1", 1, 32751, 0, AggregationAverage, PanadVolt, 0, 3, {0}, {1824}, false},
    {96,
     L"VMN",
     3,
     159,
     0,
     AggregationMin,
     PanadVolt,
     0,
     1,
     {kPanadQ, kPanadQ, kPanadQ},
     {204, 205, 206},
     false},
    {99,
     L"AMN",
     3,
     162,
     0,
     AggregationMin,
     PanadAmpere,
     0,
     3,
     {kPanadQ, kPanadQ, kPanadQ},
     {208, 209, 210},
     false},
    {102,
     L"VAMN",
     4,
     141,
     0,
     AggregationMin,
     PanadVA,
     3,
     3,
     {kPanadQ, kPanadQ, kPanadQ, 0},
     {1209, 1210, 1211, 245},
     false},
    {122,
     L"NVAMN",
     4,
     141,
     0,
     AggregationMin,
     PanadVA,
     3,
     3,
     {kPanadQ, kPanadQ, kPanadQ, 0},
     {1219, 1220, 1221, 1222},
     true},
    {106,
     L"APMN",
     4,
     150,
     0,
     AggregationMin,
     PanadWatt,
     3,
     3,
     {kPanadQ, kPanadQ, kPanadQ, kPanadQ},
     {212, 214, 216, 218},
     false},
    {126,
     L"NAPMN",
     4,
     150,
     0,
     AggregationMin,
     PanadWatt,
     3,
     3,
     {kPanadQ, kPanadQ, kPanadQ, kPanadQ},
     {213, 215, 217, 219},
     true},
    {110,
     L"CPMN",
     4,
     144,
     0,
     AggregationMin,
     PanadVarC,
     3,
     3,
     {kPanadQ, kPanadQ, kPanadQ, kPanadQ},
     {228, 230, 232, 234},
     false},
    {130,
     L"NCPMN",
     4,
     144,
     0,
     AggregationMin,
     PanadVarC,
     3,
     3,
     {kPanadQ, kPanadQ, kPanadQ, kPanadQ},
     {229, 231, 233, 235},
     true},
    {114,
     L"IPMN",
     4,
     147,
     0,
     AggregationMin,
     PanadVarL,
     3,
     3,
     {kPanadQ, kPanadQ, kPanadQ, kPanadQ},
     {220, 222, 224, 226},
     false},
    {134,
     L"NIPMN",
     4,
     147,
     0,
     AggregationMin,
     PanadVarL,
     3,
     3,
     {kPanadQ, kPanadQ, kPanadQ, kPanadQ},
     {221, 223, 225, 227},
     true},
    {118, L"PFMN", 4, 165, 0, AggregationPfMin, PanadPF, 0, 2, {0, 0, 0, 0}, {236, 238, 240, 242}, false},
    {138, L"NPFMN", 4, 165, 0, AggregationPfMin, PanadPF, 0, 2, {0, 0, 0, 0}, {237, 239, 241, 243}, true},
    {142, L"HZMN", 1, 152, 0, AggregationMin, PanadHertz, 0, 1, {kPanadS}, {244}, false},
    {143, L"AIMN1", 1, 32752, 0, AggregationAverage, PanadVolt, 0, 3, {0}, {1874}, false},
};

// The twenty energies, codes 144 to 163; their readings at the beginning of
// each record period follow at + 20, at its end at + 40.
const PanadGroup kPanadEnergies[] = {
    {144,
     L"AE",
     4,
     24500,
     0,
     AggregationDifferential,
     PanadWh,
     3,
     3,
     {kPanadQ, kPanadQ, kPanadQ, kPanadQ},
     {1023, 1123, 1223, 890},
     false},
    {148,
     L"CE",
     4,
     168,
     0,
     AggregationDifferential,
     PanadVarCh,
     3,
     3,
     {kPanadQ, kPanadQ, kPanadQ, kPanadQ},
     {1026, 1126, 1226, 893},
     false},
    {152,
     L"IE",
     4,
     167,
     0,
     AggregationDifferential,
     PanadVarLh,
     3,
     3,
     {kPanadQ, kPanadQ, kPanadQ, kPanadQ},
     {1025, 1125, 1225, 892},
     false},
    {156, L"VAE", 1, 32234, 0, AggregationDifferential, PanadVAh, 3, 3, {kPanadQ}, {1017}, false},
    {157,
     L"NAE",
     4,
     207,
     0,
     AggregationDifferential,
     PanadWh,
     3,
     3,
     {kPanadQ, kPanadQ, kPanadQ, kPanadQ},
     {1024, 1124, 1224, 891},
     false},
    {161, L"NCE", 1, 213, 0, AggregationDifferential, PanadVarCh, 3, 3, {kPanadQ}, {51}, false},
    {162, L"NIE", 1, 210, 0, AggregationDifferential, PanadVarLh, 3, 3, {kPanadQ}, {49}, false},
    {163, L"NVAE", 1, 32245, 0, AggregationDifferential, PanadVAh, 3, 3, {kPanadQ}, {1018}, false},
};
const uint32_t kPanadReadingsBegin = 20;
const uint32_t kPanadReadingsEnd = 40;

const PanadGroup kPanadDemands[] = {
    {204,
     L"MDI",
     4,
     271,
     0,
     AggregationMaxDemand,
     PanadWatt,
     3,
     3,
     {kPanadQ, kPanadQ, kPanadQ, kPanadQ},
     {817, 818, 819, 820},
     false},
    {212,
     L"NMDI",
     4,
     271,
     0,
     AggregationMaxDemand,
     PanadWatt,
     3,
     3,
     {kPanadQ, kPanadQ, kPanadQ, kPanadQ},
     {897, 898, 899, 900},
     true},
    {208,
     L"MDMX",
     4,
     271,
     338,
     AggregationMax,
     PanadWatt,
     3,
     3,
     {kPanadN, kPanadN, kPanadN, kPanadN},
     {-1, -1, -1, -1},
     false},
    {216,
     L"NMDMX",
     4,
     271,
     338,
     AggregationMax,
     PanadWatt,
     3,
     3,
     {kPanadN, kPanadN, kPanadN, kPanadN},
     {-1, -1, -1, -1},
     true},
    {220, L"AELI", 1, 574, 0, AggregationAverage, PanadAmpere, -3, 3, {kPanadQ}, {1790}, false},
    {221, L"STATE", 1, 24557, 0, AggregationLast, 0, 0, 0, {kPanadN}, {-1}, false},
};

// The description of a group's member (0 to members - 1), followed by the
// reading's text (0 none).
XCString panadDescription(const PanadGroup& g, int member, int32_t readingText) {
    TextDescription d;
    d.id(g.text);
    if (g.extraText != 0)
        d.text(" ").id(g.extraText);
    if (g.members > 1)
        d.text(" ").id(153 + member);
    if (g.exported)
        d.text(" -");
    if (readingText != 0)
        d.text(" ").id(readingText);
    return XCString(d.c_str());
}

VariableName panadName(const PanadGroup& g, int member, const wchar_t* suffix) {
    if (g.members == 1 || member == 3)
        return VariableName(L"%ls%ls", g.stem, suffix);
    return VariableName(L"%ls%d%ls", g.stem, member + 1, suffix);
}

template <size_t Count> void addPanadGroups(XCDriverVarsDevice& table, const PanadGroup (&groups)[Count]) {
    for (const PanadGroup& g : groups)
        for (int m = 0; m < g.members; ++m)
            table.addVariable(g.firstCode + static_cast<uint32_t>(m), panadName(g, m, L"").c_str(),
                              panadDescription(g, m, 0).data(), XCVSValue::TypeDOUBLE, g.aggregation, g.unit,
                              g.unitsFactor, g.decimals, g.stdType[m], g.stdCode[m]);
}

} // namespace

XCDriverVarsDevicePANAD::XCDriverVarsDevicePANAD() = default;

XCDriverVarsDevicePANAD::~XCDriverVarsDevicePANAD() = default;

bool XCDriverVarsDevicePANAD::createVariables() {
    if (!XCDriverVarsDevice::createVariables())
        return false;
    addPanadGroups(*this, kPanadMeasures);
    addPanadGroups(*this, kPanadEnergies);
    for (const bool atBegin : {true, false})
        for (const PanadGroup& g : kPanadEnergies)
            for (int m = 0; m < g.members; ++m)
                addVariable(g.firstCode + static_cast<uint32_t>(m) +
                                (atBegin ? kPanadReadingsBegin : kPanadReadingsEnd),
                            panadName(g, m, atBegin ? L"B" : L"E").c_str(),
                            panadDescription(g, m, atBegin ? 34452 : 34453).data(), XCVSValue::TypeDOUBLE,
                            atBegin ? AggregationFirst : AggregationLast, g.unit, g.unitsFactor, g.decimals,
                            kNotStored, -1);
    addPanadGroups(*this, kPanadDemands);
    // The outputs and inputs are numbered from 0 in their descriptions.
    for (uint32_t n = 1; n <= 10; ++n)
        addVariable(kCodeDO1 + n - 1, VariableName(L"DO%u", n).c_str(),
                    TextDescription().param(573, static_cast<int32_t>(n) - 1).c_str(), XCVSValue::TypeBYTE,
                    AggregationAverage, 0, 0, 0, kNotStored, 0);
    for (uint32_t n = 1; n <= 10; ++n)
        addVariable(kCodeDI1 + n - 1, VariableName(L"DI%u", n).c_str(),
                    TextDescription().param(572, static_cast<int32_t>(n) - 1).c_str(), XCVSValue::TypeBYTE,
                    AggregationAverage, 0, 0, 0, kNotStored, 0);

    setMeterFlags(*this, 0, 163, {2, 4, 5, 6});
    setMeterFlags(*this, 164, 203, {5, 6});
    setMeterFlags(*this, 204, 207, {2, 4, 5, 6});
    setMeterFlags(*this, 208, 211, {2, 4});
    setMeterFlags(*this, 212, 215, {2, 4, 5, 6});
    setMeterFlags(*this, 216, 219, {2, 4});
    setMeterFlags(*this, kCodeLeakage, kCodeLeakage, {2, 4, 5, 6});
    setMeterFlags(*this, kCodeState, kCodeState, {2});
    setMeterFlags(*this, kCodeDO1, kCodeDI1 - 1, {2, 4, 3});
    setMeterFlags(*this, kCodeDI1, kCodeLast, {2, 4, 5, 6});
    applyDisplayFormats();
    // Currents, powers, energies, demands and the leakage current show 1
    // decimal.
    const uint32_t shownWithOneDecimal[][2] = {{3, 21},   {26, 41},   {51, 69},   {74, 89},
                                               {99, 117}, {122, 137}, {144, 163}, {204, 220}};
    for (const auto& range : shownWithOneDecimal)
        setMeterDisplayDecimals(*this, range[0], range[1], 1);
    const int32_t celsius = getUserUnitCode(XCWString(L"\u00B0C"));
    for (uint32_t code : {kCodeAnalogInput, kCodeAnalogInputMax, kCodeAnalogInputMin})
        if (XCVSVariable* v = getVariable(code))
            v->setUnits(celsius);
    return true;
}

bool XCDriverVarsDevicePANAD::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    if (!XCDriverVarsDevice::getVariableInfoWithRange(code, info))
        return false;
    setMeterRange(info, code >= kCodeDO1 && code < kCodeDI1);
    return true;
}
