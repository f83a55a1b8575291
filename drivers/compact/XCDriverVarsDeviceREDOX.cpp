/*
 * Fills the variable table of a three-phase analyser from constant rows and nested loops, and
 * reports which values a variable may take. createVariables runs the base step, then the add
 * functions, which take each code from a row or compute it from a group start and fixed strides,
 * then the two shared builders for reactive demand. Flags and display decimals are set in later
 * passes that look the variables up again by code, so they must follow the adding. The code layout
 * ties all parts together: moving a group also means changing the code ranges in the flag, decimal
 * and range functions.
 */
#include "drivers/compact/XCDriverVarsDeviceREDOX.h"

#include <cfloat>
#include <cstdio>

#include "foundation/xml/TextXml.h"
#include "model/tables/BuilderParts.h"
#include "model/tables/VariableInfo.h"
#include "model/tables/packVariableCode.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverVarsDeviceREDOX RedoxVars;

// Stands in for the standard type of a variable that is not stored; each use goes with the
// standard code -1.
const int32_t kRedoxNoStore = XCDriverVars::kNotStored;
const int32_t kRedoxDouble = XCVSValue::TypeDOUBLE;
const int32_t kRedoxByte = XCVSValue::TypeBYTE;

// One quantity of a measurement block: phases 1 to 3 at `code` (and the
// three-phase value at code + 3 when `total`), in each kind at + 65 x kind.
struct RedoxBlockRow {
    uint32_t code;
    const wchar_t* stem; // with the leading "N" of the generated side
    bool total;
    int32_t unit, factor, decimals, stdType;
    // Standard codes for kind I; MX adds 100 and MN adds 200. The fourth entry is read only when
    // `total` is set, so the 0 in the V, A, DV and DA rows has no effect.
    int32_t stdCode[4];
    int32_t text[3]; // I, MX, MN
    bool ratio;      // PF and COS aggregate as power factors
};

// clang-format off
const RedoxBlockRow kRedoxBlockRows[] = {
    {0,  L"V",    false, 1,   0, 1, 0x1000, {4, 5, 6, 0},             {157, 158, 159},     false},
    {6,  L"A",    false, 2,   0, 3, 0x1000, {8, 9, 10, 0},            {160, 161, 162},     false},
    {9,  L"AP",   true,  4,   3, 3, 0x1000, {12, 14, 16, 18},         {24501, 149, 150},   false},
    {13, L"IP",   true,  5,   3, 3, 0x1000, {20, 22, 24, 26},         {145, 146, 147},     false},
    {17, L"CP",   true,  6,   3, 3, 0x1000, {28, 30, 32, 34},         {142, 143, 144},     false},
    {21, L"VA",   true,  3,   3, 3, 0x1000, {1009, 1010, 1011, 45},   {139, 140, 141},     false},
    {25, L"PF",   true,  128, 0, 2, 0,      {36, 38, 40, 42},         {163, 164, 165},     true},
    {29, L"COS",  true,  128, 0, 2, 0,      {1030, 1031, 1032, 1033}, {33014, 33012, 33013}, true},
    {33, L"NAP",  true,  4,   3, 3, 0x1000, {13, 15, 17, 19},         {24501, 149, 150},   false},
    {37, L"NIP",  true,  5,   3, 3, 0x1000, {21, 23, 25, 27},         {145, 146, 147},     false},
    {41, L"NCP",  true,  6,   3, 3, 0x1000, {29, 31, 33, 35},         {142, 143, 144},     false},
    {45, L"NVA",  true,  3,   3, 3, 0x1000, {1019, 1020, 1021, 1022}, {139, 140, 141},     false},
    {49, L"NPF",  true,  128, 0, 2, 0,      {37, 39, 41, 43},         {163, 164, 165},     true},
    {53, L"NCOS", true,  128, 0, 2, 0,      {1034, 1035, 1036, 1037}, {33014, 33012, 33013}, true},
    {59, L"DV",   false, 9,   0, 1, 0x5000, {52, 53, 54, 0},          {923, 925, 927},     false},
    {62, L"DA",   false, 9,   0, 1, 0x5000, {1012, 1013, 1014, 0},    {924, 926, 928},     false},
};
// clang-format on

