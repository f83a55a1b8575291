#include "drivers/ascii_analysers/XCDriverVarsDeviceZADIX.h"

#include <initializer_list>

#include "model/tables/BuilderParts.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverVarsDeviceZADIX Z;

const int32_t kNoStore = XCDriverVars::kNotStored;
const int32_t kPhaseText[4] = {153, 154, 155, 156};

// How a row of the measurement blocks words its description after its
// quantity text.
enum ZadixForm {
    ZadixPhase,    // " " and the phase text
    ZadixNegative, // " ", the phase text and " -"
    ZadixPair,     // " ", the first phase's text and the second phase's digit
    ZadixTriple,   // " " and the three phase texts side by side
    ZadixSingle    // nothing
};

// One row of the measurement blocks: the instantaneous variable; its maximum
// ("MX") and minimum ("MN") follow 82 and 164 codes later.
struct ZadixBlockRow {
    const wchar_t* stem;   // the quantity letters before "I", "MX" or "MN"
    const wchar_t* suffix; // phase digits, "" for none
    int32_t text[3];       // quantity text of I, MX, MN
    ZadixForm form;
    int32_t phase; // 0..3 into kPhaseText
    int32_t unit;
    int32_t factor;
    int32_t decimals;
    int32_t display;
    int32_t stdType;
    int32_t stdCode;    // of the instantaneous variable
    int32_t stdStep[2]; // added for the maximum and the minimum
    bool powerFactor;   // aggregated as a power factor
};

#define ZADIX_ROW4(stem, t0, t1, t2, form, unit, factor, dec, disp, type, c1, c2, c3, c4, pf)                \
    {stem, L"1", {t0, t1, t2}, form, 0, unit, factor, dec, disp, type, c1, {100, 200}, pf},                  \
        {stem, L"2", {t0, t1, t2}, form, 1, unit, factor, dec, disp, type, c2, {100, 200}, pf},              \
        {stem, L"3", {t0, t1, t2}, form, 2, unit, factor, dec, disp, type, c3, {100, 200}, pf}, {            \
        stem, L"", {t0, t1, t2}, form, 3, unit, factor, dec, disp, type, c4, {100, 200}, pf                  \
    }
#define ZADIX_ROW3(stem, t0, t1, t2, unit, factor, dec, disp, type, c1, c2, c3, s1, s2)                      \
    {stem, L"1", {t0, t1, t2}, ZadixPhase, 0, unit, factor, dec, disp, type, c1, {s1, s2}, false},           \
        {stem, L"2", {t0, t1, t2}, ZadixPhase, 1, unit, factor, dec, disp, type, c2, {s1, s2}, false}, {     \
        stem, L"3", {t0, t1, t2}, ZadixPhase, 2, unit, factor, dec, disp, type, c3, {s1, s2}, false          \
    }
#define ZADIX_ROW1(stem, t0, t1, t2, unit, dec, disp, type, code)                                            \
    { stem, L"", {t0, t1, t2}, ZadixSingle, 3, unit, 0, dec, disp, type, code, {100, 200}, false }

