/*
 * Builds the table from compact data: rows and small structs describe families of variables, and
 * the helpers expand them into addVariable calls, one per phase, harmonic order, step or alarm.
 * createVariables lets the base class add the standard variables, then adds instantaneous values,
 * maxima, minima and the regulator's states. Flag bits, display formats and the temperature unit
 * come last, because those steps look variables up by code and skip absent ones. Most codes are
 * written out in the data, so they must keep the distances 24, 67, 132 and 134 that the header and
 * the helpers count on.
 */
#include "drivers/regulators/XCDriverVarsDeviceROPOD.h"

#include <string>

#include "foundation/text/LanguageTable.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/text/XCSafeFormat.h"
#include "foundation/xml/XmlEscape.h"
#include "model/tables/BuilderParts.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverVarsDeviceROPOD RopodVars;

// These numbers go to addVariable as they stand, so they are fixed codes and not a free sequence:
// 13 and 14 are left out before RopodVoltAmpereHour.
enum RopodUnit : int32_t {
    RopodNoUnit = 0,
    RopodVolt = 1,
    RopodAmpere = 2,
    RopodVoltAmpere = 3,
    RopodWatt = 4,
    RopodVarInductive = 5,
    RopodVarCapacitive = 6,
    RopodPowerFactor = 7,
    RopodHertz = 8,
    RopodPercent = 9,
    RopodWattHour = 10,
    RopodVarInductiveHour = 11,
    RopodVarCapacitiveHour = 12,
    RopodVoltAmpereHour = 15
};

const int32_t kRopodNotStored = XCDriverVars::kNotStored;
const int32_t kRopodDouble = XCVSValue::TypeDOUBLE;
const int32_t kRopodByte = XCVSValue::TypeBYTE;
const int32_t kRopodQ = StoreQuality, kRopodS = StoreSpecial;

// How the variables of a row follow each other.
enum RopodShape {
    RopodPhases4, // phases 1 to 3 and the three-phase value
    RopodPhases3, // phases 1 to 3
    RopodPairs,   // the line voltages 1-2, 2-3 and 3-1
    RopodSingle   // one value, described by its text id alone
};

// A row of the table: `name` is a wide format taking the phase suffix.
struct RopodRow {
    uint32_t code;
    const wchar_t* name;
    RopodShape shape;
    int32_t aggregation;
    int32_t unit;
    int32_t unitsFactor;
    int32_t decimals;
    // Entry i of stdType and stdCode belongs to the variable at code + i; a shape with fewer than
    // four variables leaves the tail unread. The rows are written as plain braced lists and both
    // arrays are int32_t[4], so swapping the two still compiles.
    int32_t stdType[4];
    int32_t stdCode[4];
    int32_t text;
    bool exported; // the exported direction: " -" after the phase
};

const wchar_t* const kRopodPhaseSuffix[4] = {L"1", L"2", L"3", L""};
const wchar_t* const kRopodPairSuffix[3] = {L"12", L"23", L"31"};

// Also decides how many entries of stdType and stdCode are read: one, four, or three for both
// RopodPhases3 and RopodPairs.
int ropodRowCount(RopodShape shape) {
    return shape == RopodSingle ? 1 : shape == RopodPhases4 ? 4 : 3;
}

// The phase part of a description: " " and the phase text (153 to 156), or
// for a line voltage the text of its first phase and the digit of its
// second.
void ropodDescribePhase(TextDescription& d, RopodShape shape, int i) {
    if (shape == RopodSingle)
        return;
    // The fourth variable of RopodPhases4 reaches text 156. For a pair, i = 0 gives text 153
    // followed by "2", and i = 2 gives text 155 followed by "1", which is the line voltage 3-1.
    d.text(" ").id(153 + i);
    if (shape == RopodPairs) {
        static const char* const second[3] = {"2", "3", "1"};
        d.text(second[i]);
    }
}

// Expands a row into consecutive codes. The row with code 4, name VI%ls and shape RopodPairs gives
// VI12 at 4, VI23 at 5 and VI31 at 6, with the standard codes 0, 1 and 2.
void ropodAddRow(XCDriverVars& table, const RopodRow& row) {
    for (int i = 0; i < ropodRowCount(row.shape); ++i) {
        // The fourth phase suffix is empty, so the three-phase value carries the bare name: the
        // row at code 0 gives VI1, VI2, VI3 and then VI at code 3.
        const wchar_t* suffix = row.shape == RopodPairs    ? kRopodPairSuffix[i]
                                : row.shape == RopodSingle ? L""
                                                           : kRopodPhaseSuffix[i];
        TextDescription d;
        d.id(row.text);
        ropodDescribePhase(d, row.shape, i);
        if (row.exported)
            d.text(" -");
        // A variable that is not stored is given the standard code -1, whatever the row holds in
        // stdCode.
        const int32_t stdType = row.stdType[i];
        table.addVariable(row.code + static_cast<uint32_t>(i), VariableName(row.name, suffix), d.c_str(),
                          kRopodDouble, row.aggregation, row.unit, row.unitsFactor, row.decimals, stdType,
                          stdType == kRopodNotStored ? -1 : row.stdCode[i]);
    }
}