const wchar_t* const kRedoxKindWord[3] = {L"I", L"MX", L"MN"};
// Indexed by phase minus 1; the last entry is the text of the three-phase value.
const int32_t kRedoxPhaseText[4] = {153, 154, 155, 156};

// Lays out three blocks of 65 codes, one for each kind. The rows fill offsets 0 to 2, 6 to 56 and
// 59 to 64 of a block; the line voltages (3 to 5), HZ (57) and AN (58) are added after them, which
// leaves no gap and no overlap. A further quantity would need a larger kBlockSize and would move
// all codes after the first block.
void addRedoxBlocks(XCDriverVars& table) {
    static const int32_t plain[3] = {AggregationAverage, AggregationMax, AggregationMin};
    static const int32_t ratio[3] = {AggregationPfAverage, AggregationPfMax, AggregationPfMin};
    for (int kind = 0; kind < 3; ++kind) {
        // Example: phase 2 of the AP row (code 9, p = 1) in kind MX (1) gets code 9 + 1 + 65 = 75,
        // the name APMX2 and the standard code 14 + 100 = 114.
        const uint32_t offset = RedoxVars::kBlockSize * static_cast<uint32_t>(kind);
        const wchar_t* word = kRedoxKindWord[kind];
        const int32_t stdOffset = 100 * kind;
        for (const RedoxBlockRow& row : kRedoxBlockRows) {
            // The first letter of the stem is the only mark of the generated side in these rows,
            // so a consumed quantity must not have a stem that begins with N.
            const bool generated = row.stem[0] == L'N';
            for (int p = 0; p < (row.total ? 4 : 3); ++p) {
                TextDescription d;
                d.id(row.text[kind]).text(" ").id(kRedoxPhaseText[p]);
                if (generated)
                    d.text(" -");
                // The three-phase value carries no phase digit: the NAP row gives NAPI1, NAPI2,
                // NAPI3 and NAPI.
                const VariableName name = p == 3 ? VariableName(L"%ls%ls", row.stem, word)
                                                 : VariableName(L"%ls%ls%d", row.stem, word, p + 1);
                table.addVariable(row.code + static_cast<uint32_t>(p) + offset, name, d.c_str(), kRedoxDouble,
                                  row.ratio ? ratio[kind] : plain[kind], row.unit, row.factor, row.decimals,
                                  row.stdType, row.stdCode[p] + stdOffset);
            }
        }
        // The pairs run in a ring, so the third line voltage is 3 to 1 and becomes VI31 at code 5.
        static const int lines[3][2] = {{1, 2}, {2, 3}, {3, 1}};
        // The temporary description lives until the end of the full statement, so the pointer from
        // c_str() holds during the addVariable call but not beyond it.
        for (int i = 0; i < 3; ++i)
            table.addVariable(RedoxVars::kCodeVI12 + static_cast<uint32_t>(i) + offset,
                              VariableName(L"V%ls%d%d", word, lines[i][0], lines[i][1]),
                              TextDescription().id(157 + kind).c_str(), kRedoxDouble, plain[kind], 1, 0, 1,
                              0x1000, i + stdOffset);
        static const int32_t hzText[3] = {135, 151, 152};
        static const int32_t anText[3] = {169, 170, 171};
        table.addVariable(RedoxVars::kCodeHZI + offset, VariableName(L"HZ%ls", word),
                          TextDescription().id(hzText[kind]).c_str(), kRedoxDouble, plain[kind], 8, 0, 1,
                          0x5000, 44 + stdOffset);
        table.addVariable(RedoxVars::kCodeANI + offset, VariableName(L"AN%ls", word),
                          TextDescription().id(anText[kind]).c_str(), kRedoxDouble, plain[kind], 2, 0, 3,
                          0x1000, 59 + stdOffset);
    }
}

