#include "drivers/panel_analysers/AnalyserVariableTable.h"

#include <cfloat>
#include <cwchar>

#include "foundation/xml/TextXml.h"
#include "model/tables/BuilderParts.h"
#include "model/tables/VariableInfo.h"
#include "model/tables/XCDriverVars.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"

namespace {

// Units of the analysers' variables.
enum AnalyserUnitCode : int32_t {
    AnalyserUnitNone = 0,
    AnalyserUnitVolt = 1,
    AnalyserUnitAmpere = 2,
    AnalyserUnitVoltAmpere = 3,
    AnalyserUnitWatt = 4,
    AnalyserUnitVarInductive = 5,
    AnalyserUnitVarCapacitive = 6,
    AnalyserUnitPowerFactor = 7,
    AnalyserUnitHertz = 8,
    AnalyserUnitPercent = 9,
    AnalyserUnitWattHour = 10,
    AnalyserUnitVarInductiveHour = 11,
    AnalyserUnitVarCapacitiveHour = 12
};

const int32_t kAnalyserPhaseText[4] = {153, 154, 155, 156};

// How a row of the measurement blocks words its description.
enum AnalyserDescriptionForm {
    AnalyserFormSingle,
    AnalyserFormPhase,
    AnalyserFormPhasePair,
    AnalyserFormNumbered
};

// Which models hold a row.
enum AnalyserRowPresence { AnalyserRowAlways, AnalyserRowEarthLeakage, AnalyserRowAnalogInput };

// The store type of a row that the shape decides.
const int32_t kAnalyserShapeStoreType = -2;
const int32_t kAnalyserNoStore = XCDriverVars::kNotStored;

// One row of the measurement blocks: the instantaneous variable; the
// maximum ("MX") and minimum ("MN") follow it one and two blocks later.
struct AnalyserBlockRow {
    AnalyserRowPresence presence;
    const wchar_t* stem;   // quantity letters
    const wchar_t* suffix; // phase digits, "" for none
    int32_t text[3];       // description text of I, MX, MN
    AnalyserDescriptionForm form;
    int32_t phase; // 0..3 into kAnalyserPhaseText, or the number of a numbered row
    int32_t unit;
    int32_t factor;
    int32_t decimals;
    int32_t stdType;
    int32_t stdCode; // of the instantaneous variable
    int32_t stdStep; // added per kind: 100 (MX +100, MN +200) or 50
    int32_t aggregation[3];
    bool oneDecimal; // shown with one decimal whatever its own
};

#define ANALYSER_AGG_PLAIN                                                                                   \
    { AggregationAverage, AggregationMax, AggregationMin }
#define ANALYSER_AGG_PF                                                                                      \
    { AggregationPfAverage, AggregationPfMax, AggregationPfMin }
#define ANALYSER_AGG_COS                                                                                     \
    { AggregationPfAverage, AggregationPfAverage, AggregationPfAverage }
#define ANALYSER_AGG_INPUT                                                                                   \
    { AggregationAverage, AggregationMax, AggregationAverage }

// clang-format off
const AnalyserBlockRow kAnalyserBlockRows[] = {
    {AnalyserRowAlways, L"V", L"1", {157, 158, 159}, AnalyserFormPhase, 0, AnalyserUnitVolt, 0, 1, 0x1000, 4, 100, ANALYSER_AGG_PLAIN, false},
    {AnalyserRowAlways, L"V", L"2", {157, 158, 159}, AnalyserFormPhase, 1, AnalyserUnitVolt, 0, 1, 0x1000, 5, 100, ANALYSER_AGG_PLAIN, false},
    {AnalyserRowAlways, L"V", L"3", {157, 158, 159}, AnalyserFormPhase, 2, AnalyserUnitVolt, 0, 1, 0x1000, 6, 100, ANALYSER_AGG_PLAIN, false},
    {AnalyserRowAlways, L"V", L"12", {157, 158, 159}, AnalyserFormPhasePair, 0, AnalyserUnitVolt, 0, 1, 0x1000, 0, 100, ANALYSER_AGG_PLAIN, false},
    {AnalyserRowAlways, L"V", L"23", {157, 158, 159}, AnalyserFormPhasePair, 1, AnalyserUnitVolt, 0, 1, 0x1000, 1, 100, ANALYSER_AGG_PLAIN, false},
    {AnalyserRowAlways, L"V", L"31", {157, 158, 159}, AnalyserFormPhasePair, 2, AnalyserUnitVolt, 0, 1, 0x1000, 2, 100, ANALYSER_AGG_PLAIN, false},
    {AnalyserRowAlways, L"A", L"1", {160, 161, 162}, AnalyserFormPhase, 0, AnalyserUnitAmpere, 0, 3, 0x1000, 8, 100, ANALYSER_AGG_PLAIN, true},
    {AnalyserRowAlways, L"A", L"2", {160, 161, 162}, AnalyserFormPhase, 1, AnalyserUnitAmpere, 0, 3, 0x1000, 9, 100, ANALYSER_AGG_PLAIN, true},
    {AnalyserRowAlways, L"A", L"3", {160, 161, 162}, AnalyserFormPhase, 2, AnalyserUnitAmpere, 0, 3, 0x1000, 10, 100, ANALYSER_AGG_PLAIN, true},
    {AnalyserRowAlways, L"VA", L"1", {139, 140, 141}, AnalyserFormPhase, 0, AnalyserUnitVoltAmpere, 3, 3, kAnalyserNoStore, 0, 0, ANALYSER_AGG_PLAIN, true},
    {AnalyserRowAlways, L"VA", L"2", {139, 140, 141}, AnalyserFormPhase, 1, AnalyserUnitVoltAmpere, 3, 3, kAnalyserNoStore, 0, 0, ANALYSER_AGG_PLAIN, true},
    {AnalyserRowAlways, L"VA", L"3", {139, 140, 141}, AnalyserFormPhase, 2, AnalyserUnitVoltAmpere, 3, 3, kAnalyserNoStore, 0, 0, ANALYSER_AGG_PLAIN, true},
    {AnalyserRowAlways, L"VA", L"", {139, 140, 141}, AnalyserFormPhase, 3, AnalyserUnitVoltAmpere, 3, 3, kAnalyserShapeStoreType, 45, 100, ANALYSER_AGG_PLAIN, true},
    {AnalyserRowAlways, L"AP", L"1", {24501, 149, 150}, AnalyserFormPhase, 0, AnalyserUnitWatt, 3, 3, 0x1000, 12, 100, ANALYSER_AGG_PLAIN, true},
    {AnalyserRowAlways, L"AP", L"2", {24501, 149, 150}, AnalyserFormPhase, 1, AnalyserUnitWatt, 3, 3, 0x1000, 14, 100, ANALYSER_AGG_PLAIN, true},
    {AnalyserRowAlways, L"AP", L"3", {24501, 149, 150}, AnalyserFormPhase, 2, AnalyserUnitWatt, 3, 3, 0x1000, 16, 100, ANALYSER_AGG_PLAIN, true},
    {AnalyserRowAlways, L"AP", L"", {24501, 149, 150}, AnalyserFormPhase, 3, AnalyserUnitWatt, 3, 3, kAnalyserNoStore, 0, 0, ANALYSER_AGG_PLAIN, true},
    {AnalyserRowAlways, L"CP", L"1", {142, 143, 144}, AnalyserFormPhase, 0, AnalyserUnitVarCapacitive, 3, 3, 0x1000, 28, 100, ANALYSER_AGG_PLAIN, true},
    {AnalyserRowAlways, L"CP", L"2", {142, 143, 144}, AnalyserFormPhase, 1, AnalyserUnitVarCapacitive, 3, 3, 0x1000, 30, 100, ANALYSER_AGG_PLAIN, true},
    {AnalyserRowAlways, L"CP", L"3", {142, 143, 144}, AnalyserFormPhase, 2, AnalyserUnitVarCapacitive, 3, 3, 0x1000, 32, 100, ANALYSER_AGG_PLAIN, true},
    {AnalyserRowAlways, L"CP", L"", {142, 143, 144}, AnalyserFormPhase, 3, AnalyserUnitVarCapacitive, 3, 3, kAnalyserNoStore, 0, 0, ANALYSER_AGG_PLAIN, true},
    {AnalyserRowAlways, L"IP", L"1", {145, 146, 147}, AnalyserFormPhase, 0, AnalyserUnitVarInductive, 3, 3, 0x1000, 20, 100, ANALYSER_AGG_PLAIN, true},
    {AnalyserRowAlways, L"IP", L"2", {145, 146, 147}, AnalyserFormPhase, 1, AnalyserUnitVarInductive, 3, 3, 0x1000, 22, 100, ANALYSER_AGG_PLAIN, true},
    {AnalyserRowAlways, L"IP", L"3", {145, 146, 147}, AnalyserFormPhase, 2, AnalyserUnitVarInductive, 3, 3, 0x1000, 24, 100, ANALYSER_AGG_PLAIN, true},
    {AnalyserRowAlways, L"IP", L"", {145, 146, 147}, AnalyserFormPhase, 3, AnalyserUnitVarInductive, 3, 3, kAnalyserNoStore, 0, 0, ANALYSER_AGG_PLAIN, true},
    {AnalyserRowAlways, L"PF", L"1", {163, 164, 165}, AnalyserFormPhase, 0, AnalyserUnitPowerFactor, 0, 2, 0, 36, 100, ANALYSER_AGG_PF, false},
    {AnalyserRowAlways, L"PF", L"2", {163, 164, 165}, AnalyserFormPhase, 1, AnalyserUnitPowerFactor, 0, 2, 0, 38, 100, ANALYSER_AGG_PF, false},
    {AnalyserRowAlways, L"PF", L"3", {163, 164, 165}, AnalyserFormPhase, 2, AnalyserUnitPowerFactor, 0, 2, 0, 40, 100, ANALYSER_AGG_PF, false},
    {AnalyserRowAlways, L"PF", L"", {163, 164, 165}, AnalyserFormPhase, 3, AnalyserUnitPowerFactor, 0, 2, 0, 42, 100, ANALYSER_AGG_PF, false},
    {AnalyserRowAlways, L"DV", L"1", {923, 925, 927}, AnalyserFormPhase, 0, AnalyserUnitPercent, 0, 1, 0x5000, 52, 100, ANALYSER_AGG_PLAIN, false},
    {AnalyserRowAlways, L"DV", L"2", {923, 925, 927}, AnalyserFormPhase, 1, AnalyserUnitPercent, 0, 1, 0x5000, 53, 100, ANALYSER_AGG_PLAIN, false},
    {AnalyserRowAlways, L"DV", L"3", {923, 925, 927}, AnalyserFormPhase, 2, AnalyserUnitPercent, 0, 1, 0x5000, 54, 100, ANALYSER_AGG_PLAIN, false},
    {AnalyserRowAlways, L"DA", L"1", {924, 926, 928}, AnalyserFormPhase, 0, AnalyserUnitPercent, 0, 1, 0x5000, 1012, 100, ANALYSER_AGG_PLAIN, false},
    {AnalyserRowAlways, L"DA", L"2", {924, 926, 928}, AnalyserFormPhase, 1, AnalyserUnitPercent, 0, 1, 0x5000, 1013, 100, ANALYSER_AGG_PLAIN, false},
    {AnalyserRowAlways, L"DA", L"3", {924, 926, 928}, AnalyserFormPhase, 2, AnalyserUnitPercent, 0, 1, 0x5000, 1014, 100, ANALYSER_AGG_PLAIN, false},
    {AnalyserRowAlways, L"HZ", L"", {135, 151, 152}, AnalyserFormSingle, 0, AnalyserUnitHertz, 0, 1, 0x5000, 44, 100, ANALYSER_AGG_PLAIN, false},
    {AnalyserRowAlways, L"AN", L"", {169, 170, 171}, AnalyserFormSingle, 0, AnalyserUnitAmpere, 0, 3, 0x1000, 59, 100, ANALYSER_AGG_PLAIN, true},
    {AnalyserRowEarthLeakage, L"AEL", L"", {574, 575, 577}, AnalyserFormSingle, 0, AnalyserUnitAmpere, 0, 3, 0x1000, 1790, 50, ANALYSER_AGG_PLAIN, true},
    {AnalyserRowAlways, L"COS", L"", {33014, 33012, 33013}, AnalyserFormPhase, 3, AnalyserUnitPowerFactor, 0, 2, 0, 1033, 100, ANALYSER_AGG_COS, false},
    {AnalyserRowAnalogInput, L"AI", L"1", {565, 576, 578}, AnalyserFormNumbered, 1, AnalyserUnitVolt, 0, 3, 0, 1774, 50, ANALYSER_AGG_INPUT, false},
    {AnalyserRowAnalogInput, L"AI", L"2", {565, 576, 578}, AnalyserFormNumbered, 2, AnalyserUnitVolt, 0, 3, 0, 1775, 50, ANALYSER_AGG_INPUT, false},
    {AnalyserRowAnalogInput, L"AI", L"3", {565, 576, 578}, AnalyserFormNumbered, 3, AnalyserUnitVolt, 0, 3, 0, 1776, 50, ANALYSER_AGG_INPUT, false},
};
// clang-format on

bool analyserHoldsRow(const AnalyserTableShape& shape, const AnalyserBlockRow& row) {
    switch (row.presence) {
    case AnalyserRowEarthLeakage:
        return shape.earthLeakage;
    case AnalyserRowAnalogInput:
        return shape.analogInputs;
    default:
        return true;
    }
}

XCString analyserBlockDescription(const AnalyserBlockRow& row, int kind) {
    TextDescription d;
    const int32_t text = row.text[kind];
    switch (row.form) {
    case AnalyserFormSingle:
        d.id(text);
        break;
    case AnalyserFormPhase:
        d.id(text).text(" ").id(kAnalyserPhaseText[row.phase]);
        break;
    case AnalyserFormPhasePair: {
        static const char* const second[3] = {"2", "3", "1"};
        d.id(text).text(" ").id(kAnalyserPhaseText[row.phase]).text(second[row.phase]);
        break;
    }
    case AnalyserFormNumbered:
        d.param(text, row.phase);
        break;
    }
    return XCString(d.c_str());
}

void addAnalyserBlocks(XCDriverVars& table, const AnalyserTableShape& shape, uint32_t blockSize) {
    static const wchar_t* const kindWord[3] = {L"I", L"MX", L"MN"};
    for (int kind = 0; kind < 3; ++kind) {
        uint32_t code = blockSize * static_cast<uint32_t>(kind);
        for (const AnalyserBlockRow& row : kAnalyserBlockRows) {
            if (!analyserHoldsRow(shape, row))
                continue;
            const VariableName name(L"%ls%ls%ls", row.stem, kindWord[kind], row.suffix);
            const int32_t stdType =
                row.stdType == kAnalyserShapeStoreType ? shape.apparentTotalStoreType : row.stdType;
            const int32_t stdCode = stdType == kAnalyserNoStore ? -1 : row.stdCode + kind * row.stdStep;
            table.addVariable(code++, name, analyserBlockDescription(row, kind).data(), XCVSValue::TypeDOUBLE,
                              row.aggregation[kind], row.unit, row.factor, row.decimals, stdType, stdCode);
        }
    }
}

void addAnalyserTail(XCDriverVars& table, const AnalyserTableShape& shape, const AnalyserTableCodes& c) {
    struct Energy {
        const wchar_t* stem;
        int32_t text;
        int32_t unit;
        int32_t stdCode;
    };
    const Energy energies[3] = {{L"AE", 24500, AnalyserUnitWattHour, 46},
                                {L"CE", 168, AnalyserUnitVarCapacitiveHour, 50},
                                {L"IE", 167, AnalyserUnitVarInductiveHour, 48}};
    const int32_t dbl = XCVSValue::TypeDOUBLE;
    const int32_t byte = XCVSValue::TypeBYTE;
    for (uint32_t i = 0; i < 3; ++i)
        table.addVariable(c.energy + i, energies[i].stem, TextDescription().id(energies[i].text).c_str(), dbl,
                          AggregationDifferential, energies[i].unit, 3, 3, 0x1000, energies[i].stdCode);
    for (uint32_t i = 0; i < 3; ++i)
        table.addVariable(c.energy + 3 + i, VariableName(L"%lsB", energies[i].stem),
                          TextDescription().id(energies[i].text).text(" ").id(34452).c_str(), dbl,
                          AggregationFirst, energies[i].unit, 3, 3, kAnalyserNoStore, -1);
    for (uint32_t i = 0; i < 3; ++i)
        table.addVariable(c.energy + 6 + i, VariableName(L"%lsE", energies[i].stem),
                          TextDescription().id(energies[i].text).text(" ").id(34453).c_str(), dbl,
                          AggregationLast, energies[i].unit, 3, 3, kAnalyserNoStore, -1);
    for (uint32_t p = 0; p < 4; ++p)
        table.addVariable(c.mdi1 + p, VariableName(L"MDI%ls", phaseDigit(static_cast<int32_t>(p) + 1)),
                          TextDescription().id(271).text(" ").id(kAnalyserPhaseText[p]).c_str(), dbl,
                          AggregationMaxDemand, AnalyserUnitWatt, 3, 3, 0x1000,
                          817 + static_cast<int32_t>(p));
    for (uint32_t p = 0; p < 4; ++p)
        table.addVariable(
            c.mdmx1 + p, VariableName(L"MDMX%ls", phaseDigit(static_cast<int32_t>(p) + 1)),
            TextDescription().id(271).text(" ").id(338).text(" ").id(kAnalyserPhaseText[p]).c_str(), dbl,
            AggregationMax, AnalyserUnitWatt, 3, 3, kAnalyserNoStore, -1);
    for (uint32_t p = 0; p < 3; ++p)
        table.addVariable(c.arm1a1 + p, VariableName(L"ARM1A%d", p + 1),
                          TextDescription().id(816).text(" ").id(kAnalyserPhaseText[p]).c_str(), dbl,
                          AggregationAverage, AnalyserUnitAmpere, 0, 3, 0x1000,
                          650 + 50 * static_cast<int32_t>(p));
    for (int n = 2; n <= shape.harmonicOrders; ++n)
        for (int p = 0; p < 3; ++p)
            table.addVariable(c.arm1a1 + static_cast<uint32_t>(3 * (n - 1) + p),
                              VariableName(L"ARM%dA%d", n, p + 1),
                              TextDescription().param(564, n).text(" ").id(kAnalyserPhaseText[p]).c_str(),
                              dbl, AggregationAverage, AnalyserUnitPercent, 0, 3, 0x1000, 649 + 50 * p + n);
    if (shape.digitalInputs)
        for (uint32_t n = 0; n < 4; ++n)
            table.addVariable(c.di1 + n, VariableName(L"DI%d", n + 1),
                              TextDescription().param(572, static_cast<int32_t>(n) + 1).c_str(), byte,
                              AggregationAverage, AnalyserUnitNone, 0, 0, kAnalyserNoStore, -1);
    for (uint32_t n = 0; n < 2; ++n)
        table.addVariable(c.do1 + n, VariableName(L"DO%d", n + 1),
                          TextDescription().param(573, static_cast<int32_t>(n) + 1).c_str(), byte,
                          AggregationAverage, AnalyserUnitNone, 0, 0, kAnalyserNoStore, -1);
    for (uint32_t p = 0; p < 3; ++p)
        table.addVariable(c.arma1 + p, VariableName(L"ARMA%d", p + 1),
                          TextDescription().id(809).text(" ").id(kAnalyserPhaseText[p]).c_str(), byte,
                          AggregationSamples, AnalyserUnitPercent, 0, 2, kAnalyserNoStore, -1);
}

void setAnalyserFlags(XCDriverVars& table, const AnalyserTableCodes& c) {
    for (uint32_t code = 0; code <= c.last; ++code) {
        XCVSVariable* v = table.getVariable(code);
        if (!v)
            continue;
        if (code < c.energy + 3 || (code >= c.mdi1 && code < c.mdi1 + 4) ||
            (code >= c.arm1a1 && code < c.di1))
            v->setFlagBits(2, 4, 5, 6, -1);
        else if (code < c.mdi1)
            v->setFlagBits(5, 6, -1);
        else if ((code >= c.mdmx1 && code < c.mdmx1 + 4) || (code >= c.di1 && code < c.do1))
            v->setFlagBits(2, 4, -1);
        else if (code == c.do1 || code == c.do1 + 1)
            v->setFlagBits(2, 4, 3, -1);
        else
            v->setFlagBits(7, -1);
    }
}

// The currents, the apparent, active and reactive powers, the energies,
// maximum demand, the harmonics and their payloads show one decimal.
void setAnalyserOneDecimal(XCDriverVars& table, const AnalyserTableShape& shape,
                           const AnalyserTableCodes& c) {
    for (uint32_t kind = 0; kind < 3; ++kind) {
        uint32_t code = c.blockSize * kind;
        for (const AnalyserBlockRow& row : kAnalyserBlockRows) {
            if (!analyserHoldsRow(shape, row))
                continue;
            if (row.oneDecimal)
                if (XCVSVariable* v = table.getVariable(code))
                    v->setDisplayDecimals(1);
            ++code;
        }
    }
    for (uint32_t code = c.energy; code <= c.last; ++code) {
        const bool shown = code < c.energy + 3 || (code >= c.mdi1 && code < c.di1) || code >= c.arma1;
        if (shown)
            if (XCVSVariable* v = table.getVariable(code))
                v->setDisplayDecimals(1);
    }
}

} // namespace