// The rows of one kind of the power families (instantaneous, maxima,
// minima): the import row, then the export row, as the device lists them.
struct RopodPowerFamily {
    // The name without direction, kind and phase: "AP" with the kind "MX" gives APMX1 to APMX3 and
    // APMX, and for the exported direction NAPMX1 to NAPMX3 and NAPMX.
    const wchar_t* stem;
    uint32_t importCode; // + 24 the export codes
    int32_t unit;
    int32_t unitsFactor;
    int32_t decimals;
    int32_t text;
    // The standard codes come before the storage types here, the reverse of RopodRow. All four
    // arrays have the same type, so a table entry written in the other order compiles without
    // complaint.
    int32_t importStd[4];
    int32_t exportStd[4];
    int32_t importType[4];
    int32_t exportType[4];
};

// The families arrive as a bare pointer, so count has to match the array: the callers pass 5 for
// the instantaneous values and 6 for the maxima and for the minima. A family added to an array is
// ignored until that number is raised too.
void ropodAddPowerFamilies(XCDriverVars& table, const RopodPowerFamily* families, size_t count,
                           const wchar_t* kind, int32_t aggregation, int32_t powerFactorAggregation) {
    for (size_t f = 0; f < count; ++f) {
        const RopodPowerFamily& p = families[f];
        // Cos phi and power factor take their own aggregation: among the maxima they get
        // AggregationPfMax, while the powers get AggregationMax.
        const bool ratio = p.unit == RopodPowerFactor;
        // These two strings own the characters that row.name points to, so they must stay alive
        // until both ropodAddRow calls are done. The %ls at the end is left for VariableName to
        // fill with the phase suffix.
        std::wstring importName = std::wstring(p.stem) + kind + L"%ls";
        std::wstring exportName = L"N" + importName;
        RopodRow row = {p.importCode,
                        importName.c_str(),
                        RopodPhases4,
                        ratio ? powerFactorAggregation : aggregation,
                        p.unit,
                        p.unitsFactor,
                        p.decimals,
                        {p.importType[0], p.importType[1], p.importType[2], p.importType[3]},
                        {p.importStd[0], p.importStd[1], p.importStd[2], p.importStd[3]},
                        p.text,
                        false};
        ropodAddRow(table, row);
        // The same row is reused for the exported direction. The active power maxima run from 82
        // to 85 imported and from 106 to 109 exported, which is still 67 above the instantaneous
        // exported codes 39 to 42.
        row.code = p.importCode + 24;
        row.name = exportName.c_str();
        // Types and standard codes are replaced together, since the directions can differ in both:
        // in the apparent power maxima the three-phase value has type kRopodQ when imported and 0
        // when exported.
        for (int i = 0; i < 4; ++i) {
            row.stdType[i] = p.exportType[i];
            row.stdCode[i] = p.exportStd[i];
        }
        row.exported = true;
        ropodAddRow(table, row);
    }
}

// Writes one value into the four entries of a stdType list, for rows and families whose phases
// share a storage type.
#define ROPOD_ALL(x)                                                                                         \
    { x, x, x, x }

// The instantaneous power families: cos phi, power factor, active,
// capacitive and inductive power.
const RopodPowerFamily kRopodInstantPowers[] = {
    {L"COS",
     27,
     RopodPowerFactor,
     0,
     2,
     33014,
     {1030, 1031, 1032, 1033},
     {1034, 1035, 1036, 1037},
     ROPOD_ALL(0),
     ROPOD_ALL(0)},
    {L"PF", 31, RopodPowerFactor, 0, 2, 163, {36, 38, 40, 42}, {37, 39, 41, 43}, ROPOD_ALL(0), ROPOD_ALL(0)},
    {L"AP",
     15,
     RopodWatt,
     3,
     3,
     24501,
     {12, 14, 16, 18},
     {13, 15, 17, 19},
     ROPOD_ALL(kRopodQ),
     ROPOD_ALL(kRopodQ)},
    {L"CP",
     19,
     RopodVarCapacitive,
     3,
     3,
     142,
     {28, 30, 32, 34},
     {29, 31, 33, 35},
     ROPOD_ALL(kRopodQ),
     ROPOD_ALL(kRopodQ)},
    {L"IP",
     23,
     RopodVarInductive,
     3,
     3,
     145,
     {20, 22, 24, 26},
     {21, 23, 25, 27},
     ROPOD_ALL(kRopodQ),
     ROPOD_ALL(kRopodQ)},
};