// Maximum demand: the instantaneous values stored, their maxima not.
struct RedoxDemandRow {
    uint32_t code;
    const wchar_t* name;
    // A stdCode below 0 makes addRedoxDemand register the row as not stored.
    int32_t unit, factor, text, stdCode;
    bool maximum, generated;
};

// The codes run from 195 to 210 without a gap, present values up to 202 and maxima from 203.
// setRedoxFlags depends on that split, and redoxShowsOneDecimal on the whole range.
const RedoxDemandRow kRedoxDemandRows[] = {
    {195, L"MDAPI", 4, 3, 33929, 968, false, false}, {196, L"MDVAI", 3, 3, 33930, 970, false, false},
    {197, L"NMDAPI", 4, 3, 33929, 969, false, true}, {198, L"NMDVAI", 3, 3, 33930, 971, false, true},
    {199, L"MDAI1", 2, 0, 33931, 972, false, false}, {200, L"MDAI2", 2, 0, 33931, 973, false, false},
    {201, L"MDAI3", 2, 0, 33931, 974, false, false}, {202, L"MDAI", 2, 0, 33931, 975, false, false},
    {203, L"MDAPMX", 4, 3, 33929, -1, true, false},  {204, L"MDVAMX", 3, 3, 33930, -1, true, false},
    {205, L"NMDAPMX", 4, 3, 33929, -1, true, true},  {206, L"NMDVAMX", 3, 3, 33930, -1, true, true},
    {207, L"MDAMX1", 2, 0, 33931, -1, true, false},  {208, L"MDAMX2", 2, 0, 33931, -1, true, false},
    {209, L"MDAMX3", 2, 0, 33931, -1, true, false},  {210, L"MDAMX", 2, 0, 33931, -1, true, false},
};

// Adds one variable for each row. The description is put together in a fixed order: NMDAPMX gets
// text 33929, a space, text 338 and then the minus of the generated side.
void addRedoxDemand(XCDriverVars& table) {
    for (const RedoxDemandRow& row : kRedoxDemandRows) {
        TextDescription d;
        d.id(row.text);
        if (row.maximum)
            d.text(" ").id(338);
        if (row.generated)
            d.text(" -");
        table.addVariable(row.code, row.name, d.c_str(), kRedoxDouble, AggregationMaxDemand, row.unit,
                          row.factor, 3, row.stdCode < 0 ? kRedoxNoStore : 0x1000, row.stdCode);
    }
}

// The 13 counters of a variant; the tariffs' record codes are
// tariffBase + 8 (t - 1) for the electrical energies, tariffBase + t - 1
// for the others.
struct RedoxEnergyRow {
    // The tariff and then the variant letter follow the stem: AE in tariff 2 gives AET2 for the
    // counter, AET2B for the beginning reading and AET2E for the end reading.
    const wchar_t* stem;
    int32_t unit, factor, decimals; // unit -1: the user unit "KgCO2"
    int32_t totalCode, tariffBase;
    // Besides the step between tariff codes, this picks the standard type: 0x8000 for electrical
    // rows, 0x7000 for the others.
    bool electrical;
    int32_t text;
    bool generated;
};

// clang-format off
const RedoxEnergyRow kRedoxEnergyRows[13] = {
    {L"AE",     10, 3, 3, 2072, 2000, true,  24500, false},
    {L"IE",     11, 3, 3, 2073, 2001, true,  167,   false},
    {L"CE",     12, 3, 3, 2074, 2002, true,  168,   false},
    {L"VAE",    15, 3, 3, 2075, 2003, true,  32234, false},
    {L"KGCO2",  -1, 3, 1, 3900, 3901, false, 38133, false},
    {L"COST",   14, 0, 1, 3908, 3909, false, 25010, false},
    {L"NAE",    10, 3, 3, 2076, 2004, true,  207,   false},
    {L"NIE",    11, 3, 3, 2077, 2005, true,  210,   false},
    {L"NCE",    12, 3, 3, 2078, 2006, true,  213,   false},
    {L"NVAE",   15, 3, 3, 2079, 2007, true,  32245, false},
    {L"NKGCO2", -1, 3, 1, 3904, 3905, false, 38133, true},
    {L"NCOST",  14, 0, 1, 3912, 3913, false, 25010, true},
    {L"TIME",   16, 0, 0, 3916, 3917, false, 666,   false},
};
// clang-format on