// clang-format off
const ZadixBlockRow kZadixBlockRows[] = {
    ZADIX_ROW4(L"V", 157, 158, 159, ZadixPhase, 1, 0, 3, 3, 0x1000, 4, 5, 6, 7, false),
    {L"V", L"12", {157, 158, 159}, ZadixPair, 0, 1, 0, 3, 3, 0x1000, 0, {100, 200}, false},
    {L"V", L"23", {157, 158, 159}, ZadixPair, 1, 1, 0, 3, 3, 0x1000, 1, {100, 200}, false},
    {L"V", L"31", {157, 158, 159}, ZadixPair, 2, 1, 0, 3, 3, 0x1000, 2, {100, 200}, false},
    {L"V", L"123", {157, 158, 159}, ZadixTriple, 0, 1, 0, 3, 3, 0x1000, 3, {100, 200}, false},
    ZADIX_ROW4(L"A", 160, 161, 162, ZadixPhase, 2, 0, 5, 1, 0x1000, 8, 9, 10, 11, false),
    ZADIX_ROW4(L"VA", 139, 140, 141, ZadixPhase, 3, 3, 4, 1, 0, 1009, 1010, 1011, 45, false),
    ZADIX_ROW4(L"AP", 24501, 149, 150, ZadixPhase, 4, 3, 4, 1, 0x1000, 12, 14, 16, 18, false),
    ZADIX_ROW4(L"CP", 142, 143, 144, ZadixPhase, 6, 3, 4, 1, 0x1000, 28, 30, 32, 34, false),
    ZADIX_ROW4(L"IP", 145, 146, 147, ZadixPhase, 5, 3, 4, 1, 0x1000, 20, 22, 24, 26, false),
    ZADIX_ROW4(L"PF", 163, 164, 165, ZadixPhase, 7, 0, 3, 3, 0, 36, 38, 40, 42, true),
    ZADIX_ROW4(L"COS", 33014, 33012, 33013, ZadixPhase, 7, 0, 3, 3, 0, 1030, 1031, 1032, 1033, true),
    ZADIX_ROW4(L"NVA", 139, 140, 141, ZadixNegative, 3, 3, 4, 1, 0, 1019, 1020, 1021, 1022, false),
    ZADIX_ROW4(L"NAP", 24501, 149, 150, ZadixNegative, 4, 3, 4, 1, 0x1000, 13, 15, 17, 19, false),
    ZADIX_ROW4(L"NCP", 142, 143, 144, ZadixNegative, 6, 3, 4, 1, 0x1000, 29, 31, 33, 35, false),
    ZADIX_ROW4(L"NIP", 145, 146, 147, ZadixNegative, 5, 3, 4, 1, 0x1000, 21, 23, 25, 27, false),
    ZADIX_ROW4(L"NPF", 163, 164, 165, ZadixNegative, 7, 0, 3, 3, 0, 37, 39, 41, 43, true),
    ZADIX_ROW4(L"NCOS", 33014, 33012, 33013, ZadixNegative, 7, 0, 3, 3, 0, 1034, 1035, 1036, 1037, true),
    ZADIX_ROW3(L"DV", 923, 925, 927, 9, 0, 1, 1, 0x5000, 52, 53, 54, 100, 200),
    ZADIX_ROW3(L"DA", 924, 926, 928, 9, 0, 1, 1, 0x5000, 1012, 1013, 1014, 100, 200),
    ZADIX_ROW1(L"VN", 32929, 33909, 33910, 1, 3, 3, 0x1000, 1015),
    ZADIX_ROW1(L"AN", 169, 170, 171, 2, 5, 1, 0x1000, 59),
    ZADIX_ROW1(L"DVN", 33903, 33911, 33912, 9, 1, 1, 0x5000, 1039),
    ZADIX_ROW1(L"DAN", 33904, 33913, 33914, 9, 1, 1, 0x5000, 1040),
    ZADIX_ROW1(L"KDV", 33905, 33915, 33916, 0, 1, 1, 0x5000, 1041),
    ZADIX_ROW1(L"KAV", 33906, 33917, 33918, 0, 1, 1, 0x5000, 1042),
    ZADIX_ROW1(L"KDA", 33907, 33919, 33920, 0, 1, 1, 0x5000, 1043),
    ZADIX_ROW1(L"KAA", 33908, 33921, 33922, 0, 1, 1, 0x5000, 1044),
    ZADIX_ROW1(L"HZ", 135, 151, 152, 8, 2, 2, 0x5000, 44),
    // The K factors' extremes are stored 35 and 36 codes above theirs.
    ZADIX_ROW3(L"KFA", 34327, 34328, 34329, 0, 0, 2, 2, 0x1000, 1029, 1129, 1229, 35, 36),
    ZADIX_ROW3(L"CFV", 34330, 34331, 34332, 0, 0, 2, 2, 0x1000, 1061, 1062, 1063, 100, 200),
    // The temperature: its unit ("°C" or "°F") is a user unit; not stored.
    ZADIX_ROW1(L"T", 32750, 34410, 34411, 0, 1, 1, kNoStore, -1),
};
// clang-format on

const size_t kZadixBlockRowCount = sizeof kZadixBlockRows / sizeof kZadixBlockRows[0];
static_assert(sizeof kZadixBlockRows / sizeof kZadixBlockRows[0] == 82, "the block holds 82 rows");