// Their maxima, with the apparent power.
const RopodPowerFamily kRopodMaximumPowers[] = {
    {L"COS",
     94,
     RopodPowerFactor,
     0,
     2,
     33012,
     {1130, 1131, 1132, 1133},
     {1134, 1135, 1136, 1137},
     ROPOD_ALL(0),
     ROPOD_ALL(0)},
    {L"PF",
     98,
     RopodPowerFactor,
     0,
     2,
     164,
     {136, 138, 140, 142},
     {137, 139, 141, 143},
     ROPOD_ALL(0),
     ROPOD_ALL(0)},
    {L"AP",
     82,
     RopodWatt,
     3,
     3,
     149,
     {112, 114, 116, 118},
     {113, 115, 117, 119},
     ROPOD_ALL(kRopodQ),
     ROPOD_ALL(kRopodQ)},
    {L"CP",
     86,
     RopodVarCapacitive,
     3,
     3,
     143,
     {128, 130, 132, 134},
     {129, 131, 133, 135},
     ROPOD_ALL(kRopodQ),
     ROPOD_ALL(kRopodQ)},
    {L"IP",
     90,
     RopodVarInductive,
     3,
     3,
     146,
     {120, 122, 124, 126},
     {121, 123, 125, 127},
     ROPOD_ALL(kRopodQ),
     ROPOD_ALL(kRopodQ)},
    {L"VA",
     78,
     RopodVoltAmpere,
     3,
     3,
     140,
     {1109, 1110, 1111, 145},
     {1119, 1120, 1121, 1122},
     {0, 0, 0, kRopodQ},
     ROPOD_ALL(0)},
};

// Their minima.
const RopodPowerFamily kRopodMinimumPowers[] = {
    {L"COS",
     161,
     RopodPowerFactor,
     0,
     2,
     33012,
     {1230, 1231, 1232, 1233},
     {1234, 1235, 1236, 1237},
     ROPOD_ALL(0),
     ROPOD_ALL(0)},
    {L"PF",
     165,
     RopodPowerFactor,
     0,
     2,
     165,
     {236, 238, 240, 242},
     {237, 239, 241, 243},
     ROPOD_ALL(0),
     ROPOD_ALL(0)},
    {L"AP",
     149,
     RopodWatt,
     3,
     3,
     150,
     {212, 214, 216, 218},
     {213, 215, 217, 219},
     ROPOD_ALL(kRopodQ),
     ROPOD_ALL(kRopodQ)},
    {L"CP",
     153,
     RopodVarCapacitive,
     3,
     3,
     144,
     {228, 230, 232, 234},
     {229, 231, 233, 235},
     ROPOD_ALL(kRopodQ),
     ROPOD_ALL(kRopodQ)},
    {L"IP",
     157,
     RopodVarInductive,
     3,
     3,
     147,
     {220, 222, 224, 226},
     {221, 223, 225, 227},
     ROPOD_ALL(kRopodQ),
     ROPOD_ALL(kRopodQ)},
    {L"VA",
     145,
     RopodVoltAmpere,
     3,
     3,
     141,
     {1209, 1210, 1211, 245},
     {1219, 1220, 1221, 1222},
     ROPOD_ALL(kRopodQ),
     ROPOD_ALL(kRopodQ)},
};

// The energy counters in the order the table lists them.
struct RopodEnergy {
    // Held in the entry because the list does not follow the codes: CE at 495 stands before IE at
    // 494, so a code cannot be derived from the position.
    uint32_t code;
    const wchar_t* name;
    int32_t unit;
    int32_t stdCode;
    int32_t text;
};
const RopodEnergy kRopodEnergies[8] = {
    {493, L"AE", RopodWattHour, 2072, 24500},        {495, L"CE", RopodVarCapacitiveHour, 2074, 168},
    {494, L"IE", RopodVarInductiveHour, 2073, 167},  {496, L"VAE", RopodVoltAmpereHour, 2075, 32234},
    {497, L"NAE", RopodWattHour, 2076, 207},         {499, L"NCE", RopodVarCapacitiveHour, 2078, 213},
    {498, L"NIE", RopodVarInductiveHour, 2077, 210}, {500, L"NVAE", RopodVoltAmpereHour, 2079, 32245}};

