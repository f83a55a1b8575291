/*
 * Builds the analyser's variables from a vector of rows, expanded three times into the
 * instantaneous, maximum and minimum blocks, and from loops that place everything after them at
 * the codes of the class's enum. A row's position in the vector is its code within a block, so the
 * adding and the later decimals pass must walk the same vector in the same order. The base table
 * is created first; then come the variables, their flags, the display formats, the one-decimal
 * overrides and the temperature unit. Each step after the adding finds its variables by code, so
 * it has no effect on one not yet added. Range queries go to the base first and then get states or
 * limits.
 */
#include "drivers/panel_analysers/XCDriverVarsDeviceFUDEX.h"

#include <cfloat>
#include <vector>

#include "foundation/xml/TextXml.h"
#include "model/tables/BuilderParts.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValue.h"
#include "model/values/XCVSValueInfo.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverVarsDeviceFUDEX FudexVars;

// The underlying type is fixed, so the codes go unchanged into the int32_t fields of the rows and
// the arguments of addVariable. The numbering has gaps (7, 13 and 14 have no name here), so a code
// must not be derived from its position in the list.
enum FudexUnit : int32_t {
    UnitNone = 0,
    UnitVolt = 1,
    UnitAmpere = 2,
    UnitVoltAmpere = 3,
    UnitWatt = 4,
    UnitVarInductive = 5,
    UnitVarCapacitive = 6,
    UnitHertz = 8,
    UnitPercent = 9,
    UnitWattHour = 10,
    UnitVarInductiveHour = 11,
    UnitVarCapacitiveHour = 12,
    UnitVoltAmpereHour = 15,
    // Power factor and cos phi: a code without unit text.
    UnitRatio = 128
};

// Text ids of phases 1 to 3 and, at index 3, of their total. kPhaseSuffix has the same order, and
// one index p selects from both, as in VAI1 to VAI3 and then VAI.
const int32_t kPhaseText[4] = {153, 154, 155, 156};
const int32_t kNoStore = XCDriverVars::kNotStored;

// The form decides how blockDescription words a row; the aggregation below decides which constant
// blockAggregation returns for each block.
enum FudexForm { FormSingle, FormPhase, FormPair };
enum FudexAggregation { AggPlain, AggPf, AggCos, AggTemperature };

// One row of the measurement blocks: the instantaneous variable; the
// maximum ("MX") is 61 codes and the minimum ("MN") 122 codes later.
struct FudexBlockRow {
    const wchar_t* stem; // with the leading "N" of the negative direction
    const wchar_t* suffix;
    // Indexed by kind: 0 instantaneous, 1 maximum, 2 minimum.
    int32_t text[3];
    FudexForm form;
    int32_t phase; // 0..3 into kPhaseText
    bool negative;
    int32_t unit;
    int32_t factor;
    int32_t decimals;
    int32_t stdType;
    int32_t stdCode; // of the instantaneous variable; MX + step, MN + 2 x step
    // The step is 100 for every row but the temperature, whose 50 gives the store codes 1774, 1824
    // and 1874.
    int32_t stdStep;
    FudexAggregation aggregation;
    // Read by setOneDecimal after the variables exist; the adding itself uses only `decimals`.
    bool oneDecimal;
};

const wchar_t* const kPhaseSuffix[4] = {L"1", L"2", L"3", L""};

// A quantity of the three phases and its total (or of the three phases only).
void addPhaseRows(std::vector<FudexBlockRow>& rows, const wchar_t* stem, int32_t t0, int32_t t1, int32_t t2,
                  bool negative, int32_t unit, int32_t factor, int32_t decimals, const int32_t (&stdType)[4],
                  const int32_t (&stdCode)[4], int phases, FudexAggregation aggregation, bool oneDecimal) {
    // One index picks the suffix, the phase text and the entries of both store arrays, so all four
    // must be in the order phase 1, 2, 3, total. With `phases` 3 the last entries are not read.
    for (int p = 0; p < phases; ++p)
        rows.push_back({stem,
                        kPhaseSuffix[p],
                        {t0, t1, t2},
                        FormPhase,
                        p,
                        negative,
                        unit,
                        factor,
                        decimals,
                        stdType[p],
                        stdCode[p],
                        100,
                        aggregation,
                        oneDecimal});
}