AnalyserTableCodes analyserTableCodes(const AnalyserTableShape& shape) {
    AnalyserTableCodes c;
    uint32_t rows = 0, cos = 0;
    for (const AnalyserBlockRow& row : kAnalyserBlockRows) {
        if (!analyserHoldsRow(shape, row))
            continue;
        if (row.form == AnalyserFormPhase && row.phase == 3 && std::wcscmp(row.stem, L"COS") == 0)
            cos = rows;
        ++rows;
    }
    c.blockSize = rows;
    c.cos = cos;
    c.energy = 3 * rows;
    c.mdi1 = c.energy + 9;
    c.mdmx1 = c.mdi1 + 4;
    c.arm1a1 = c.mdmx1 + 4;
    c.di1 = c.arm1a1 + 3 * static_cast<uint32_t>(shape.harmonicOrders);
    c.do1 = c.di1 + (shape.digitalInputs ? 4 : 0);
    c.arma1 = c.do1 + 2;
    c.last = c.arma1 + 2;
    return c;
}

void addAnalyserVariables(XCDriverVars& table, const AnalyserTableShape& shape) {
    const AnalyserTableCodes codes = analyserTableCodes(shape);
    addAnalyserBlocks(table, shape, codes.blockSize);
    addAnalyserTail(table, shape, codes);
    setAnalyserFlags(table, codes);
    table.applyDisplayFormats();
    setAnalyserOneDecimal(table, shape, codes);
}

void setAnalyserRange(const AnalyserTableShape& shape, uint32_t code, VariableInfo& info) {
    const AnalyserTableCodes c = analyserTableCodes(shape);
    info.enumTexts.clear();
    info.enumValues.clear();
    info.freeRange = 1;
    if (code >= c.di1 && code < c.arma1) {
        XCString off, on;
        makeTextXml(off, TextIdPart(607).c_str(), nullptr);
        makeTextXml(on, TextIdPart(608).c_str(), nullptr);
        info.enumTexts.push_back(off);
        info.enumValues.push_back(0);
        info.enumTexts.push_back(on);
        info.enumValues.push_back(1);
        return;
    }
    info.minimum = 0.0;
    info.maximum = DBL_MAX;
}