// Adds 24 variables: the eight counters, which are stored, then eight readings for the beginning
// and eight for the end of a period, which are not.
void ropodAddEnergies(XCDriverVars& table) {
    for (const RopodEnergy& e : kRopodEnergies) {
        TextDescription d;
        d.id(e.text);
        table.addVariable(e.code, e.name, d.c_str(), kRopodDouble, AggregationDifferential, e.unit, 3, 3,
                          StoreEnergy, e.stdCode);
    }
    // The offsets come to 8 and 16. They work because the three blocks keep the same inner order:
    // NAE at 497 has NAEB at 505 and NAEE at 513.
    const uint32_t offsets[2] = {RopodVars::kCodeAEB - RopodVars::kCodeAE,
                                 RopodVars::kCodeAEE - RopodVars::kCodeAE};
    for (int k = 0; k < 2; ++k)
        for (const RopodEnergy& e : kRopodEnergies) {
            TextDescription d;
            d.id(e.text).text(" ").id(k == 0 ? 34452 : 34453);
            table.addVariable(e.code + offsets[k], VariableName(k == 0 ? L"%lsB" : L"%lsE", e.name),
                              d.c_str(), kRopodDouble, k == 0 ? AggregationFirst : AggregationLast, e.unit, 3,
                              3, kRopodNotStored, -1);
        }
}

// The fundamentals, the orders 2 to 20 and the harmonic tables, with their
// maxima.
void ropodAddFundamentals(XCDriverVars& table, bool maxima) {
    // The maxima repeat the layout of the instantaneous harmonics 132 codes higher, so one shift
    // serves voltages and currents alike.
    const uint32_t shift = maxima ? static_cast<uint32_t>(RopodVars::kHarmonicMaximaOffset) : 0u;
    for (int voltage = 1; voltage >= 0; --voltage)
        for (int p = 0; p < 3; ++p) {
            TextDescription d;
            d.id(voltage ? 818 : 819);
            if (maxima)
                d.text(" ").id(338);
            d.text(" ").id(153 + p);
            const uint32_t code = (voltage ? RopodVars::kCodeARM1V1 : RopodVars::kCodeARM1A1) + p + shift;
            // Each phase has a block of 50 standard codes, and the currents start 150 after the
            // voltages. The maximum for current phase 2 (p = 1) is ARM1A2MX: code 267 + 1 + 132 =
            // 400, standard code 2700 + 150 + 50 = 2900.
            const int32_t stdCode = (maxima ? 2700 : 500) + (voltage ? 0 : 150) + 50 * p;
            // The fundamental is an absolute value in volts or amperes; the orders from 2 up,
            // added by ropodAddOrders, are percentages.
            table.addVariable(
                code, VariableName(maxima ? L"ARM1%ls%dMX" : L"ARM1%ls%d", voltage ? L"V" : L"A", p + 1),
                d.c_str(), kRopodDouble, AggregationAverage, voltage ? RopodVolt : RopodAmpere, 0,
                voltage ? 2 : 3, kRopodQ, stdCode);
        }
}

void ropodAddOrders(XCDriverVars& table, bool maxima) {
    const uint32_t shift = maxima ? static_cast<uint32_t>(RopodVars::kHarmonicMaximaOffset) : 0u;
    for (int n = 2; n <= 20; ++n)
        for (int voltage = 1; voltage >= 0; --voltage)
            for (int p = 0; p < 3; ++p) {
                TextDescription d;
                d.param(voltage ? 813 : 814, n);
                if (maxima)
                    d.text(" ").id(338);
                d.text(" ").id(153 + p);
                const uint32_t first = voltage ? RopodVars::kCodeARM1V1 : RopodVars::kCodeARM1A1;
                // Three phases per order, counted from the fundamental, which is why the loop
                // starts at 2. Order 5 of current phase 2 is ARM5A2 at 267 + 3 * 4 + 1 = 280.
                const uint32_t code = first + 3 * static_cast<uint32_t>(n - 1) + p + shift;
                // The base is one below that of the fundamentals because n itself is added: order
                // 2 of voltage phase 1 gets 501, right after the fundamental's 500, and order 20
                // gets 519, well inside the phase's block of 50.
                const int32_t stdCode = (maxima ? 2699 : 499) + (voltage ? 0 : 150) + 50 * p + n;
                table.addVariable(
                    code,
                    VariableName(maxima ? L"ARM%d%ls%dMX" : L"ARM%d%ls%d", n, voltage ? L"V" : L"A", p + 1),
                    d.c_str(), kRopodDouble, AggregationAverage, RopodPercent, 0, 0, kRopodQ, stdCode);
            }
}