// The order of the rows is the code order: V takes 0 to 5, A 6 to 9, VA 10 to 13, and so on up to
// the temperature at 60. Inserting, removing or moving a row shifts all codes behind it away from
// the enum constants. The number of rows, 61, must stay equal to kMaximaOffset, or the blocks
// would overlap or leave holes.
std::vector<FudexBlockRow> fudexRows() {
    std::vector<FudexBlockRow> rows;
    const int32_t q[4] = {0x1000, 0x1000, 0x1000, 0x1000};
    const int32_t s[4] = {0x5000, 0x5000, 0x5000, 0x5000};
    const int32_t plain[4] = {0, 0, 0, 0};
    // The three-phase apparent power is stored with the code bits 0, its phases with 0x1000; both
    // directions share this array.
    const int32_t vaTypes[4] = {0x1000, 0x1000, 0x1000, 0};
    for (int p = 0; p < 3; ++p)
        rows.push_back({L"V",
                        kPhaseSuffix[p],
                        {157, 158, 159},
                        FormPhase,
                        p,
                        false,
                        UnitVolt,
                        0,
                        1,
                        0x1000,
                        4 + p,
                        100,
                        AggPlain,
                        false});
    // Pair p begins with phase p + 1 and the last one closes the circle with 31; blockDescription
    // relies on the same order for its second digit.
    static const wchar_t* const pairs[3] = {L"12", L"23", L"31"};
    for (int p = 0; p < 3; ++p)
        rows.push_back({L"V",
                        pairs[p],
                        {157, 158, 159},
                        FormPair,
                        p,
                        false,
                        UnitVolt,
                        0,
                        1,
                        0x1000,
                        p,
                        100,
                        AggPlain,
                        false});
    addPhaseRows(rows, L"A", 160, 161, 162, false, UnitAmpere, 0, 3, q, {8, 9, 10, 11}, 4, AggPlain, true);
    addPhaseRows(rows, L"VA", 139, 140, 141, false, UnitVoltAmpere, 3, 3, vaTypes, {1009, 1010, 1011, 45}, 4,
                 AggPlain, true);
    // The store codes of the two directions interleave: AP has 12, 14, 16, 18 and NAP further down
    // has 13, 15, 17, 19. CP, IP and PF follow the same pattern with their own negative rows, so a
    // shift by one in either list would collide with the other.
    addPhaseRows(rows, L"AP", 24501, 149, 150, false, UnitWatt, 3, 3, q, {12, 14, 16, 18}, 4, AggPlain, true);
    addPhaseRows(rows, L"CP", 142, 143, 144, false, UnitVarCapacitive, 3, 3, q, {28, 30, 32, 34}, 4, AggPlain,
                 true);
    addPhaseRows(rows, L"IP", 145, 146, 147, false, UnitVarInductive, 3, 3, q, {20, 22, 24, 26}, 4, AggPlain,
                 true);
    addPhaseRows(rows, L"PF", 163, 164, 165, false, UnitRatio, 0, 2, plain, {36, 38, 40, 42}, 4, AggPf,
                 false);
    // There is no value per phase, so the row is pushed directly, and phase 3 selects the text of
    // the total. It takes one code, 30, between PFI (29) and NVAI1 (31).
    rows.push_back({L"COS",
                    L"",
                    {33014, 33012, 33013},
                    FormPhase,
                    3,
                    false,
                    UnitRatio,
                    0,
                    2,
                    0,
                    1033,
                    100,
                    AggCos,
                    false});
    addPhaseRows(rows, L"NVA", 139, 140, 141, true, UnitVoltAmpere, 3, 3, vaTypes, {1019, 1020, 1021, 1022},
                 4, AggPlain, true);
    addPhaseRows(rows, L"NAP", 24501, 149, 150, true, UnitWatt, 3, 3, q, {13, 15, 17, 19}, 4, AggPlain, true);
    addPhaseRows(rows, L"NCP", 142, 143, 144, true, UnitVarCapacitive, 3, 3, q, {29, 31, 33, 35}, 4, AggPlain,
                 true);
    addPhaseRows(rows, L"NIP", 145, 146, 147, true, UnitVarInductive, 3, 3, q, {21, 23, 25, 27}, 4, AggPlain,
                 true);
    addPhaseRows(rows, L"NPF", 163, 164, 165, true, UnitRatio, 0, 2, plain, {37, 39, 41, 43}, 4, AggPf,
                 false);
    rows.push_back({L"NCOS",
                    L"",
                    {33014, 33012, 33013},
                    FormPhase,
                    3,
                    true,
                    UnitRatio,
                    0,
                    2,
                    0,
                    1037,
                    100,
                    AggCos,
                    false});
    // Three phases and no total: the 0 in fourth place only fills the array of four that the
    // parameter type asks for.
    addPhaseRows(rows, L"DV", 923, 925, 927, false, UnitPercent, 0, 1, s, {52, 53, 54, 0}, 3, AggPlain,
                 false);
    addPhaseRows(rows, L"DA", 924, 926, 928, false, UnitPercent, 0, 1, s, {1012, 1013, 1014, 0}, 3, AggPlain,
                 false);
    rows.push_back({L"HZ",
                    L"",
                    {135, 151, 152},
                    FormSingle,
                    0,
                    false,
                    UnitHertz,
                    0,
                    1,
                    0x5000,
                    44,
                    100,
                    AggPlain,
                    false});
    rows.push_back({L"AN",
                    L"",
                    {169, 170, 171},
                    FormSingle,
                    0,
                    false,
                    UnitAmpere,
                    0,
                    3,
                    0x1000,
                    59,
                    100,
                    AggPlain,
                    true});
    // The temperature input: created in volts, given the user unit "°C"
    // once the list is made.
    rows.push_back({L"AI",
                    L"1",
                    {32750, 32751, 32752},
                    FormSingle,
                    0,
                    false,
                    UnitVolt,
                    0,
                    3,
                    0,
                    1774,
                    50,
                    AggTemperature,
                    false});
    return rows;
}