const char* phaseLetter(int32_t j) {
    static const char* const letters[4] = {"1", "2", "3", "N"};
    return letters[j];
}

XCString blockDescription(const ZadixBlockRow& row, int kind) {
    static const char* const second[3] = {"2", "3", "1"};
    TextDescription d;
    d.id(row.text[kind]);
    switch (row.form) {
    case ZadixPhase:
        d.text(" ").id(kPhaseText[row.phase]);
        break;
    case ZadixNegative:
        d.text(" ").id(kPhaseText[row.phase]).text(" -");
        break;
    case ZadixPair:
        d.text(" ").id(kPhaseText[row.phase]).text(second[row.phase]);
        break;
    case ZadixTriple:
        d.text(" ").id(153).id(154).id(155);
        break;
    case ZadixSingle:
        break;
    }
    return XCString(d.c_str());
}

void addBlocks(XCDriverVars& table) {
    static const wchar_t* const kindWord[3] = {L"I", L"MX", L"MN"};
    static const int32_t plain[3] = {AggregationAverage, AggregationMax, AggregationMin};
    static const int32_t pf[3] = {AggregationPfAverage, AggregationPfMax, AggregationPfMin};
    for (int kind = 0; kind < 3; ++kind) {
        for (size_t i = 0; i < kZadixBlockRowCount; ++i) {
            const ZadixBlockRow& row = kZadixBlockRows[i];
            const uint32_t code = static_cast<uint32_t>(i) + Z::kMaximaOffset * static_cast<uint32_t>(kind);
            const bool temperature = code % Z::kMaximaOffset == Z::kCodeTI;
            const int32_t aggregation =
                temperature ? AggregationAverage : (row.powerFactor ? pf[kind] : plain[kind]);
            const int32_t stdCode =
                row.stdType == kNoStore ? -1 : row.stdCode + (kind == 0 ? 0 : row.stdStep[kind - 1]);
            XCVSVariable* v =
                table.addVariable(code, VariableName(L"%ls%ls%ls", row.stem, kindWord[kind], row.suffix),
                                  blockDescription(row, kind).data(), XCVSValue::TypeDOUBLE, aggregation,
                                  row.unit, row.factor, row.decimals, row.stdType, stdCode);
            if (v)
                setFlagList(*v, temperature ? std::initializer_list<int32_t>{2, 4}
                                            : std::initializer_list<int32_t>{2, 4, 5, 6});
        }
    }
}

XCVSVariable* add(XCDriverVars& table, uint32_t code, const wchar_t* name, const TextDescription& d,
                  int32_t aggregation, int32_t unit, int32_t factor, int32_t decimals, int32_t stdType,
                  int32_t stdCode, std::initializer_list<int32_t> flags,
                  int32_t type = XCVSValue::TypeDOUBLE) {
    XCVSVariable* v =
        table.addVariable(code, name, d.c_str(), type, aggregation, unit, factor, decimals, stdType, stdCode);
    if (v)
        setFlagList(*v, flags);
    return v;
}

const std::initializer_list<int32_t> kUsual = {2, 4, 5, 6};