void ropodAddTables(XCDriverVars& table, bool maxima) {
    // Currents first, then voltages.
    for (int voltage = 0; voltage <= 1; ++voltage)
        for (int p = 0; p < 3; ++p) {
            TextDescription d;
            d.id(voltage ? 808 : 809);
            if (maxima)
                d.text(" ").id(338);
            d.text(" ").id(153 + p);
            uint32_t code = voltage ? (maxima ? RopodVars::kCodeARMV1MX : RopodVars::kCodeARMV1)
                                    : (maxima ? RopodVars::kCodeARMA1MX : RopodVars::kCodeARMA1);
            // These are the variables of this table with byte type and sample aggregation, one for
            // each phase of voltage and current; ropodSetFlags gives them an extra flag bit. The
            // maximum for voltage phase 2 is ARMV2MX at 459 + 1 = 460.
            table.addVariable(
                code + p, VariableName(maxima ? L"ARM%ls%dMX" : L"ARM%ls%d", voltage ? L"V" : L"A", p + 1),
                d.c_str(), kRopodByte, AggregationSamples, RopodPercent, 0, 2, kRopodNotStored, -1);
        }
}

void ropodAddSteps(XCDriverVars& table) {
    // Steps are numbered from 1 in names and texts, hence the - 1 in the codes. Step 14 has its
    // counter NCC14 at 478 with standard code 1763, and its state CST14 at 492. The counter is
    // stored as a difference, the state is not stored.
    for (int k = 1; k <= RopodVars::kSteps; ++k) {
        TextDescription counter;
        counter.param(35461, k);
        table.addVariable(RopodVars::kCodeNCC1 + k - 1, VariableName(L"NCC%d", k), counter.c_str(),
                          kRopodDouble, AggregationDifferential, RopodNoUnit, 0, 0, kRopodQ, 1749 + k);
        TextDescription state;
        state.id(38313).text(" - ").param(34728, k);
        table.addVariable(RopodVars::kCodeCST1 + k - 1, VariableName(L"CST%d", k), state.c_str(),
                          kRopodDouble, AggregationLast, RopodNoUnit, 0, 0, kRopodNotStored, -1);
    }
}

// The scale variables of one kind: none (" "), maxima (614), minima (615).
void ropodAddScales(XCDriverVars& table, uint32_t first, const wchar_t* kind, int32_t kindText) {
    // The two arrays run in parallel, and the position is also the distance from first: with first
    // = 130 and kind MX, entry 3 is A_ESCALEMX at 133.
    static const wchar_t* const stems[4] = {L"AP", L"RP", L"VA", L"A"};
    static const int32_t texts[4] = {35462, 35482, 35463, 35464};
    for (uint32_t i = 0; i < 4; ++i) {
        TextDescription d;
        d.id(texts[i]);
        // Zero means that there is no kind to name, as for the instantaneous scales; without this
        // test text 0 would be appended to their descriptions.
        if (kindText)
            d.text(" ").id(kindText);
        table.addVariable(first + i, VariableName(L"%ls_ESCALE%ls", stems[i], kind), d.c_str(), kRopodDouble,
                          AggregationLast, RopodNoUnit, 0, 0, kRopodNotStored, -1);
    }
}

// A literal description made of a language text used as a format for one
// number. The text comes from the language table, so it goes through the
// safe formatter: a "%s" or "%n" in it is copied, never run. It is kept as
// a literal element, whatever it begins with.
std::string ropodNumberedText(int32_t textId, int number) {
    XCWString format;
    getLanguageString(textId, format);
    const XCWString wide = XCSafeFormat::format(format, {XCSafeFormat::Param::ofInteger(number)});
    XCString narrow;
    wideToUtf8(narrow, wide);
    std::string element = "<textStr>";
    // Escaping comes after the number is filled in and the text is converted to UTF-8, so an
    // ampersand or angle bracket in the language text stays text and cannot break the element
    // around it.
    appendEscapedXmlUtf8(element, narrow.data(), static_cast<size_t>(narrow.length()));
    element += "</textStr>";
    return element;
}

// Numbers run from 1 to count and fill both the name and the description. With first = 532 and
// count = 18 this gives ALARM1 at 532 up to ALARM18 at 549.
void ropodAddNumbered(XCDriverVars& table, uint32_t first, int count, const wchar_t* name, int32_t textId) {
    for (int k = 1; k <= count; ++k) {
        // Kept in a named string so that the pointer handed to addVariable stays valid for the
        // whole call.
        const std::string d = ropodNumberedText(textId, k);
        table.addVariable(first + k - 1, VariableName(name, k), d.c_str(), kRopodDouble, AggregationLast,
                          RopodNoUnit, 0, 0, kRopodNotStored, -1);
    }
}

void ropodAddPlain(XCDriverVars& table, uint32_t code, const wchar_t* name, int32_t text) {
    TextDescription d;
    d.id(text);
    table.addVariable(code, name, d.c_str(), kRopodDouble, AggregationLast, RopodNoUnit, 0, 0,
                      kRopodNotStored, -1);
}