// The list is built on the first call and then shared read-only, so addBlocks and setOneDecimal
// see identical rows. The rows hold bare pointers, which stay valid because they point to string
// literals.
const std::vector<FudexBlockRow>& fudexBlockRows() {
    static const std::vector<FudexBlockRow> rows = fudexRows();
    return rows;
}

// `kind` must be 0 to 2, as it indexes the row's three texts directly.
XCString blockDescription(const FudexBlockRow& row, int kind) {
    TextDescription d;
    const int32_t text = row.text[kind];
    switch (row.form) {
    case FormSingle:
        d.id(text);
        break;
    case FormPhase:
        d.id(text).text(" ").id(kPhaseText[row.phase]);
        break;
    case FormPair: {
        // A pair is written as the text of its first phase followed by the digit of the second:
        // row 31 has phase 2, so text 155 is followed by "1".
        static const char* const second[3] = {"2", "3", "1"};
        d.id(text).text(" ").id(kPhaseText[row.phase]).text(second[row.phase]);
        break;
    }
    }
    // Both directions use the same text ids, so this suffix is what tells their descriptions
    // apart.
    if (row.negative)
        d.text(" -");
    return XCString(d.c_str());
}

// Only plain quantities and power factors change their aggregation with the block. The cosine
// keeps the power factor average and the temperature the plain average, in the maximum and minimum
// blocks too.
int32_t blockAggregation(const FudexBlockRow& row, int kind) {
    static const int32_t plain[3] = {AggregationAverage, AggregationMax, AggregationMin};
    static const int32_t pf[3] = {AggregationPfAverage, AggregationPfMax, AggregationPfMin};
    switch (row.aggregation) {
    case AggPf:
        return pf[kind];
    case AggCos:
        return AggregationPfAverage;
    case AggTemperature:
        return AggregationAverage;
    default:
        return plain[kind];
    }
}