void addQualityAndHarmonics(XCDriverVars& table) {
    for (int32_t p = 0; p < 3; ++p) {
        const uint32_t u = static_cast<uint32_t>(p);
        add(table, Z::kCodePST1 + u, VariableName(L"PST%d", p + 1),
            TextDescription().text("Pst ").id(kPhaseText[p]), AggregationAverage, 9, 0, 1, 0x1000, 63 + p,
            kUsual);
        add(table, Z::kCodePST1 + 3 + u, VariableName(L"PLT%d", p + 1),
            TextDescription().text("Plt ").id(kPhaseText[p]), AggregationAverage, 0, 0, 1, kNoStore, -1,
            {5, 6});
        add(table, Z::kCodeFWA1 + u, VariableName(L"FWA%d", p + 1),
            TextDescription().id(34333).text(" ").id(kPhaseText[p]), AggregationAverage, 17, 0, 2, 0x1000,
            182 + p, kUsual);
    }
    for (int32_t n = 1; n <= 50; ++n) {
        for (int32_t j = 0; j < 4; ++j) {
            const uint32_t offset = static_cast<uint32_t>(4 * (n - 1) + j);
            const bool neutral = j == 3;
            TextDescription voltage, current;
            if (n == 1 && neutral) {
                voltage.id(33923);
                current.id(33924);
            } else if (n == 1) {
                voltage.id(818).text(" ").id(kPhaseText[j]);
                current.id(819).text(" ").id(kPhaseText[j]);
            } else if (neutral) {
                voltage.param(33925, n);
                current.param(33926, n);
            } else {
                voltage.param(813, n).text(" ").id(kPhaseText[j]);
                current.param(814, n).text(" ").id(kPhaseText[j]);
            }
            const int32_t voltageCode = neutral ? 1900 + (n - 1) : 500 + 50 * j + (n - 1);
            const int32_t currentCode = neutral ? 1950 + (n - 1) : 650 + 50 * j + (n - 1);
            add(table, Z::kCodeARM1V1 + offset, VariableName(L"ARM%dV%s", n, phaseLetter(j)), voltage,
                AggregationAverage, n == 1 ? 1 : 9, 0, n == 1 ? 3 : 1, 0x1000, voltageCode, kUsual);
            add(table, Z::kCodeARM1A1 + offset, VariableName(L"ARM%dA%s", n, phaseLetter(j)), current,
                AggregationAverage, n == 1 ? 2 : 9, 0, n == 1 ? 4 : 1, 0x1000, currentCode, kUsual);
        }
    }
    for (int32_t j = 0; j < 4; ++j) {
        const uint32_t u = static_cast<uint32_t>(j);
        const bool neutral = j == 3;
        add(table, 655 + u, VariableName(L"ARMA%s", phaseLetter(j)),
            neutral ? TextDescription().id(33927) : TextDescription().id(809).text(" ").id(kPhaseText[j]),
            AggregationSamples, 9, 0, 1, kNoStore, -1, {7});
        add(table, 659 + u, VariableName(L"ARMV%s", phaseLetter(j)),
            neutral ? TextDescription().id(33928) : TextDescription().id(808).text(" ").id(kPhaseText[j]),
            AggregationSamples, 9, 0, 1, kNoStore, -1, {7});
    }
    // Quality-event counters: their unit becomes "% Vn" once the flags are set.
    for (int32_t p = 0; p < 3; ++p) {
        const uint32_t u = static_cast<uint32_t>(p);
        add(table, Z::kCodeHEVQ1 + u, VariableName(L"HEVQ%d", p + 1),
            TextDescription().id(32680).text(" - ").id(32209).text(" ").id(kPhaseText[p]),
            AggregationDiscrete, 9, 0, 2, kNoStore, -1, {6});
        add(table, Z::kCodeHEVQ1 + 3 + u, VariableName(L"DEVQ%d", p + 1),
            TextDescription().id(32680).text(" - ").id(32726).text(" ").id(kPhaseText[p]),
            AggregationDiscrete, 9, 0, 2, kNoStore, -1, {10});
    }
    add(table, Z::kCodeTEVE, L"TEVE", TextDescription().id(32680), AggregationDiscrete, 0, 0, 0, kNoStore, -1,
        {12});
}

// An energy kind: its stem, text, unit and its place among the record codes.
struct ZadixEnergy {
    const wchar_t* stem;
    int32_t text;
    int32_t unit;
    int32_t offset;
};

// The totals in code order, and the tariff families in code order.
const ZadixEnergy kTotals[8] = {{L"AE", 24500, 10, 0},  {L"CE", 168, 12, 2},    {L"IE", 167, 11, 1},
                                {L"VAE", 32234, 15, 3}, {L"NAE", 207, 10, 4},   {L"NCE", 213, 12, 6},
                                {L"NIE", 210, 11, 5},   {L"NVAE", 32245, 15, 7}};
const ZadixEnergy kTariffFamilies[8] = {
    {L"AET", 24500, 10, 0}, {L"IET", 167, 11, 1},  {L"CET", 168, 12, 2},  {L"VAET", 32234, 15, 3},
    {L"NAET", 207, 10, 4},  {L"NIET", 210, 11, 5}, {L"NCET", 213, 12, 6}, {L"NVAET", 32245, 15, 7}};