void addRedoxEnergies(XCDriverVars& table) {
    // Looked up by name once, before the loops, and used for the rows whose unit is -1.
    const int32_t kgco2 = getUserUnitCode(XCWString(L"KgCO2"));
    static const wchar_t* const variantSuffix[3] = {L"", L"B", L"E"};
    static const int32_t variantAggregation[3] = {AggregationDifferential, AggregationFirst, AggregationLast};
    // Group 0 holds the totals, groups 1 to 3 the tariffs. The position of a row within the table
    // is part of its code, so reordering the rows would renumber the counters.
    for (int t = 0; t <= 3; ++t) {
        for (int variant = 0; variant < 3; ++variant) {
            for (uint32_t i = 0; i < 13; ++i) {
                const RedoxEnergyRow& row = kRedoxEnergyRows[i];
                // Example: KGCO2 (i = 4) of tariff 2, end reading (variant 2), gets 211 + 39 x 2 +
                // 13 x 2 + 4 = 319. The last combination, TIME of tariff 3 with variant 2, gives
                // 366, which is kCodeLastEnergy.
                const uint32_t code = RedoxVars::kCodeAE + RedoxVars::kGroupSize * static_cast<uint32_t>(t) +
                                      RedoxVars::kVariantSize * static_cast<uint32_t>(variant) + i;
                const VariableName name =
                    t == 0 ? VariableName(L"%ls%ls", row.stem, variantSuffix[variant])
                           : VariableName(L"%lsT%d%ls", row.stem, t, variantSuffix[variant]);
                TextDescription d;
                d.id(row.text);
                if (variant > 0)
                    d.text(" ").id(variant == 1 ? 34452 : 34453);
                if (row.generated)
                    d.text(" -");
                if (t > 0) {
                    char tariff[8];
                    std::snprintf(tariff, sizeof tariff, " T%d", t);
                    d.text(tariff);
                }
                // The eight electrical rows interleave, so their tariffs lie 8 apart: AE of tariff
                // 2 is 2000 + 8 = 2008. The others lie side by side: KGCO2 of tariff 3 is 3901 + 2
                // = 3903, just below the NKGCO2 total at 3904.
                const int32_t stdCode =
                    t == 0 ? row.totalCode : row.tariffBase + (row.electrical ? 8 : 1) * (t - 1);
                // Only the counter itself is stored. The beginning and end readings take the first
                // and last value of a period and have no standard code.
                const int32_t stdType = variant > 0 ? kRedoxNoStore : (row.electrical ? 0x8000 : 0x7000);
                table.addVariable(code, name, d.c_str(), kRedoxDouble, variantAggregation[variant],
                                  row.unit < 0 ? kgco2 : row.unit, row.factor, row.decimals, stdType,
                                  variant > 0 ? -1 : stdCode);
            }
        }
    }
}