void addBlocks(XCDriverVars& table) {
    static const wchar_t* const kindWord[3] = {L"I", L"MX", L"MN"};
    for (int kind = 0; kind < 3; ++kind) {
        // The blocks start at 0, 61 and 122, and the code then goes up by one for each row. Row 14
        // (AP of phase 1) thus becomes 14, 75 and 136.
        uint32_t code = FudexVars::kMaximaOffset * static_cast<uint32_t>(kind);
        for (const FudexBlockRow& row : fudexBlockRows()) {
            // The kind stands between stem and suffix: "NAP" with "2" gives NAPI2, NAPMX2 and
            // NAPMN2.
            const VariableName name(L"%ls%ls%ls", row.stem, kindWord[kind], row.suffix);
            // Phase 1 voltage has the code 4 and the step 100, so its blocks are stored under 4,
            // 104 and 204. A row marked kNoStore passes -1 in place of a code.
            const int32_t stdCode = row.stdType == kNoStore ? -1 : row.stdCode + kind * row.stdStep;
            table.addVariable(code++, name, blockDescription(row, kind).data(), XCVSValue::TypeDOUBLE,
                              blockAggregation(row, kind), row.unit, row.factor, row.decimals, row.stdType,
                              stdCode);
        }
    }
}

// Codes here are computed from the enum constants, not counted up, so the loops may add variables
// out of code order. Each loop must fill its range exactly, as the flag and decimals passes test
// the same ranges.
void addTail(XCDriverVars& table) {
    struct Energy {
        const wchar_t* stem;
        int32_t text;
        int32_t unit;
        int32_t stdCode;
    };
    // The order must match kCodeAE to kCodeNVAE, because the index is added to kCodeAE.
    const Energy energies[8] = {
        {L"AE", 24500, UnitWattHour, 46},        {L"CE", 168, UnitVarCapacitiveHour, 50},
        {L"IE", 167, UnitVarInductiveHour, 48},  {L"VAE", 32234, UnitVoltAmpereHour, 1017},
        {L"NAE", 207, UnitWattHour, 47},         {L"NCE", 213, UnitVarCapacitiveHour, 51},
        {L"NIE", 210, UnitVarInductiveHour, 49}, {L"NVAE", 32245, UnitVoltAmpereHour, 1018}};
    const int32_t dbl = XCVSValue::TypeDOUBLE;
    const int32_t byte = XCVSValue::TypeBYTE;
    // Three groups of eight lie one after another: the period energy, the beginning reading "B"
    // and the end reading "E". For i = 4 they are NAE at 187, NAEB at 195 and NAEE at 203. Only
    // the period energy has a store code.
    for (uint32_t i = 0; i < 8; ++i) {
        const Energy& e = energies[i];
        table.addVariable(FudexVars::kCodeAE + i, e.stem, TextDescription().id(e.text).c_str(), dbl,
                          AggregationDifferential, e.unit, 3, 3, 0x1000, e.stdCode);
        table.addVariable(FudexVars::kCodeAE + 8 + i, VariableName(L"%lsB", e.stem),
                          TextDescription().id(e.text).text(" ").id(34452).c_str(), dbl, AggregationFirst,
                          e.unit, 3, 3, kNoStore, -1);
        table.addVariable(FudexVars::kCodeAE + 16 + i, VariableName(L"%lsE", e.stem),
                          TextDescription().id(e.text).text(" ").id(34453).c_str(), dbl, AggregationLast,
                          e.unit, 3, 3, kNoStore, -1);
    }
    // One pass per direction; the negative one changes the start codes, the "N" prefix, the " -"
    // in the description and the base of the store codes.
    for (int negative = 0; negative < 2; ++negative) {
        const wchar_t* n = negative ? L"N" : L"";
        const char* minus = negative ? " -" : "";
        const uint32_t mdi = negative ? FudexVars::kCodeNMDI1 : FudexVars::kCodeMDI1;
        const uint32_t mdmx = negative ? FudexVars::kCodeNMDMX1 : FudexVars::kCodeMDMX1;
        for (uint32_t p = 0; p < 4; ++p) {
            // Phases and total have consecutive store codes: 817 to 820 for MDI1 to MDI, 897 to
            // 900 for NMDI1 to NMDI. The maxima added next to them are not stored.
            table.addVariable(mdi + p, VariableName(L"%lsMDI%ls", n, kPhaseSuffix[p]),
                              TextDescription().id(271).text(" ").id(kPhaseText[p]).text(minus).c_str(), dbl,
                              AggregationMaxDemand, UnitWatt, 3, 3, 0x1000,
                              (negative ? 897 : 817) + static_cast<int32_t>(p));
            table.addVariable(
                mdmx + p, VariableName(L"%lsMDMX%ls", n, kPhaseSuffix[p]),
                TextDescription().id(271).text(" ").id(338).text(" ").id(kPhaseText[p]).text(minus).c_str(),
                dbl, AggregationMax, UnitWatt, 3, 3, kNoStore, -1);
        }
    }
    // The codes run through the three phases of one order before the next order. Order 2 of phase
    // 2 has the offset 3 * 1 + 1 = 4, so ARM2A2 is 227 and ARM2V2 is 272. The last offset, 44,
    // ends the currents at 267, just before kCodeARM1V1.
    for (int n = 1; n <= 15; ++n)
        for (int p = 0; p < 3; ++p) {
            const uint32_t offset = static_cast<uint32_t>(3 * (n - 1) + p);
            // Order 1 is an absolute current or voltage in amperes or volts; the higher orders are
            // percentages, with their number put into the text.
            if (n == 1) {
                table.addVariable(FudexVars::kCodeARM1A1 + offset, VariableName(L"ARM1A%d", p + 1),
                                  TextDescription().id(819).text(" ").id(kPhaseText[p]).c_str(), dbl,
                                  AggregationAverage, UnitAmpere, 0, 3, 0x1000, 650 + 50 * p);
                table.addVariable(FudexVars::kCodeARM1V1 + offset, VariableName(L"ARM1V%d", p + 1),
                                  TextDescription().id(818).text(" ").id(kPhaseText[p]).c_str(), dbl,
                                  AggregationAverage, UnitVolt, 0, 1, 0x1000, 500 + 50 * p);
                continue;
            }
            // The store code continues from order 1: for phase 1 the currents have 650 for order
            // 1, 651 for order 2 and 664 for order 15. Each phase has 50 codes to itself, so 15
            // orders fit.
            table.addVariable(FudexVars::kCodeARM1A1 + offset, VariableName(L"ARM%dA%d", n, p + 1),
                              TextDescription().param(814, n).text(" ").id(kPhaseText[p]).c_str(), dbl,
                              AggregationAverage, UnitPercent, 0, 0, 0x1000, 649 + 50 * p + n);
            table.addVariable(FudexVars::kCodeARM1V1 + offset, VariableName(L"ARM%dV%d", n, p + 1),
                              TextDescription().param(813, n).text(" ").id(kPhaseText[p]).c_str(), dbl,
                              AggregationAverage, UnitPercent, 0, 0, 0x1000, 499 + 50 * p + n);
        }
    for (uint32_t n = 0; n < 2; ++n)
        table.addVariable(FudexVars::kCodeDO1 + n, VariableName(L"DO%d", n + 1),
                          TextDescription().param(573, static_cast<int32_t>(n) + 1).c_str(), byte,
                          AggregationAverage, UnitNone, 0, 0, kNoStore, 0);
    // The payloads are byte variables aggregated as samples, unlike the double values of the
    // single harmonics; they end the table at 320.
    for (uint32_t p = 0; p < 3; ++p) {
        table.addVariable(FudexVars::kCodeARMA1 + p, VariableName(L"ARMA%d", p + 1),
                          TextDescription().id(809).text(" ").id(kPhaseText[p]).c_str(), byte,
                          AggregationSamples, UnitPercent, 0, 2, kNoStore, -1);
        table.addVariable(FudexVars::kCodeARMV1 + p, VariableName(L"ARMV%d", p + 1),
                          TextDescription().id(808).text(" ").id(kPhaseText[p]).c_str(), byte,
                          AggregationSamples, UnitPercent, 0, 2, kNoStore, -1);
    }
}

