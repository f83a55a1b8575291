#include "drivers/panel_analysers/XCDriverVarsDeviceBABA.h"

#include <cfloat>

#include "foundation/xml/TextXml.h"
#include "model/tables/BuilderParts.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"

namespace {

// Units of the analyser's variables.
enum BabaUnit : int32_t {
    BabaNoUnit = 0,
    BabaVolt = 1,
    BabaAmpere = 2,
    BabaVoltAmpere = 3,
    BabaWatt = 4,
    BabaVarInductive = 5,
    BabaVarCapacitive = 6,
    BabaPowerFactor = 7,
    BabaHertz = 8,
    BabaPercent = 9,
    BabaWattHour = 10,
    BabaVarInductiveHour = 11,
    BabaVarCapacitiveHour = 12
};

const int32_t kBabaPhaseText[4] = {153, 154, 155, 156};

// How a row of the measurement blocks words its description.
enum BabaDescriptionForm { BabaSingle, BabaPhase, BabaPhasePair, BabaNumbered };

// One row of the measurement blocks: the instantaneous variable; the
// maximum (+42, "MX") and minimum (+84, "MN") follow it.
struct BabaBlockRow {
    uint32_t code;
    const wchar_t* stem;   // quantity letters
    const wchar_t* suffix; // phase digits, "" for none
    int32_t text[3];       // description text of I, MX, MN
    BabaDescriptionForm form;
    int32_t phase; // 0..3 into kBabaPhaseText, or the number of a numbered row
    int32_t unit;
    int32_t factor;
    int32_t decimals;
    int32_t stdType;
    int32_t stdCode; // of the instantaneous variable
    int32_t stdStep; // added per kind: 100 (MX +100, MN +200) or 50
    int32_t aggregation[3];
};

#define BABA_AGG_PLAIN                                                                                       \
    { AggregationAverage, AggregationMax, AggregationMin }
#define BABA_AGG_PF                                                                                          \
    { AggregationPfAverage, AggregationPfMax, AggregationPfMin }
#define BABA_AGG_COS                                                                                         \
    { AggregationPfAverage, AggregationPfAverage, AggregationPfAverage }
#define BABA_AGG_INPUT                                                                                       \
    { AggregationAverage, AggregationMax, AggregationAverage }

const int32_t kNoStore = XCDriverVars::kNotStored;

const BabaBlockRow kBabaBlockRows[] = {
    {0, L"V", L"1", {157, 158, 159}, BabaPhase, 0, BabaVolt, 0, 1, 0x1000, 4, 100, BABA_AGG_PLAIN},
    {1, L"V", L"2", {157, 158, 159}, BabaPhase, 1, BabaVolt, 0, 1, 0x1000, 5, 100, BABA_AGG_PLAIN},
    {2, L"V", L"3", {157, 158, 159}, BabaPhase, 2, BabaVolt, 0, 1, 0x1000, 6, 100, BABA_AGG_PLAIN},
    {3, L"V", L"12", {157, 158, 159}, BabaPhasePair, 0, BabaVolt, 0, 1, 0x1000, 0, 100, BABA_AGG_PLAIN},
    {4, L"V", L"23", {157, 158, 159}, BabaPhasePair, 1, BabaVolt, 0, 1, 0x1000, 1, 100, BABA_AGG_PLAIN},
    {5, L"V", L"31", {157, 158, 159}, BabaPhasePair, 2, BabaVolt, 0, 1, 0x1000, 2, 100, BABA_AGG_PLAIN},
    {6, L"A", L"1", {160, 161, 162}, BabaPhase, 0, BabaAmpere, 0, 3, 0x1000, 8, 100, BABA_AGG_PLAIN},
    {7, L"A", L"2", {160, 161, 162}, BabaPhase, 1, BabaAmpere, 0, 3, 0x1000, 9, 100, BABA_AGG_PLAIN},
    {8, L"A", L"3", {160, 161, 162}, BabaPhase, 2, BabaAmpere, 0, 3, 0x1000, 10, 100, BABA_AGG_PLAIN},
    {9, L"VA", L"1", {139, 140, 141}, BabaPhase, 0, BabaVoltAmpere, 3, 3, kNoStore, 0, 0, BABA_AGG_PLAIN},
    {10, L"VA", L"2", {139, 140, 141}, BabaPhase, 1, BabaVoltAmpere, 3, 3, kNoStore, 0, 0, BABA_AGG_PLAIN},
    {11, L"VA", L"3", {139, 140, 141}, BabaPhase, 2, BabaVoltAmpere, 3, 3, kNoStore, 0, 0, BABA_AGG_PLAIN},
    {12, L"VA", L"", {139, 140, 141}, BabaPhase, 3, BabaVoltAmpere, 3, 3, 0, 45, 100, BABA_AGG_PLAIN},
    {13, L"AP", L"1", {24501, 149, 150}, BabaPhase, 0, BabaWatt, 3, 3, 0x1000, 12, 100, BABA_AGG_PLAIN},
    {14, L"AP", L"2", {24501, 149, 150}, BabaPhase, 1, BabaWatt, 3, 3, 0x1000, 14, 100, BABA_AGG_PLAIN},
    {15, L"AP", L"3", {24501, 149, 150}, BabaPhase, 2, BabaWatt, 3, 3, 0x1000, 16, 100, BABA_AGG_PLAIN},
    {16, L"AP", L"", {24501, 149, 150}, BabaPhase, 3, BabaWatt, 3, 3, kNoStore, 0, 0, BABA_AGG_PLAIN},
    {17,
     L"CP",
     L"1",
     {142, 143, 144},
     BabaPhase,
     0,
     BabaVarCapacitive,
     3,
     3,
     0x1000,
     28,
     100,
     BABA_AGG_PLAIN},
    {18,
     L"CP",
     L"2",
     {142, 143, 144},
     BabaPhase,
     1,
     BabaVarCapacitive,
     3,
     3,
     0x1000,
     30,
     100,
     BABA_AGG_PLAIN},
    {19,
     L"CP",
     L"3",
     {142, 143, 144},
     BabaPhase,
     2,
     BabaVarCapacitive,
     3,
     3,
     0x1000,
     32,
     100,
     BABA_AGG_PLAIN},
    {20, L"CP", L"", {142, 143, 144}, BabaPhase, 3, BabaVarCapacitive, 3, 3, kNoStore, 0, 0, BABA_AGG_PLAIN},
    {21, L"IP", L"1", {145, 146, 147}, BabaPhase, 0, BabaVarInductive, 3, 3, 0x1000, 20, 100, BABA_AGG_PLAIN},
    {22, L"IP", L"2", {145, 146, 147}, BabaPhase, 1, BabaVarInductive, 3, 3, 0x1000, 22, 100, BABA_AGG_PLAIN},
    {23, L"IP", L"3", {145, 146, 147}, BabaPhase, 2, BabaVarInductive, 3, 3, 0x1000, 24, 100, BABA_AGG_PLAIN},
    {24, L"IP", L"", {145, 146, 147}, BabaPhase, 3, BabaVarInductive, 3, 3, kNoStore, 0, 0, BABA_AGG_PLAIN},
    {25, L"PF", L"1", {163, 164, 165}, BabaPhase, 0, BabaPowerFactor, 0, 2, 0, 36, 100, BABA_AGG_PF},
    {26, L"PF", L"2", {163, 164, 165}, BabaPhase, 1, BabaPowerFactor, 0, 2, 0, 38, 100, BABA_AGG_PF},
    {27, L"PF", L"3", {163, 164, 165}, BabaPhase, 2, BabaPowerFactor, 0, 2, 0, 40, 100, BABA_AGG_PF},
    {28, L"PF", L"", {163, 164, 165}, BabaPhase, 3, BabaPowerFactor, 0, 2, 0, 42, 100, BABA_AGG_PF},
    {29, L"DV", L"1", {923, 925, 927}, BabaPhase, 0, BabaPercent, 0, 1, 0x5000, 52, 100, BABA_AGG_PLAIN},
    {30, L"DV", L"2", {923, 925, 927}, BabaPhase, 1, BabaPercent, 0, 1, 0x5000, 53, 100, BABA_AGG_PLAIN},
    {31, L"DV", L"3", {923, 925, 927}, BabaPhase, 2, BabaPercent, 0, 1, 0x5000, 54, 100, BABA_AGG_PLAIN},
    {32, L"DA", L"1", {924, 926, 928}, BabaPhase, 0, BabaPercent, 0, 1, 0x5000, 1012, 100, BABA_AGG_PLAIN},
    {33, L"DA", L"2", {924, 926, 928}, BabaPhase, 1, BabaPercent, 0, 1, 0x5000, 1013, 100, BABA_AGG_PLAIN},
    {34, L"DA", L"3", {924, 926, 928}, BabaPhase, 2, BabaPercent, 0, 1, 0x5000, 1014, 100, BABA_AGG_PLAIN},
    {35, L"HZ", L"", {135, 151, 152}, BabaSingle, 0, BabaHertz, 0, 1, 0x5000, 44, 100, BABA_AGG_PLAIN},
    {36, L"AN", L"", {169, 170, 171}, BabaSingle, 0, BabaAmpere, 0, 3, 0x1000, 59, 100, BABA_AGG_PLAIN},
    {37, L"AEL", L"", {574, 575, 577}, BabaSingle, 0, BabaAmpere, 0, 3, 0x1000, 1790, 50, BABA_AGG_PLAIN},
    {38, L"COS", L"", {33014, 33012, 33013}, BabaPhase, 3, BabaPowerFactor, 0, 2, 0, 1033, 100, BABA_AGG_COS},
    {39, L"AI", L"1", {565, 576, 578}, BabaNumbered, 1, BabaVolt, 0, 3, 0, 1774, 50, BABA_AGG_INPUT},
    {40, L"AI", L"2", {565, 576, 578}, BabaNumbered, 2, BabaVolt, 0, 3, 0, 1775, 50, BABA_AGG_INPUT},
    {41, L"AI", L"3", {565, 576, 578}, BabaNumbered, 3, BabaVolt, 0, 3, 0, 1776, 50, BABA_AGG_INPUT},
};

XCString babaBlockDescription(const BabaBlockRow& row, int kind) {
    TextDescription d;
    const int32_t text = row.text[kind];
    switch (row.form) {
    case BabaSingle:
        d.id(text);
        break;
    case BabaPhase:
        d.id(text).text(" ").id(kBabaPhaseText[row.phase]);
        break;
    case BabaPhasePair: {
        static const char* const second[3] = {"2", "3", "1"};
        d.id(text).text(" ").id(kBabaPhaseText[row.phase]).text(second[row.phase]);
        break;
    }
    case BabaNumbered:
        d.param(text, row.phase);
        break;
    }
    return XCString(d.c_str());
}

void addBabaBlocks(XCDriverVars& table) {
    static const wchar_t* const kindWord[3] = {L"I", L"MX", L"MN"};
    for (int kind = 0; kind < 3; ++kind) {
        for (const BabaBlockRow& row : kBabaBlockRows) {
            const uint32_t code = row.code + 42u * static_cast<uint32_t>(kind);
            const VariableName name(L"%ls%ls%ls", row.stem, kindWord[kind], row.suffix);
            const int32_t stdCode = row.stdType == kNoStore ? -1 : row.stdCode + kind * row.stdStep;
            table.addVariable(code, name, babaBlockDescription(row, kind).data(), XCVSValue::TypeDOUBLE,
                              row.aggregation[kind], row.unit, row.factor, row.decimals, row.stdType,
                              stdCode);
        }
    }
}

void addBabaTail(XCDriverVars& table) {
    struct Energy {
        const wchar_t* stem;
        int32_t text;
        int32_t unit;
        int32_t stdCode;
    };
    const Energy energies[3] = {{L"AE", 24500, BabaWattHour, 46},
                                {L"CE", 168, BabaVarCapacitiveHour, 50},
                                {L"IE", 167, BabaVarInductiveHour, 48}};
    const int32_t dbl = XCVSValue::TypeDOUBLE;
    const int32_t byte = XCVSValue::TypeBYTE;
    for (int i = 0; i < 3; ++i)
        table.addVariable(126 + i, energies[i].stem, TextDescription().id(energies[i].text).c_str(), dbl,
                          AggregationDifferential, energies[i].unit, 3, 3, 0x1000, energies[i].stdCode);
    for (int i = 0; i < 3; ++i)
        table.addVariable(129 + i, VariableName(L"%lsB", energies[i].stem),
                          TextDescription().id(energies[i].text).text(" ").id(34452).c_str(), dbl,
                          AggregationFirst, energies[i].unit, 3, 3, kNoStore, -1);
    for (int i = 0; i < 3; ++i)
        table.addVariable(132 + i, VariableName(L"%lsE", energies[i].stem),
                          TextDescription().id(energies[i].text).text(" ").id(34453).c_str(), dbl,
                          AggregationLast, energies[i].unit, 3, 3, kNoStore, -1);
    for (int p = 0; p < 4; ++p)
        table.addVariable(135 + p, VariableName(L"MDI%ls", phaseDigit(p + 1)),
                          TextDescription().id(271).text(" ").id(kBabaPhaseText[p]).c_str(), dbl,
                          AggregationMaxDemand, BabaWatt, 3, 3, 0x1000, 817 + p);
    for (int p = 0; p < 4; ++p)
        table.addVariable(139 + p, VariableName(L"MDMX%ls", phaseDigit(p + 1)),
                          TextDescription().id(271).text(" ").id(338).text(" ").id(kBabaPhaseText[p]).c_str(),
                          dbl, AggregationMax, BabaWatt, 3, 3, kNoStore, -1);
    for (int p = 0; p < 3; ++p)
        table.addVariable(143 + p, VariableName(L"ARM1A%d", p + 1),
                          TextDescription().id(816).text(" ").id(kBabaPhaseText[p]).c_str(), dbl,
                          AggregationAverage, BabaAmpere, 0, 3, 0x1000, 650 + 50 * p);
    for (int n = 2; n <= 15; ++n)
        for (int p = 0; p < 3; ++p)
            table.addVariable(143 + 3 * (n - 1) + p, VariableName(L"ARM%dA%d", n, p + 1),
                              TextDescription().param(564, n).text(" ").id(kBabaPhaseText[p]).c_str(), dbl,
                              AggregationAverage, BabaPercent, 0, 3, 0x1000, 649 + 50 * p + n);
    for (int n = 1; n <= 4; ++n)
        table.addVariable(187 + n, VariableName(L"DI%d", n), TextDescription().param(572, n).c_str(), byte,
                          AggregationAverage, BabaNoUnit, 0, 0, kNoStore, -1);
    for (int n = 1; n <= 2; ++n)
        table.addVariable(191 + n, VariableName(L"DO%d", n), TextDescription().param(573, n).c_str(), byte,
                          AggregationAverage, BabaNoUnit, 0, 0, kNoStore, -1);
    for (int p = 0; p < 3; ++p)
        table.addVariable(194 + p, VariableName(L"ARMA%d", p + 1),
                          TextDescription().id(809).text(" ").id(kBabaPhaseText[p]).c_str(), byte,
                          AggregationSamples, BabaPercent, 0, 2, kNoStore, -1);
}

void setBabaFlags(XCDriverVars& table) {
    for (uint32_t code = 0; code <= XCDriverVarsDeviceBABA::kLastCode; ++code) {
        XCVSVariable* v = table.getVariable(code);
        if (!v)
            continue;
        if (code <= 128 || (code >= 135 && code <= 138) || (code >= 143 && code <= 187))
            v->setFlagBits(2, 4, 5, 6, -1);
        else if (code >= 129 && code <= 134)
            v->setFlagBits(5, 6, -1);
        else if ((code >= 139 && code <= 142) || (code >= 188 && code <= 191))
            v->setFlagBits(2, 4, -1);
        else if (code == 192 || code == 193)
            v->setFlagBits(2, 4, 3, -1);
        else
            v->setFlagBits(7, -1);
    }
}

bool babaShowsOneDecimal(uint32_t code) {
    const uint32_t inBlock = code % 42;
    if (code < 126)
        return (inBlock >= 6 && inBlock <= 24) || inBlock == 36 || inBlock == 37;
    return (code >= 126 && code <= 128) || (code >= 135 && code <= 187) || code >= 194;
}

} // namespace

XCDriverVarsDeviceBABA::XCDriverVarsDeviceBABA() = default;

XCDriverVarsDeviceBABA::~XCDriverVarsDeviceBABA() = default;

bool XCDriverVarsDeviceBABA::createVariables() {
    if (!XCDriverVarsDevice::createVariables())
        return false;
    addBabaBlocks(*this);
    addBabaTail(*this);
    setBabaFlags(*this);
    applyDisplayFormats();
    for (uint32_t code = 0; code <= kLastCode; ++code)
        if (babaShowsOneDecimal(code))
            if (XCVSVariable* v = getVariable(code))
                v->setDisplayDecimals(1);
    return true;
}

bool XCDriverVarsDeviceBABA::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    if (!XCDriverVarsDevice::getVariableInfoWithRange(code, info))
        return false;
    info.enumTexts.clear();
    info.enumValues.clear();
    info.freeRange = 1;
    if (code >= kCodeDI1 && code <= kCodeDO2) {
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