// Adds two runs of 93 codes, 31 orders by three phases, at 367 to 459 for voltage and 460 to 552
// for current, then the six spectra at 553 to 558. The phase changes fastest within a run.
void addRedoxHarmonics(XCDriverVars& table) {
    for (int quantity = 0; quantity < 2; ++quantity) {
        const uint32_t first = quantity == 0 ? RedoxVars::kCodeARM1V1 : RedoxVars::kCodeARM1A1;
        const wchar_t letter = quantity == 0 ? L'V' : L'A';
        for (int n = 1; n <= 31; ++n) {
            for (int p = 1; p <= 3; ++p) {
                // Example: order 5 of voltage phase 2 is ARM5V2 with code 367 + 12 + 1 = 380 and
                // standard code 501 + 50 + 3 = 554. Each phase has 50 standard codes, of which the
                // 31 orders use the first 31.
                const uint32_t code = first + static_cast<uint32_t>(3 * (n - 1) + (p - 1));
                TextDescription d;
                int32_t stdCode = 0;
                int32_t unit = 9;
                // Order 1 has its own text and the unit of the V or A rows, while higher orders
                // use the unit of the DV and DA rows. Its standard code still heads the same
                // series: 500 for order 1 and 501 for order 2 of voltage phase 1.
                if (n == 1) {
                    d.id(quantity == 0 ? 818 : 819);
                    stdCode = (quantity == 0 ? 500 : 650) + 50 * (p - 1);
                    unit = quantity == 0 ? 1 : 2;
                } else {
                    d.param(quantity == 0 ? 813 : 814, n);
                    stdCode = (quantity == 0 ? 501 : 651) + 50 * (p - 1) + (n - 2);
                }
                d.text(" ").id(kRedoxPhaseText[p - 1]);
                table.addVariable(code, VariableName(L"ARM%d%lc%d", n, letter, p), d.c_str(), kRedoxDouble,
                                  AggregationAverage, unit, 0, 1, 0x1000, stdCode);
            }
        }
    }
    // The spectra aggregate as samples and are not stored, unlike the single orders above.
    for (int p = 1; p <= 3; ++p) {
        table.addVariable(RedoxVars::kCodeARMV1 + static_cast<uint32_t>(p - 1), VariableName(L"ARMV%d", p),
                          TextDescription().id(808).text(" ").id(kRedoxPhaseText[p - 1]).c_str(),
                          kRedoxDouble, AggregationSamples, 9, 0, 1, kRedoxNoStore, -1);
    }
    for (int p = 1; p <= 3; ++p) {
        table.addVariable(RedoxVars::kCodeARMA1 + static_cast<uint32_t>(p - 1), VariableName(L"ARMA%d", p),
                          TextDescription().id(809).text(" ").id(kRedoxPhaseText[p - 1]).c_str(),
                          kRedoxDouble, AggregationSamples, 9, 0, 1, kRedoxNoStore, -1);
    }
}

// Adds the remaining plain codes, 559 to 584, none of them stored. States, outputs, inputs and
// reset commands are bytes; the quadrant and the ratios are doubles.
void addRedoxInputsAndSettings(XCDriverVars& table) {
    for (int i = 1; i <= 4; ++i)
        table.addVariable(RedoxVars::kCodeALARMSTATE1 + static_cast<uint32_t>(i - 1),
                          VariableName(L"ALARMSTATE%d", i), TextDescription().param(36731, i).c_str(),
                          kRedoxByte, AggregationLast, 0, 0, 0, kRedoxNoStore, -1);
    for (int i = 1; i <= 4; ++i)
        table.addVariable(RedoxVars::kCodeDO1 + static_cast<uint32_t>(i - 1), VariableName(L"DO%d", i),
                          TextDescription().param(573, i).c_str(), kRedoxByte, AggregationAverage, 0, 0, 0,
                          kRedoxNoStore, -1);
    table.addVariable(RedoxVars::kCodeQUADRANT, L"QUADRANT", "", kRedoxDouble, AggregationLast, 0, 0, 0,
                      kRedoxNoStore, -1);
    for (int i = 1; i <= 2; ++i)
        table.addVariable(RedoxVars::kCodeDI1 + static_cast<uint32_t>(i - 1), VariableName(L"DI%d", i),
                          TextDescription().param(572, i).c_str(), kRedoxByte, AggregationLast, 0, 0, 0,
                          kRedoxNoStore, -1);
    struct Ratio {
        uint32_t code;
        const wchar_t* stem;
        int32_t text;
        bool generated;
    };
    // The four starts lie 3 apart because each ratio exists for tariffs 1 to 3 and has no total.
    // RKGCO2T3, for example, is 576 + 2 = 578.
    static const Ratio ratios[] = {{RedoxVars::kCodeRCOSTT1, L"RCOST", 38251, false},
                                   {RedoxVars::kCodeNRCOSTT1, L"NRCOST", 38251, true},
                                   {RedoxVars::kCodeRKGCO2T1, L"RKGCO2", 38250, false},
                                   {RedoxVars::kCodeNRKGCO2T1, L"NRKGCO2", 38250, true}};
    for (const Ratio& r : ratios) {
        for (int t = 1; t <= 3; ++t) {
            char tariff[8];
            std::snprintf(tariff, sizeof tariff, " T%d", t);
            TextDescription d;
            d.id(r.text).text(tariff);
            if (r.generated)
                d.text(" -");
            table.addVariable(r.code + static_cast<uint32_t>(t - 1), VariableName(L"%lsT%d", r.stem, t),
                              d.c_str(), kRedoxDouble, AggregationLast, 0, 0, 4, kRedoxNoStore, -1);
        }
    }
    table.addVariable(RedoxVars::kCodeRSTENERGY, L"RSTENERGY", TextDescription().id(38315).c_str(),
                      kRedoxByte, AggregationLast, 0, 0, 0, kRedoxNoStore, -1);
    table.addVariable(RedoxVars::kCodeRSTMAXDEMAND, L"RSTMAXDEMAND", TextDescription().id(296).c_str(),
                      kRedoxByte, AggregationLast, 0, 0, 0, kRedoxNoStore, -1);
    table.addVariable(RedoxVars::kCodeRSTTIME, L"RSTTIME",
                      TextDescription().id(24544).text(" - ").id(666).c_str(), kRedoxByte, AggregationLast, 0,
                      0, 0, kRedoxNoStore, -1);
}