// The tests run from specific to general, and each `else` relies on those before it. Code 195
// fails the first test and falls under the beginning and end readings (191 to 206); 212 reaches
// the maximum demand maxima; 313 and 314 are the relays, and what remains are the payloads. A new
// variable in between needs its range checked here. The -1 closes each list of bits.
void setFlags(XCDriverVars& table) {
    for (uint32_t code = 0; code <= FudexVars::kLastCode; ++code) {
        XCVSVariable* v = table.getVariable(code);
        if (!v)
            continue;
        if (code <= FudexVars::kCodeNVAE || (code >= FudexVars::kCodeMDI1 && code <= FudexVars::kCodeMDI) ||
            (code >= FudexVars::kCodeNMDI1 && code <= FudexVars::kCodeNMDI) ||
            (code >= FudexVars::kCodeARM1A1 && code < FudexVars::kCodeDO1))
            v->setFlagBits(2, 4, 5, 6, -1);
        else if (code < FudexVars::kCodeMDI1)
            v->setFlagBits(5, 6, -1);
        else if (code < FudexVars::kCodeARM1A1)
            v->setFlagBits(2, 4, -1);
        else if (code <= FudexVars::kCodeDO2)
            v->setFlagBits(2, 4, 3, -1);
        else
            v->setFlagBits(7, -1);
    }
}