void addEnergy(XCDriverVars& table, uint32_t code, const wchar_t* name, const ZadixEnergy& kind,
               int32_t tariff, int32_t stdCode) {
    TextDescription d;
    d.id(kind.text);
    if (tariff > 0) {
        XCString word(" ");
        word.append(tariffWord(tariff));
        d.text(word.data());
    }
    add(table, code, name, d, AggregationDifferential, kind.unit, 3, 3, 0x8000, stdCode, kUsual);
    TextDescription first = d, last = d;
    first.text(" ").id(34452);
    last.text(" ").id(34453);
    add(table, code + Z::kEnergyBeginOffset, VariableName(L"%lsB", name), first, AggregationFirst, kind.unit,
        3, 3, kNoStore, -1, {5, 6});
    add(table, code + Z::kEnergyEndOffset, VariableName(L"%lsE", name), last, AggregationLast, kind.unit, 3,
        3, kNoStore, -1, {5, 6});
}

void addEnergies(XCDriverVars& table) {
    for (uint32_t k = 0; k < 8; ++k)
        addEnergy(table, Z::kCodeAE + k, kTotals[k].stem, kTotals[k], 0, 2072 + kTotals[k].offset);
    for (uint32_t k = 0; k < 8; ++k)
        for (int32_t t = 1; t <= 9; ++t)
            addEnergy(table, Z::kCodeAET1 + 9 * k + static_cast<uint32_t>(t - 1),
                      VariableName(L"%ls%d", kTariffFamilies[k].stem, t), kTariffFamilies[k], t,
                      2000 + 8 * (t - 1) + kTariffFamilies[k].offset);
}

// A maximum-demand kind: the names of its demand and maximum ("%d" the
// tariff), unit, text, phase text, whether it is the generated part, and its
// record codes (first + step x (tariff - 1)).
struct ZadixDemand {
    const wchar_t* demand;
    const wchar_t* maximum;
    int32_t unit;
    int32_t factor;
    int32_t text;
    int32_t phaseText;
    bool negative;
    int32_t firstStdCode;
    int32_t stdStep;
};

const ZadixDemand kDemands[8] = {
    {L"MDAPIT%d", L"MDAPMXT%d", 4, 3, 33929, 156, false, 2080, 6},
    {L"MDVAIT%d", L"MDVAMXT%d", 3, 3, 33930, 156, false, 2081, 6},
    {L"MDAIT%d", L"MDAMXT%d", 2, 0, 33931, 156, false, 2082, 6},
    {L"MDAI1T%d", L"MDAMX1T%d", 2, 0, 33931, 153, false, 2083, 6},
    {L"MDAI2T%d", L"MDAMX2T%d", 2, 0, 33931, 154, false, 2084, 6},
    {L"MDAI3T%d", L"MDAMX3T%d", 2, 0, 33931, 155, false, 2085, 6},
    {L"NMDAPIT%d", L"NMDAPMXT%d", 4, 3, 33929, 156, true, 2134, 2},
    {L"NMDVAIT%d", L"NMDVAMXT%d", 3, 3, 33930, 156, true, 2135, 2},
};

void addDemands(XCDriverVars& table) {
    for (uint32_t k = 0; k < 8; ++k) {
        const ZadixDemand& m = kDemands[k];
        for (int32_t t = 1; t <= 9; ++t) {
            const uint32_t code = Z::kCodeMDAPIT1 + 9 * k + static_cast<uint32_t>(t - 1);
            // One literal part: " T1", or " T1 -" for the generated part.
            XCString tariff(" ");
            tariff.append(tariffWord(t));
            tariff.append(m.negative ? " -" : "");
            TextDescription demandText, maximumText;
            demandText.id(m.text).text(" ").id(m.phaseText).text(tariff.data());
            maximumText.id(m.text).text(" ").id(338).text(" ").id(m.phaseText).text(tariff.data());
            add(table, code, VariableName(m.demand, t), demandText, AggregationMaxDemand, m.unit, m.factor, 3,
                0x1000, m.firstStdCode + m.stdStep * (t - 1), kUsual);
            add(table, code + Z::kDemandMaximumOffset, VariableName(m.maximum, t), maximumText,
                AggregationMax, m.unit, m.factor, 3, kNoStore, -1, {2, 4});
        }
    }
}