// Both ends are included. A code without a variable is passed over, so f is not called with a null
// pointer.
template <typename F> void ropodForRange(XCDriverVars& table, uint32_t first, uint32_t last, F f) {
    for (uint32_t code = first; code <= last; ++code)
        if (XCVSVariable* v = table.getVariable(code))
            f(v);
}

void ropodSetFlags(XCDriverVars& table) {
    ropodForRange(table, 0, RopodVars::kCodeLast, [](XCVSVariable* v) {
        const uint32_t code = v->getCode();
        // The harmonic tables and their maxima must be tested first: both ranges also satisfy code
        // <= 478 and would otherwise miss bit 7. What falls through to the last case is 479 to 492
        // and 517 to 586: the step states, the outputs, the alarms and STATE.
        const bool harmonicTable = (code >= 327 && code <= 332) || (code >= 459 && code <= 464);
        if (harmonicTable)
            v->setFlagBits(2, 4, 5, 6, 7, -1);
        else if (code <= 478 || (code >= 493 && code <= 516))
            v->setFlagBits(2, 4, 5, 6, -1);
        else
            v->setFlagBits(2, 4, -1);
    });
}

} // namespace

XCDriverVarsDeviceROPOD::XCDriverVarsDeviceROPOD() = default;

XCDriverVarsDeviceROPOD::~XCDriverVarsDeviceROPOD() = default;

// Meant for the instantaneous codes 0 to 66: code 3 also formats 70 and 137. Outside that range
// the offsets hit unrelated variables; 201 + 67 = 268, for example, is a current harmonic.
void XCDriverVarsDeviceROPOD::setDisplayFormatTriplet(uint32_t code, int32_t unitsFactor, int32_t decimals) {
    for (uint32_t c : {code, code + kMaximaOffset, code + kMinimaOffset})
        if (XCVSVariable* v = getVariable(c))
            v->setDisplayFormatAlias(unitsFactor, decimals);
}

