/*
 * Builds the variable table of one regulator model from constant row tables plus loops for the
 * numbered families. createVariables lets the base class add the standard variables first, then
 * hands the table to veboxBuild, which turns rows into variables through veboxAddRow. Later passes
 * of veboxBuild look the variables up again by code to set flags, display formats, display
 * decimals and the temperature unit, so they depend on the rows being there already. The display
 * passes go from the general to the particular, and their order matters.
 */
#include "drivers/regulators/XCDriverVarsDeviceVEBOX.h"

#include "model/tables/BuilderParts.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariable.h"

namespace {
// Short names for the rows, kept apart from the other tables compiled
// beside this one.
namespace veboxtable {

typedef XCDriverVarsDeviceVEBOX VeboxVars;

// The values go unchanged through VeboxRow::unit into addVariable, so the numbers themselves
// matter and a new unit must not shift the existing ones.
enum VeboxUnit : int32_t {
    VeboxUnitNone = 0,
    VeboxUnitVolt = 1,
    VeboxUnitAmpere = 2,
    VeboxUnitVoltAmpere = 3,
    VeboxUnitWatt = 4,
    VeboxUnitVarInductive = 5,
    VeboxUnitVarCapacitive = 6,
    VeboxUnitPowerFactor = 7,
    VeboxUnitHertz = 8,
    VeboxUnitPercent = 9
};

// How a row's description is made from its text id.
enum VeboxText {
    VeboxTextId,         // the text id alone
    VeboxTextMinus,      // the text id and " -" (the N set)
    VeboxTextPhase,      // the text id, " " and the phase's id (153 to 155)
    VeboxTextPhaseDigit, // as VeboxTextPhase, then the second phase's digit
    VeboxTextThreePhase, // the text id, " " and the ids 153, 154, 155
    VeboxTextParam,      // the text id with the row's number as parameter
    VeboxTextLanguage    // the language text of the id filled with the number
};

// The tables fill this aggregate by position, and nearly all its columns are plain integers.
// Swapping two fields or leaving one out in the middle of a row therefore still compiles and
// silently moves numbers into the wrong argument of addVariable.
struct VeboxRow {
    uint32_t code;
    const wchar_t* name;
    int32_t aggregation;
    int32_t unit;
    int32_t unitsFactor;
    int32_t decimals;
    // Holds one of the Store values, 0, or N for a row that is not stored; the N rows carry -1 or
    // 0 as stdCode.
    int32_t stdType;
    int32_t stdCode;
    int32_t text;
    VeboxText shape;
    // Shapes that need no number (id alone, minus, three-phase) do not read it, and their rows
    // pass 0.
    int32_t number; // the phase (1 to 3) or the parameter
};

// One-letter aliases keep the rows to one line each; N belongs in the stdType column, Q and S are
// its stored alternatives.
const int32_t Q = StoreQuality, S = StoreSpecial, N = XCDriverVars::kNotStored;
const int32_t Avg = AggregationAverage, Mx = AggregationMax, Mn = AggregationMin, Last = AggregationLast;
const int32_t PfAvg = AggregationPfAverage, PfMx = AggregationPfMax, PfMn = AggregationPfMin;
const int32_t PF = VeboxUnitPowerFactor, W = VeboxUnitWatt, VARC = VeboxUnitVarCapacitive,
              VARL = VeboxUnitVarInductive, VA = VeboxUnitVoltAmpere, V = VeboxUnitVolt, HZ = VeboxUnitHertz,
              A = VeboxUnitAmpere, PC = VeboxUnitPercent;

// The rows with a name of their own, in the order they are added; the
// numbered families (harmonics, connection counts, outputs, alarms) are
// added by the loops of createVariables in their places.
const VeboxRow kVeboxInstant[] = {
    {0, L"COSI", PfAvg, PF, 0, 2, 0, 1033, 33014, VeboxTextId, 0},
    {6, L"NCOSI", PfAvg, PF, 0, 2, 0, 1037, 33014, VeboxTextMinus, 0},
    {1, L"PFI", PfAvg, PF, 0, 2, 0, 42, 163, VeboxTextId, 0},
    {7, L"NPFI", PfAvg, PF, 0, 2, 0, 43, 163, VeboxTextMinus, 0},
    {2, L"API", Avg, W, 3, 3, Q, 18, 24501, VeboxTextId, 0},
    {8, L"NAPI", Avg, W, 3, 3, Q, 19, 24501, VeboxTextMinus, 0},
    {3, L"CPI", Avg, VARC, 3, 3, Q, 34, 142, VeboxTextId, 0},
    {9, L"NCPI", Avg, VARC, 3, 3, Q, 35, 142, VeboxTextMinus, 0},
    {4, L"IPI", Avg, VARL, 3, 3, Q, 26, 145, VeboxTextId, 0},
    {10, L"NIPI", Avg, VARL, 3, 3, Q, 27, 145, VeboxTextMinus, 0},
    {5, L"VAI", Avg, VA, 3, 3, Q, 45, 139, VeboxTextId, 0},
    {11, L"NVAI", Avg, VA, 3, 3, 0, 1022, 139, VeboxTextMinus, 0},
    {12, L"VI1", Avg, V, 0, 2, Q, 4, 157, VeboxTextPhase, 1},
    {13, L"VI2", Avg, V, 0, 2, Q, 5, 157, VeboxTextPhase, 2},
    {14, L"VI3", Avg, V, 0, 2, Q, 6, 157, VeboxTextPhase, 3},
    {15, L"VI12", Avg, V, 0, 2, Q, 0, 157, VeboxTextPhaseDigit, 1},
    {16, L"VI23", Avg, V, 0, 2, Q, 1, 157, VeboxTextPhaseDigit, 2},
    {17, L"VI31", Avg, V, 0, 2, Q, 2, 157, VeboxTextPhaseDigit, 3},
    {18, L"VI123", Avg, V, 0, 2, Q, 3, 157, VeboxTextThreePhase, 0},
    {19, L"HZI", Avg, HZ, 0, 2, S, 44, 135, VeboxTextId, 0},
    {20, L"AI", Avg, A, 0, 8, N, -1, 160, VeboxTextId, 0},
    {21, L"AELI", Avg, A, -3, 1, Q, 1790, 574, VeboxTextId, 0},
    {66, L"DVI", Avg, PC, 0, 52, N, -1, 923, VeboxTextId, 0},
    {67, L"DAI", Avg, PC, 0, 1, S, 1012, 924, VeboxTextId, 0},
};

// Codes 92 to 96 stand apart from kVeboxInstant because veboxBuild adds the harmonics (68 to 79)
// and the connection counts (80 to 91) between the two arrays.
const VeboxRow kVeboxInstantTail[] = {
    {92, L"AII", Avg, V, 0, 3, 0, 1774, 32750, VeboxTextId, 0},
    {93, L"AP_ESCALEI", Last, 0, 0, 0, N, 0, 35462, VeboxTextId, 0},
    {94, L"RP_ESCALEI", Last, 0, 0, 0, N, 0, 35482, VeboxTextId, 0},
    {95, L"VA_ESCALEI", Last, 0, 0, 0, N, 0, 35463, VeboxTextId, 0},
    {96, L"A_ESCALEI", Last, 0, 0, 0, N, 0, 35464, VeboxTextId, 0},
};

// Codes run 22 above the instantaneous rows, and for the power, voltage and frequency rows the
// record code runs 100 above: API is code 2 with record code 18, APMX is code 24 with 118. AELMX
// goes up by 50 instead, from 1790 to 1840.
const VeboxRow kVeboxMaxima[] = {
    {22, L"COSMX", PfMx, PF, 0, 2, 0, 1133, 33012, VeboxTextId, 0},
    {28, L"NCOSMX", PfMx, PF, 0, 2, 0, 1137, 33012, VeboxTextMinus, 0},
    {23, L"PFMX", PfMx, PF, 0, 3, 0, 142, 164, VeboxTextId, 0},
    {29, L"NPFMX", PfMx, PF, 0, 3, 0, 143, 164, VeboxTextMinus, 0},
    {24, L"APMX", Mx, W, 3, 3, Q, 118, 149, VeboxTextId, 0},
    {30, L"NAPMX", Mx, W, 3, 3, Q, 119, 149, VeboxTextMinus, 0},
    {25, L"CPMX", Mx, VARC, 3, 3, Q, 134, 143, VeboxTextId, 0},
    {31, L"NCPMX", Mx, VARC, 3, 3, Q, 135, 143, VeboxTextMinus, 0},
    {26, L"IPMX", Mx, VARL, 3, 3, Q, 126, 146, VeboxTextId, 0},
    {32, L"NIPMX", Mx, VARL, 3, 3, Q, 127, 146, VeboxTextMinus, 0},
    {27, L"VAMX", Mx, VA, 3, 3, Q, 145, 140, VeboxTextId, 0},
    {33, L"NVAMX", Mx, VA, 3, 3, 0, 1122, 140, VeboxTextMinus, 0},
    {34, L"VMX1", Mx, V, 0, 1, Q, 104, 158, VeboxTextPhase, 1},
    {35, L"VMX2", Mx, V, 0, 1, Q, 105, 158, VeboxTextPhase, 2},
    {36, L"VMX3", Mx, V, 0, 1, Q, 106, 158, VeboxTextPhase, 3},
    {37, L"VMX12", Mx, V, 0, 1, Q, 100, 158, VeboxTextPhaseDigit, 1},
    {38, L"VMX23", Mx, V, 0, 1, Q, 101, 158, VeboxTextPhaseDigit, 2},
    {39, L"VMX31", Mx, V, 0, 1, Q, 102, 158, VeboxTextPhaseDigit, 3},
    {40, L"VMX123", Mx, V, 0, 1, Q, 103, 158, VeboxTextThreePhase, 0},
    {41, L"HZMX", Mx, HZ, 0, 1, S, 144, 151, VeboxTextId, 0},
    {42, L"AMX", Mx, A, 0, 3, Q, 108, 161, VeboxTextId, 0},
    {43, L"AELMX", Mx, A, -3, 1, Q, 1840, 575, VeboxTextId, 0},
    {97, L"DVMX", Mx, PC, 0, 1, S, 152, 925, VeboxTextId, 0},
    {98, L"DAMX", Mx, PC, 0, 1, S, 1112, 926, VeboxTextId, 0},
};

// Codes 111 to 115 follow the maxima's harmonics (99 to 110), which veboxBuild adds just before
// this array.
const VeboxRow kVeboxMaximaTail[] = {
    {111, L"AIMX", Avg, V, 0, 3, 0, 1824, 32751, VeboxTextId, 0},
    {112, L"AP_ESCALEMX", Last, 0, 0, 0, N, 0, 35462, VeboxTextId, 0},
    {113, L"RP_ESCALEMX", Last, 0, 0, 0, N, 0, 35482, VeboxTextId, 0},
    {114, L"VA_ESCALEMX", Last, 0, 0, 0, N, 0, 35463, VeboxTextId, 0},
    {115, L"A_ESCALEMX", Last, 0, 0, 0, N, 0, 35464, VeboxTextId, 0},
};

// The minima have no harmonics or distortion rows, so nothing has to be added in between and codes
// 116 to 120 can follow 44 to 65 in one array. The offsets of the maxima apply twice: APMN is code
// 46 with record code 218.
const VeboxRow kVeboxMinima[] = {
    {44, L"COSMN", PfAvg, PF, 0, 2, 0, 1233, 33013, VeboxTextId, 0},
    {50, L"NCOSMN", PfAvg, PF, 0, 2, 0, 1237, 33013, VeboxTextMinus, 0},
    {45, L"PFMN", PfMn, PF, 0, 2, 0, 242, 165, VeboxTextId, 0},
    {51, L"NPFMN", PfMn, PF, 0, 2, 0, 243, 165, VeboxTextMinus, 0},
    {46, L"APMN", Mn, W, 3, 3, Q, 218, 150, VeboxTextId, 0},
    {52, L"NAPMN", Mn, W, 3, 3, Q, 219, 150, VeboxTextMinus, 0},
    {47, L"CPMN", Mn, VARC, 3, 3, Q, 234, 144, VeboxTextId, 0},
    {53, L"NCPMN", Mn, VARC, 3, 3, Q, 235, 144, VeboxTextMinus, 0},
    {48, L"IPMN", Mn, VARL, 3, 3, Q, 226, 147, VeboxTextId, 0},
    {54, L"NIPMN", Mn, VARL, 3, 3, Q, 227, 147, VeboxTextMinus, 0},
    {49, L"VAMN", Mn, VA, 3, 3, Q, 245, 141, VeboxTextId, 0},
    {55, L"NVAMN", Mn, VA, 3, 3, 0, 1222, 141, VeboxTextMinus, 0},
    {56, L"VMN1", Mn, V, 0, 1, Q, 204, 159, VeboxTextPhase, 1},
    {57, L"VMN2", Mn, V, 0, 1, Q, 205, 159, VeboxTextPhase, 2},
    {58, L"VMN3", Mn, V, 0, 1, Q, 206, 159, VeboxTextPhase, 3},
    {59, L"VMN12", Mn, V, 0, 1, Q, 200, 159, VeboxTextPhaseDigit, 1},
    {60, L"VMN23", Mn, V, 0, 1, Q, 201, 159, VeboxTextPhaseDigit, 2},
    {61, L"VMN31", Mn, V, 0, 1, Q, 202, 159, VeboxTextPhaseDigit, 3},
    {62, L"VMN123", Mn, V, 0, 1, Q, 203, 159, VeboxTextThreePhase, 0},
    {63, L"HZMN", Mn, HZ, 0, 1, S, 244, 152, VeboxTextId, 0},
    {64, L"AMN", Mn, A, 0, 3, Q, 208, 162, VeboxTextId, 0},
    {65, L"AELMN", Mn, A, -3, 3, Q, 1890, 577, VeboxTextId, 0},
    {116, L"AIMN", Avg, V, 0, 3, 0, 1874, 32752, VeboxTextId, 0},
    {117, L"AP_ESCALEMN", Last, 0, 0, 0, N, 0, 35462, VeboxTextId, 0},
    {118, L"RP_ESCALEMN", Last, 0, 0, 0, N, 0, 35482, VeboxTextId, 0},
    {119, L"VA_ESCALEMN", Last, 0, 0, 0, N, 0, 35463, VeboxTextId, 0},
    {120, L"A_ESCALEMN", Last, 0, 0, 0, N, 0, 35464, VeboxTextId, 0},
};

// The order supplies both the number in the variable's name and the parameter of its description.
// The length of six is also built into the loop of veboxAddHarmonics and into the + 6 that
// veboxBuild puts between two families.
const int kVeboxOrders[6] = {3, 5, 7, 9, 11, 13};

// Composes the description according to the row's shape and adds the row as a variable; whatever
// the row, the value type is double. The composed text belongs to the local d and is gone once the
// call returns.
void veboxAddRow(XCDriverVars& table, const VeboxRow& r) {
    TextDescription d;
    switch (r.shape) {
    case VeboxTextId:
        d.id(r.text);
        break;
    case VeboxTextMinus:
        d.id(r.text).text(" -");
        break;
    case VeboxTextPhase:
        // Phases 1 to 3 map to the text ids 153 to 155: VI2 has number 2 and gets id 154.
        d.id(r.text).text(" ").id(152 + r.number);
        break;
    case VeboxTextPhaseDigit: {
        // The second phase follows the first in a circle, so 1 pairs with 2, 2 with 3 and 3 with
        // 1. VI31 has number 3: id 155, then "1". The number must be 1 to 3, since it indexes this
        // array directly.
        static const char* const second[3] = {"2", "3", "1"};
        d.id(r.text).text(" ").id(152 + r.number).text(second[r.number - 1]);
        break;
    }
    case VeboxTextThreePhase:
        d.id(r.text).text(" ").id(153).id(154).id(155);
        break;
    case VeboxTextParam:
        d.param(r.text, r.number);
        break;
    case VeboxTextLanguage:
        d.languageNumber(r.text, r.number);
        break;
    }
    table.addVariable(r.code, r.name, d.c_str(), XCVSValue::TypeDOUBLE, r.aggregation, r.unit, r.unitsFactor,
                      r.decimals, r.stdType, r.stdCode);
}

// The array length is deduced, so a row added to a table is picked up without a count to maintain.
// Rows are added in array order.
template <size_t n> void veboxAddRows(XCDriverVars& table, const VeboxRow (&rows)[n]) {
    for (const VeboxRow& r : rows)
        veboxAddRow(table, r);
}

// The six harmonics of a family: names "ARM<order><suffix>", record codes
// from firstStd in steps of 2, descriptions of the text id with the order.
void veboxAddHarmonics(XCDriverVars& table, uint32_t first, const wchar_t* suffix, int32_t firstStd,
                       int32_t text) {
    // With i = 2 in the first voltage family the order is 7: the code is 68 + 2 = 70, the name
    // ARM7V and the record code 502 + 4 = 506.
    for (int i = 0; i < 6; ++i)
        veboxAddRow(table,
                    {first + static_cast<uint32_t>(i), VariableName(L"ARM%d%ls", kVeboxOrders[i], suffix),
                     Avg, PC, 0, 1, Q, firstStd + 2 * i, text, VeboxTextParam, kVeboxOrders[i]});
}

// Display decimals by code ranges.
struct VeboxDecimals {
    // Both ends are included in the range.
    uint32_t first, last;
    int32_t decimals;
};

// The ranges do not overlap. Codes in none of them (92 to 96 and 111 to 150) keep the 0 that
// veboxBuild sets beforehand. These decimals are separate from the decimals column of the rows:
// COSI has 2 there and 3 here.
const VeboxDecimals kVeboxDecimals[] = {
    {12, 19, 2}, {34, 41, 2},  {56, 63, 2},                                        // voltages, frequencies
    {0, 1, 3},   {6, 7, 3},    {22, 23, 3}, {28, 29, 3}, {44, 45, 3}, {50, 51, 3}, // cos and power factor
    {2, 5, 1},   {8, 11, 1},   {24, 27, 1}, {30, 33, 1}, {46, 49, 1}, {52, 55, 1}, // powers
    {20, 21, 1}, {42, 43, 1},  {64, 65, 1},                                        // currents
    {68, 79, 1}, {99, 110, 1},                                                     // harmonics
    {66, 67, 1}, {97, 98, 1},                                                      // distortions
    {80, 91, 0}};                                                                  // connection counts

// The model's rows, flags, display formats and temperature unit (after
// the standard variables).
void veboxBuild(VeboxVars& table) {
    // Rows are added in this sequence, not by ascending code: the maxima from 22 come after code
    // 96, for example. Anything that needs a particular variable must therefore look it up by
    // code.
    veboxAddRows(table, kVeboxInstant);
    veboxAddHarmonics(table, VeboxVars::kCodeARM3V, L"V", 502, 813);
    // The voltage family takes six codes from 68 to 73, so the current family starts at 74.
    veboxAddHarmonics(table, VeboxVars::kCodeARM3V + 6, L"A", 652, 814);
    static const wchar_t* const counts[12] = {L"NCC1", L"NCC2", L"NCC3", L"NCC4",  L"NCC5",  L"NCC6",
                                              L"NCC7", L"NCC8", L"NCC9", L"NCC10", L"NCC11", L"NCC12"};
    // The count n starts at 1 while codes and names are indexed from 0: NCC1 is code 80 with
    // record code 1750, NCC12 is code 91 with 1761.
    for (int n = 1; n <= 12; ++n)
        veboxAddRow(table, {VeboxVars::kCodeNCC1 + static_cast<uint32_t>(n - 1), counts[n - 1],
                            AggregationDifferential, 0, 0, 0, Q, 1749 + n, 35461, VeboxTextParam, n});
    veboxAddRows(table, kVeboxInstantTail);
    veboxAddRows(table, kVeboxMaxima);
    veboxAddHarmonics(table, VeboxVars::kCodeARM3VMX, L"VMX", 552, 35465);
    veboxAddHarmonics(table, VeboxVars::kCodeARM3VMX + 6, L"AMX", 702, 35466);
    veboxAddRows(table, kVeboxMaximaTail);
    veboxAddRows(table, kVeboxMinima);
    for (int n = 1; n <= 12; ++n)
        veboxAddRow(table, {VeboxVars::kCodeDO1 + static_cast<uint32_t>(n - 1), VariableName(L"DO%d", n),
                            Last, 0, 0, 0, N, 0, 36735, VeboxTextLanguage, n});
    // The numbered alarms take codes 134 to 149; ALARM, added after them, has the code just below,
    // 133.
    for (int n = 1; n <= 16; ++n)
        veboxAddRow(table, {VeboxVars::kCodeALARM1 + static_cast<uint32_t>(n - 1),
                            VariableName(L"ALARM%d", n), Last, 0, 0, 0, N, 0, 36731, VeboxTextLanguage, n});
    veboxAddRow(table, {VeboxVars::kCodeALARM, L"ALARM", Last, 0, 0, 0, N, 0, 36736, VeboxTextId, 0});
    veboxAddRow(table, {VeboxVars::kCodeSTATE, L"STATE", Last, 0, 0, 0, N, 0, 36734, VeboxTextId, 0});

    // Runs over the model's codes 0 to 150 and passes over a code that has no variable.
    for (uint32_t code = 0; code <= VeboxVars::kCodeLast; ++code)
        if (XCVSVariable* v = table.getVariable(code)) {
            // True for codes 0 to 92, 97 to 111 and 116. The scale flags, step outputs, alarms and
            // the state remain, and they get bits 2 and 4 without 5 and 6.
            const bool measured = code <= 92 || (code >= 97 && code <= 111) || code == VeboxVars::kCodeAIMN;
            if (measured)
                v->setFlagBits(2, 4, 5, 6, -1);
            else
                v->setFlagBits(2, 4, -1);
        }
    // The formats of the whole table come first, so that the group formats below are applied on
    // top of them and not the other way round.
    table.applyDisplayFormats();
    table.setGroupDisplayFormat(VeboxVars::kCodeAI, 0, 500);
    // An offset serves as a code here because the instantaneous block starts at 0; the call
    // reaches codes 21, 43 and 65.
    table.setGroupDisplayFormat(VeboxVars::kOffsetLeakage, -3, 500);
    // These are the power quantities of the plain set and the N set. Codes 0, 1, 6 and 7 are left
    // out because cosine and power factor carry no units factor.
    for (uint32_t code : {2u, 3u, 4u, 5u, 8u, 9u, 10u, 11u})
        table.setGroupDisplayFormat(code, 3, 500);
    // Sets the display decimals to 0 throughout before the ranges are applied; run after them, it
    // would wipe them out.
    for (uint32_t code = 0; code <= VeboxVars::kCodeLast; ++code)
        if (XCVSVariable* v = table.getVariable(code))
            v->setDisplayDecimalsAlias(0);
    for (const VeboxDecimals& r : kVeboxDecimals)
        for (uint32_t code = r.first; code <= r.last; ++code)
            if (XCVSVariable* v = table.getVariable(code))
                v->setDisplayDecimalsAlias(r.decimals);
    // Degrees Celsius has no entry in VeboxUnit, so its code is looked up by text when the table
    // is built. The three temperature rows are added with volts and get their real unit here.
    const int32_t celsius = getUserUnitCode(XCWString(L"\u00B0C"));
    for (uint32_t code : {VeboxVars::kCodeAII, VeboxVars::kCodeAIMX, VeboxVars::kCodeAIMN})
        if (XCVSVariable* v = table.getVariable(code))
            v->setUnits(celsius);
}

} // namespace veboxtable
} // namespace

XCDriverVarsDeviceVEBOX::XCDriverVarsDeviceVEBOX() = default;

XCDriverVarsDeviceVEBOX::~XCDriverVarsDeviceVEBOX() = default;

// Expects a code of the instantaneous block, 0 to 21: code 20 reaches 20, 42 and 64. A code beyond
// the block would hit unrelated variables, as 66 would also change 88 (NCC9) and 110 (a harmonic).
void XCDriverVarsDeviceVEBOX::setGroupDisplayFormat(uint32_t code, int32_t unitsFactor, int32_t decimals) {
    for (uint32_t c : {code, code + kBlockSize, code + 2 * kBlockSize})
        if (XCVSVariable* v = getVariable(c))
            v->setDisplayFormatAlias(unitsFactor, decimals);
}

// When the base class fails, its false is passed on and no model row is added.
bool XCDriverVarsDeviceVEBOX::createVariables() {
    if (!XCDriverVarsDevice::createVariables())
        return false;
    veboxtable::veboxBuild(*this);
    return true;
}