// The currents, every apparent, active and reactive power, the period
// energies, maximum demand, the harmonics and their payloads show one
// decimal.
void setOneDecimal(XCDriverVars& table) {
    // Counts the codes as addBlocks did; `code` must advance for rows without the flag too, or all
    // later rows would be matched to the wrong variable.
    for (uint32_t kind = 0; kind < 3; ++kind) {
        uint32_t code = FudexVars::kMaximaOffset * kind;
        for (const FudexBlockRow& row : fudexBlockRows()) {
            if (row.oneDecimal)
                if (XCVSVariable* v = table.getVariable(code))
                    v->setDisplayDecimals(1);
            ++code;
        }
    }
    // Left out are the beginning and end readings, 191 to 206, and the two relays, 313 and 314.
    for (uint32_t code = FudexVars::kCodeAE; code <= FudexVars::kLastCode; ++code) {
        const bool shown = code <= FudexVars::kCodeNVAE ||
                           (code >= FudexVars::kCodeMDI1 && code < FudexVars::kCodeDO1) ||
                           code >= FudexVars::kCodeARMA1;
        if (shown)
            if (XCVSVariable* v = table.getVariable(code))
                v->setDisplayDecimals(1);
    }
}

} // namespace

XCDriverVarsDeviceFUDEX::XCDriverVarsDeviceFUDEX() = default;

XCDriverVarsDeviceFUDEX::~XCDriverVarsDeviceFUDEX() = default;

// A failing base ends the work before any analyser variable is added.
bool XCDriverVarsDeviceFUDEX::createVariables() {
    if (!XCDriverVarsDevice::createVariables())
        return false;
    addBlocks(*this);
    addTail(*this);
    setFlags(*this);
    // The one-decimal setting comes after the general formats, so they cannot replace it.
    applyDisplayFormats();
    setOneDecimal(*this);
    // The unit is looked up by its text, so its code is known only at run time and cannot stand in
    // the row table.
    const int32_t celsius = getUserUnitCode(XCWString(L"\u00B0C"));
    // The temperature sits at 60, 121 and 182, one per block. The casts give the list a single
    // element type; the bare enum constant and the sums would have different types and not
    // compile.
    for (uint32_t code :
         {uint32_t(kCodeAII1), uint32_t(kCodeAII1 + kMaximaOffset), uint32_t(kCodeAII1 + kMinimaOffset)})
        if (XCVSVariable* v = getVariable(code))
            if (XCVSValueInfo* info = v->getValueInfo())
                info->setUnits(celsius);
    return true;
}

bool XCDriverVarsDeviceFUDEX::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    if (!XCDriverVarsDevice::getVariableInfoWithRange(code, info))
        return false;
    // The lists are emptied first, so a reused `info` does not gather states from an earlier
    // query.
    info.enumTexts.clear();
    info.enumValues.clear();
    info.freeRange = 1;
    // The relays return before the limits are set, so minimum and maximum stay as the base call
    // left them. Texts and values are pushed in pairs and match by index.
    if (code == kCodeDO1 || code == kCodeDO2) {
        XCString off, on;
        makeTextXml(off, TextIdPart(607).c_str(), nullptr);
        makeTextXml(on, TextIdPart(608).c_str(), nullptr);
        info.enumTexts.push_back(off);
        info.enumValues.push_back(0);
        info.enumTexts.push_back(on);
        info.enumValues.push_back(1);
        return true;
    }
    info.minimum = 0.0;
    info.maximum = DBL_MAX;
    return true;
}