bool XCDriverVarsDeviceROPOD::createVariables() {
    if (!XCDriverVarsDevice::createVariables())
        return false;
    XCDriverVars& t = *this;

    // Instantaneous values.
    ropodAddPowerFamilies(t, kRopodInstantPowers, 5, L"I", AggregationAverage, AggregationPfAverage);
    // The list follows the field order of RopodRow. This one gives VAI1 at 11, VAI2 at 12, VAI3 at
    // 13 and the three-phase VAI at 14, with the standard codes 1009, 1010, 1011 and 45.
    ropodAddRow(t, {11,
                    L"VAI%ls",
                    RopodPhases4,
                    AggregationAverage,
                    RopodVoltAmpere,
                    3,
                    3,
                    ROPOD_ALL(kRopodQ),
                    {1009, 1010, 1011, 45},
                    139,
                    false});
    // The exported counterpart keeps the distance of 24 used by the power families: 11 + 24 = 35.
    // It shares text 139 with the imported row and is told apart by the " -" at the end.
    ropodAddRow(t, {35,
                    L"NVAI%ls",
                    RopodPhases4,
                    AggregationAverage,
                    RopodVoltAmpere,
                    3,
                    3,
                    ROPOD_ALL(0),
                    {1019, 1020, 1021, 1022},
                    139,
                    true});
    ropodAddRow(t, {0,
                    L"VI%ls",
                    RopodPhases4,
                    AggregationAverage,
                    RopodVolt,
                    0,
                    2,
                    ROPOD_ALL(kRopodQ),
                    {4, 5, 6, 7},
                    157,
                    false});
    // Shares its name format with the row before; the two-digit pair suffixes keep VI12, VI23 and
    // VI31 distinct from VI1 to VI3.
    ropodAddRow(t, {4,
                    L"VI%ls",
                    RopodPairs,
                    AggregationAverage,
                    RopodVolt,
                    0,
                    2,
                    ROPOD_ALL(kRopodQ),
                    {0, 1, 2, 0},
                    157,
                    false});
    // The short lists set entry 0 and leave the rest at zero, which is enough because RopodSingle
    // reads just that entry.
    ropodAddRow(t,
                {59, L"HZI", RopodSingle, AggregationAverage, RopodHertz, 0, 1, {kRopodS}, {44}, 135, false});
    ropodAddRow(t, {7,
                    L"AI%ls",
                    RopodPhases4,
                    AggregationAverage,
                    RopodAmpere,
                    0,
                    3,
                    ROPOD_ALL(kRopodQ),
                    {8, 9, 10, 11},
                    160,
                    false});
    ropodAddRow(
        t, {61, L"AELI", RopodSingle, AggregationAverage, RopodAmpere, 0, 3, {kRopodQ}, {1790}, 574, false});
    ropodAddRow(
        t, {60, L"ANI", RopodSingle, AggregationAverage, RopodAmpere, 0, 3, {kRopodQ}, {59}, 169, false});
    // The distortions lie outside the range 0 to 66, so their maxima are 132 codes higher, at 333,
    // and they have no minima. RopodPhases3 leaves the fourth entry of the lists unread.
    ropodAddRow(t, {201,
                    L"DVI%ls",
                    RopodPhases3,
                    AggregationAverage,
                    RopodPercent,
                    0,
                    1,
                    ROPOD_ALL(kRopodS),
                    {52, 53, 54, 0},
                    923,
                    false});
    ropodAddRow(t, {204,
                    L"DAI%ls",
                    RopodPhases3,
                    AggregationAverage,
                    RopodPercent,
                    0,
                    1,
                    ROPOD_ALL(kRopodS),
                    {1012, 1013, 1014, 0},
                    924,
                    false});
    ropodAddEnergies(t);
    ropodAddFundamentals(t, false);
    ropodAddOrders(t, false);
    ropodAddTables(t, false);
    ropodAddSteps(t);
    // The volt given here does not last: the unit is replaced by degrees Celsius at the end of
    // this method.
    ropodAddRow(
        t, {kCodeAII, L"AII", RopodSingle, AggregationAverage, RopodVolt, 0, 3, {0}, {1774}, 32750, false});
    ropodAddScales(t, 63, L"I", 0);

    // Maxima.
    ropodAddPowerFamilies(t, kRopodMaximumPowers, 6, L"MX", AggregationMax, AggregationPfMax);
    // From here the codes are the instantaneous ones plus 67: VMX1 at 67 matches VI1 at 0, and
    // HZMX at 126 matches HZI at 59.
    ropodAddRow(t, {67,
                    L"VMX%ls",
                    RopodPhases4,
                    AggregationMax,
                    RopodVolt,
                    0,
                    2,
                    ROPOD_ALL(kRopodQ),
                    {104, 105, 106, 107},
                    158,
                    false});
    ropodAddRow(t, {71,
                    L"VMX%ls",
                    RopodPairs,
                    AggregationMax,
                    RopodVolt,
                    0,
                    2,
                    ROPOD_ALL(kRopodQ),
                    {100, 101, 102, 0},
                    158,
                    false});
    ropodAddRow(t,
                {126, L"HZMX", RopodSingle, AggregationMax, RopodHertz, 0, 1, {kRopodS}, {144}, 151, false});
    ropodAddRow(t, {74,
                    L"AMX%ls",
                    RopodPhases4,
                    AggregationMax,
                    RopodAmpere,
                    0,
                    3,
                    ROPOD_ALL(kRopodQ),
                    {108, 109, 110, 111},
                    161,
                    false});
    ropodAddRow(
        t, {128, L"AELMX", RopodSingle, AggregationMax, RopodAmpere, 0, 3, {kRopodQ}, {1840}, 575, false});
    ropodAddRow(t,
                {127, L"ANMX", RopodSingle, AggregationMax, RopodAmpere, 0, 3, {kRopodQ}, {159}, 170, false});
    ropodAddRow(t, {333,
                    L"DVMX%ls",
                    RopodPhases3,
                    AggregationMax,
                    RopodPercent,
                    0,
                    1,
                    ROPOD_ALL(kRopodS),
                    {152, 153, 154, 0},
                    925,
                    false});
    ropodAddRow(t, {336,
                    L"DAMX%ls",
                    RopodPhases3,
                    AggregationMax,
                    RopodPercent,
                    0,
                    1,
                    ROPOD_ALL(kRopodS),
                    {1112, 1113, 1114, 0},
                    926,
                    false});
    // The harmonics get maxima but no minima, so the section of the minima has no matching calls.
    ropodAddFundamentals(t, true);
    ropodAddOrders(t, true);
    ropodAddTables(t, true);
    ropodAddRow(t, {129, L"AIMX", RopodSingle, AggregationMax, RopodNoUnit, 0, 3, {0}, {1824}, 32751, false});
    ropodAddScales(t, 130, L"MX", 614);

    // Minima.
    ropodAddPowerFamilies(t, kRopodMinimumPowers, 6, L"MN", AggregationMin, AggregationPfMin);
    // The minima are the instantaneous codes plus 134, as AMN1 at 141 is for AI1 at 7.
    ropodAddRow(t, {134,
                    L"VMN%ls",
                    RopodPhases4,
                    AggregationMin,
                    RopodVolt,
                    0,
                    2,
                    ROPOD_ALL(kRopodQ),
                    {204, 205, 206, 207},
                    159,
                    false});
    ropodAddRow(t, {138,
                    L"VMN%ls",
                    RopodPairs,
                    AggregationMin,
                    RopodVolt,
                    0,
                    2,
                    ROPOD_ALL(kRopodQ),
                    {200, 201, 202, 0},
                    159,
                    false});
    ropodAddRow(t,
                {193, L"HZMN", RopodSingle, AggregationMin, RopodHertz, 0, 1, {kRopodS}, {244}, 152, false});
    ropodAddRow(t, {141,
                    L"AMN%ls",
                    RopodPhases4,
                    AggregationMin,
                    RopodAmpere,
                    0,
                    3,
                    ROPOD_ALL(kRopodQ),
                    {208, 209, 210, 211},
                    162,
                    false});
    ropodAddRow(
        t, {195, L"AELMN", RopodSingle, AggregationMin, RopodAmpere, 0, 3, {kRopodQ}, {1890}, 577, false});
    ropodAddRow(t,
                {194, L"ANMN", RopodSingle, AggregationMin, RopodAmpere, 0, 3, {kRopodQ}, {259}, 171, false});
    ropodAddRow(t, {196, L"AIMN", RopodSingle, AggregationMin, RopodVolt, 0, 3, {0}, {1874}, 32752, false});
    // This block ends at 200, directly below the voltage distortion at 201. The instantaneous
    // range cannot grow past 66 without moving the codes that follow.
    ropodAddScales(t, 197, L"MN", 615);

    // Step outputs, alarms and the regulator's state.
    ropodAddNumbered(t, kCodeDO1, kSteps, L"DO%d", 36735);
    // The three alarm blocks share one numbering of 18: alarm k has ALARM at 531 + k, ALARM_ST at
    // 549 + k and ALARM_OUT at 567 + k. Alarm 3 is thus at 534, 552 and 570.
    ropodAddNumbered(t, kCodeALARM1, kAlarms, L"ALARM%d", 36731);
    ropodAddNumbered(t, kCodeALARMST1, kAlarms, L"ALARM_ST%d", 32031);
    ropodAddNumbered(t, kCodeALARMOUT1, kAlarms, L"ALARM_OUT%d", 33883);
    ropodAddPlain(t, kCodeALARM, L"ALARM", 36736);
    ropodAddPlain(t, kCodeSTATE, L"STATE", 36734);

    // Needs the complete table, since flags are set on variables that already exist.
    ropodSetFlags(t);
    applyDisplayFormats();

    // Display formats (units factor, decimals): the voltages, currents,
    // ratios and frequency with two decimals, the powers in kilo-units, the
    // leakage current in milliamperes, harmonics with one decimal, energies
    // in kilo-units without decimals; each family with its maxima and
    // minima.
    struct RopodDisplay {
        // Both ends are included. With triplet set, the range holds instantaneous codes and the
        // format also reaches code + 67 and code + 134; without it, just the codes named.
        uint32_t first, last;
        int32_t factor, decimals;
        bool triplet;
    };
    // Together the ranges cover codes 0 to 586 once each: the triplets take 0 to 66 and thereby 0
    // to 200, the others 201 to 586. A new code needs a place here, or it keeps the format it had
    // before this loop.
    static const RopodDisplay displays[] = {
        {0, 10, 0, 2, true},     {27, 34, 0, 2, true},    {51, 60, 0, 2, true},    {62, 64, 0, 2, true},
        {11, 26, 3, 2, true},    {35, 50, 3, 2, true},    {61, 61, -3, 2, true},   {65, 66, 0, 0, true},
        {201, 206, 0, 2, false}, {333, 338, 0, 2, false}, {207, 326, 0, 1, false}, {339, 458, 0, 1, false},
        {327, 332, 0, 0, false}, {459, 492, 0, 0, false}, {517, 586, 0, 0, false}, {493, 516, 3, 0, false}};
    for (const RopodDisplay& r : displays)
        for (uint32_t code = r.first; code <= r.last; ++code) {
            if (r.triplet)
                setDisplayFormatTriplet(code, r.factor, r.decimals);
            else if (XCVSVariable* v = getVariable(code))
                v->setDisplayFormatAlias(r.factor, r.decimals);
        }

    // The internal temperature is shown in degrees Celsius.
    const int32_t celsius = getUserUnitCode(XCWString(L"\u00B0C"));
    // Covers 62, 129 and 196, the temperature with its maximum and minimum. The + 0u turns the
    // first enumerator into an unsigned integer like the two sums; a braced list in a range-for
    // needs elements of one type.
    for (uint32_t code : {kCodeAII + 0u, kCodeAII + kMaximaOffset, kCodeAII + kMinimaOffset})
        if (XCVSVariable* v = getVariable(code))
            v->setUnits(celsius);
    return true;
}