// Chooses the flag bits by code alone; -1 ends each argument list. The branches are tested in
// order and rely on what earlier ones took: at `code <= 210` only 203 to 210 are left, and at
// `code <= 581` only the outputs 563 to 566 and the ratios 570 to 581. Reordering them would
// change the flags.
void setRedoxFlags(XCDriverVars& table) {
    for (uint32_t code = 0; code <= RedoxVars::kLastCode; ++code) {
        XCVSVariable* v = table.findVariable(code);
        if (!v)
            continue;
        if (code <= 202 || (code >= 211 && code <= 552))
            v->setFlagBits(2, 4, 5, 6, -1);
        else if (code <= 210)
            v->setFlagBits(2, 4, -1);
        else if (code <= 558)
            v->setFlagBits(7, -1);
        else if (code <= 562 || (code >= 567 && code <= 569))
            v->setFlagBits(2, 4, -1);
        else if (code <= 581)
            v->setFlagBits(2, 4, 3, -1);
        else
            v->setFlagBits(3, -1);
    }
}

// Where the family shows one decimal.
bool redoxShowsOneDecimal(uint32_t code) {
    // The remainder applies one rule to all three kinds: NAPMX1 is 98, and 98 % 65 = 33. Offsets 6
    // to 24 are currents and consumed powers, 33 to 48 generated powers and 58 is AN; voltages,
    // power factors, frequency and distortion stay out.
    if (code < 3 * RedoxVars::kBlockSize) {
        const uint32_t c = code % RedoxVars::kBlockSize;
        return (c >= 6 && c <= 24) || (c >= 33 && c <= 48) || c == 58;
    }
    if (code >= 195 && code <= 210)
        return true;
    if (code >= RedoxVars::kCodeAE && code <= RedoxVars::kCodeLastEnergy) {
        // Offsets 12, 25 and 38 are the TIME counter and its two readings, which are left out.
        // Code 262, for example, is TIMET1: (262 - 211) % 39 = 12.
        const uint32_t c = (code - RedoxVars::kCodeAE) % RedoxVars::kGroupSize;
        return c <= 37 && c != 12 && c != 25;
    }
    return code >= RedoxVars::kCodeARM1V1 && code <= 562;
}

} // namespace