void addCardChannels(XCDriverVars& table) {
    for (int32_t k = 1; k <= 24; ++k) {
        const uint32_t c = static_cast<uint32_t>(k - 1);
        add(table, Z::kCodeDI1 + c, VariableName(L"DI%d", k), TextDescription().param(572, k),
            AggregationLast, 0, 0, 1, kNoStore, -1, {2, 4}, XCVSValue::TypeBYTE);
        add(table, Z::kCodeDO1 + c, VariableName(L"DO%d", k), TextDescription().param(573, k),
            AggregationLast, 0, 0, 1, kNoStore, -1, {3}, XCVSValue::TypeBYTE);
    }
    for (int32_t k = 1; k <= 24; ++k) {
        const uint32_t c = static_cast<uint32_t>(k - 1);
        add(table, Z::kCodeC1 + c, VariableName(L"C%d", k), TextDescription().param(32065, k),
            AggregationDifferential, 0, 0, 6, 0x1000, 1749 + k, kUsual);
        add(table, Z::kCodeC1B + c, VariableName(L"C%dB", k),
            TextDescription().param(32065, k).text(" ").id(34452), AggregationFirst, 0, 0, 6, kNoStore, -1,
            {5, 6});
        add(table, Z::kCodeC1E + c, VariableName(L"C%dE", k),
            TextDescription().param(32065, k).text(" ").id(34453), AggregationLast, 0, 0, 6, kNoStore, -1,
            {5, 6});
    }
    for (int32_t k = 1; k <= 24; ++k)
        add(table, Z::kCodeAII1 + static_cast<uint32_t>(k - 1), VariableName(L"AII%d", k),
            TextDescription().param(565, k), AggregationAverage, 0, 0, 6, 0x7000,
            k <= 8 ? 1773 + k : 2541 + k, kUsual);
}

void setDisplayDecimals(XCDriverVars& table, uint32_t first, uint32_t last, int32_t decimals) {
    for (uint32_t code = first; code <= last; ++code)
        if (XCVSVariable* v = table.getVariable(code))
            v->setDisplayDecimals(decimals);
}

void setUnit(XCDriverVars& table, uint32_t first, uint32_t last, int32_t unit) {
    for (uint32_t code = first; code <= last; ++code)
        if (XCVSVariable* v = table.getVariable(code))
            v->setUnits(unit);
}

} // namespace

XCDriverVarsDeviceZADIX::XCDriverVarsDeviceZADIX() = default;

XCDriverVarsDeviceZADIX::~XCDriverVarsDeviceZADIX() = default;

bool XCDriverVarsDeviceZADIX::createVariables() {
    if (!XCDriverVarsDevice::createVariables())
        return false;
    addBlocks(*this);
    addQualityAndHarmonics(*this);
    addEnergies(*this);
    addDemands(*this);
    addCardChannels(*this);
    applyDisplayFormats();
    for (int kind = 0; kind < 3; ++kind)
        for (size_t i = 0; i < kZadixBlockRowCount; ++i)
            if (kZadixBlockRows[i].display != kZadixBlockRows[i].decimals)
                setDisplayDecimals(*this,
                                   static_cast<uint32_t>(i) + kMaximaOffset * static_cast<uint32_t>(kind),
                                   static_cast<uint32_t>(i) + kMaximaOffset * static_cast<uint32_t>(kind),
                                   kZadixBlockRows[i].display);
    setDisplayDecimals(*this, kCodeARM1V1, 662, 1);
    setDisplayDecimals(*this, kCodeAE, kCodeC1 - 1, 1);
    setDisplayDecimals(*this, kCodeC1, kLastCode, 3);
    const int32_t celsius = getUserUnitCode(XCWString(L"\u00B0C"));
    for (uint32_t kind = 0; kind < 3; ++kind)
        setUnit(*this, kCodeTI + kMaximaOffset * kind, kCodeTI + kMaximaOffset * kind, celsius);
    setUnit(*this, kCodeHEVQ1, kCodeDEVQ3, getUserUnitCode(XCWString(L"% Vn")));
    if (XCVSVariable* teve = getVariable(kCodeTEVE))
        teve->disable();
    return true;
}