// Packs kind 1 or 2, phase 4 (three-phase) and balance 0 or 1, the same numbers whose bits
// createVariables passes to the builders. If the two disagreed, the lookup at its end would find
// nothing and silently leave the decimals unset.
uint32_t XCDriverVarsDeviceREDOX::reactiveDemandCode(bool capacitive, bool maximum, bool generated) {
    return packVariableCodeAlt(capacitive ? FamilyDemandCapacitivePower : FamilyDemandInductivePower,
                               maximum ? 2 : 1, 4, generated ? 1 : 0, 0, 0);
}

XCDriverVarsDeviceREDOX::XCDriverVarsDeviceREDOX() = default;

XCDriverVarsDeviceREDOX::~XCDriverVarsDeviceREDOX() = default;

bool XCDriverVarsDeviceREDOX::createVariables() {
    if (!XCDriverVarsDevice::createVariables())
        return false;
    addRedoxBlocks(*this);
    addRedoxDemand(*this);
    addRedoxEnergies(*this);
    addRedoxHarmonics(*this);
    addRedoxInputsAndSettings(*this);
    // Instantaneous and maximum, three-phase, consumed and generated, the
    // instantaneous ones stored.
    const int32_t kinds = (1 << 1) | (1 << 2), phases = 1 << 4, balances = (1 << 0) | (1 << 1);
    // Two kinds, one phase choice and two balances select four variables for each call, which
    // makes the eight looked up at the end.
    addInductiveDemandVariables(kinds, phases, balances, 0, 0, 3, true, false);
    addCapacitiveDemandVariables(kinds, phases, balances, 0, 0, 3, true, false);
    setRedoxFlags(*this);
    applyDisplayFormats();
    // Comes after applyDisplayFormats, so that one decimal is the last setting made for these
    // codes.
    for (uint32_t code = 0; code <= kLastCode; ++code)
        if (redoxShowsOneDecimal(code))
            if (XCVSVariable* v = findVariable(code))
                v->setDisplayDecimals(1);
    // The bits of i run through all eight combinations: i = 5 is capacitive, instantaneous and
    // generated.
    for (int i = 0; i < 8; ++i)
        if (XCVSVariable* v = findVariable(reactiveDemandCode(i & 1, (i & 2) != 0, (i & 4) != 0)))
            v->setDisplayDecimals(1);
    return true;
}

// Lets the base fill `info`, then replaces the value texts and sets the limits according to the
// code range.
bool XCDriverVarsDeviceREDOX::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    if (!XCDriverVarsDevice::getVariableInfoWithRange(code, info))
        return false;
    // Emptied first, so that entries already in `info` do not mix with those added below.
    info.enumTexts.clear();
    info.enumValues.clear();
    info.freeRange = 1;
    // Appends to both lists together; a text and its value share the same index.
    auto addState = [&info](int32_t text, int32_t value) {
        XCString xml;
        makeTextXml(xml, TextIdPart(text).c_str(), nullptr);
        info.enumTexts.push_back(xml);
        info.enumValues.push_back(value);
    };
    if (code >= kCodeDO1 && code < kCodeDO1 + 4) {
        addState(607, 0);
        addState(608, 1);
    } else if (code == kCodeQUADRANT) {
        // No quadrant yet (0), or quadrants 1 to 4.
        info.minimum = 0.0;
        info.maximum = 4.0;
    } else if (code >= kCodeRCOSTT1 && code <= kCodeNRKGCO2T1 + 2) {
        // The four ratio groups are contiguous, so one range from 570 to 581 covers all twelve
        // codes.
        info.minimum = 0.0;
        info.maximum = 1.9999;
    } else if (code >= kCodeRSTENERGY && code <= kCodeRSTTIME) {
        // A command has one choice, the value 1. Like the outputs, it gets no numeric limits here;
        // these stay as the base call left them.
        addState(24544, 1);
    } else {
        // Alarm states, digital inputs and the packed demand codes also end up here.
        info.minimum = 0.0;
        info.maximum = DBL_MAX;
    }
    return true;
}
