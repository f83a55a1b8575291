#include "drivers/panel_analysers/XCDriverVarsDeviceTUJEK.h"

#include <cfloat>
#include <cstdio>

#include "foundation/xml/TextXml.h"
#include "model/tables/BuilderParts.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverVarsDeviceTUJEK TujekVars;

enum TujekUnit : int32_t {
    TujekUnitNone = 0,
    TujekUnitVolt = 1,
    TujekUnitAmpere = 2,
    TujekUnitVoltAmpere = 3,
    TujekUnitWatt = 4,
    TujekUnitVarInductive = 5,
    TujekUnitVarCapacitive = 6,
    TujekUnitPowerFactor = 7,
    TujekUnitHertz = 8,
    TujekUnitPercent = 9,
    TujekUnitWattHour = 10,
    TujekUnitVarInductiveHour = 11,
    TujekUnitVarCapacitiveHour = 12,
    TujekUnitVoltAmpereHour = 15
};

// Field types of the record fields: an 8-byte double and a 4-byte unsigned.
const int32_t kTujekDoubleField = -8;
const int32_t kTujekUnsignedField = -2;
const int32_t kTujekNotStored = XCDriverVars::kNotStored;

const int32_t kTujekPhaseText[4] = {153, 154, 155, 156};
const wchar_t* const kTujekPhaseSuffix[4] = {L"1", L"2", L"3", L""};
const wchar_t* const kTujekKindWord[3] = {L"I", L"MX", L"MN"};

// One quantity of a channel's measurement blocks: `phases` variables from
// `offset` (the phases from `firstPhase` on, index 3 the three-phase value)
// in the instantaneous block, the same + 48 (maxima) and + 96 (minima).
struct TujekBlockRow {
    uint32_t offset;
    const wchar_t* stem;
    int phases;
    int firstPhase;
    int32_t text[3];
    bool negative;
    int32_t unit;
    int32_t factor;
    int32_t decimals;
    int32_t stdCode[4];
    bool powerFactor; // PFAVERAGE / PFMAX / PFMIN
};

const TujekBlockRow kTujekBlockRows[] = {
    {0, L"A", 3, 0, {160, 161, 162}, false, TujekUnitAmpere, 0, 1, {8, 9, 10, 0}, false},
    {3, L"AP", 4, 0, {24501, 149, 150}, false, TujekUnitWatt, 3, 1, {12, 14, 16, 18}, false},
    {7, L"CP", 4, 0, {142, 143, 144}, false, TujekUnitVarCapacitive, 3, 1, {28, 30, 32, 34}, false},
    {11, L"IP", 4, 0, {145, 146, 147}, false, TujekUnitVarInductive, 3, 1, {20, 22, 24, 26}, false},
    {15, L"VA", 4, 0, {139, 140, 141}, false, TujekUnitVoltAmpere, 3, 1, {1009, 1010, 1011, 45}, false},
    {19, L"PF", 4, 0, {163, 164, 165}, false, TujekUnitPowerFactor, 0, 2, {36, 38, 40, 42}, true},
    {23, L"COS", 1, 3, {33014, 33012, 33013}, false, TujekUnitPowerFactor, 0, 2, {1033, 0, 0, 0}, true},
    {24, L"NAP", 4, 0, {24501, 149, 150}, true, TujekUnitWatt, 3, 1, {13, 15, 17, 19}, false},
    {28, L"NCP", 4, 0, {142, 143, 144}, true, TujekUnitVarCapacitive, 3, 1, {29, 31, 33, 35}, false},
    {32, L"NIP", 4, 0, {145, 146, 147}, true, TujekUnitVarInductive, 3, 1, {21, 23, 25, 27}, false},
    {36, L"NVA", 4, 0, {139, 140, 141}, true, TujekUnitVoltAmpere, 3, 1, {1019, 1020, 1021, 1022}, false},
    {40, L"NPF", 4, 0, {163, 164, 165}, true, TujekUnitPowerFactor, 0, 2, {37, 39, 41, 43}, true},
    {44, L"NCOS", 1, 3, {33014, 33012, 33013}, true, TujekUnitPowerFactor, 0, 2, {1037, 0, 0, 0}, true},
    {45, L"DA", 3, 0, {924, 926, 928}, false, TujekUnitPercent, 0, 1, {1012, 1013, 1014, 0}, false},
};

// The channel's text: " " and text 32147 with the channel number.
TextDescription& tujekChannel(TextDescription& d, int channel) {
    return d.text(" ").param(32147, channel);
}

void addTujekChannelBlocks(XCDriverVars& table, int c) {
    static const int32_t plain[3] = {AggregationAverage, AggregationMax, AggregationMin};
    static const int32_t pf[3] = {AggregationPfAverage, AggregationPfMax, AggregationPfMin};
    const int32_t channelStd = 10000 * (c - 1);
    for (int kind = 0; kind < 3; ++kind)
        for (const TujekBlockRow& row : kTujekBlockRows)
            for (int i = 0; i < row.phases; ++i) {
                const int p = row.firstPhase + i;
                const uint32_t offset =
                    row.offset + static_cast<uint32_t>(i) + TujekVars::kMaximaOffset * kind;
                const VariableName name(L"%lsC%d%ls%ls", row.stem, c, kTujekKindWord[kind],
                                        kTujekPhaseSuffix[p]);
                TextDescription d;
                d.id(row.text[kind]).text(" ").id(kTujekPhaseText[p]);
                if (row.negative)
                    d.text(" -");
                tujekChannel(d, c);
                table.addVariable(TujekVars::channelCode(c, offset), name, d.c_str(), XCVSValue::TypeDOUBLE,
                                  row.powerFactor ? pf[kind] : plain[kind], row.unit, row.factor,
                                  row.decimals, kTujekDoubleField, row.stdCode[i] + 100 * kind + channelStd);
            }
}

void addTujekChannelDemands(XCDriverVars& table, int c) {
    const int32_t channelStd = 10000 * (c - 1);
    const int32_t dbl = XCVSValue::TypeDOUBLE;
    // Current demands: MD, MD maxima, NMD, NMD maxima, each of the three
    // phases and the three-phase value.
    for (int group = 0; group < 4; ++group) {
        const bool maximum = group % 2 == 1;
        const bool negative = group >= 2;
        static const int32_t stdBase[4] = {817, 1817, 897, 1897};
        for (int p = 0; p < 4; ++p) {
            const VariableName name(L"%lsMDC%d%ls%ls", negative ? L"N" : L"", c, maximum ? L"MX" : L"I",
                                    kTujekPhaseSuffix[p]);
            TextDescription d;
            d.id(33931);
            if (maximum)
                d.text(" ").id(338);
            d.text(" ").id(kTujekPhaseText[p]);
            if (negative)
                d.text(" -");
            tujekChannel(d, c);
            table.addVariable(TujekVars::channelCode(c, TujekVars::kOffsetMaxDemand + 4 * group + p), name,
                              d.c_str(), dbl, maximum ? AggregationMax : AggregationMaxDemand,
                              TujekUnitAmpere, 0, 1, kTujekUnsignedField, stdBase[group] + p + channelStd);
        }
    }
    // Power demands: offsets 160 to 167, active and apparent in pairs.
    for (int group = 0; group < 4; ++group) {
        const bool maximum = group % 2 == 1;
        const bool negative = group >= 2;
        static const int32_t stdBase[4] = {968, 1968, 969, 1969};
        for (int q = 0; q < 2; ++q) {
            const VariableName name(L"%lsMD%lsC%d%ls", negative ? L"N" : L"", q ? L"VA" : L"AP", c,
                                    maximum ? L"MX" : L"I");
            TextDescription d;
            d.id(q ? 33930 : 33929);
            if (maximum)
                d.text(" ").id(338);
            d.text(" ").id(156);
            if (negative)
                d.text(" -");
            tujekChannel(d, c);
            table.addVariable(TujekVars::channelCode(c, 160 + 2 * group + q), name, d.c_str(), dbl,
                              maximum ? AggregationMax : AggregationMaxDemand,
                              q ? TujekUnitVoltAmpere : TujekUnitWatt, 3, 1, kTujekDoubleField,
                              stdBase[group] + 2 * q + channelStd);
        }
    }
}

struct TujekEnergy {
    const wchar_t* stem;
    int32_t text;
    int32_t unit;
    int32_t stdCode;
};

const TujekEnergy kTujekEnergies[8] = {
    {L"AE", 24500, TujekUnitWattHour, 46},        {L"CE", 168, TujekUnitVarCapacitiveHour, 50},
    {L"IE", 167, TujekUnitVarInductiveHour, 48},  {L"VAE", 32234, TujekUnitVoltAmpereHour, 1017},
    {L"NAE", 207, TujekUnitWattHour, 47},         {L"NCE", 213, TujekUnitVarCapacitiveHour, 51},
    {L"NIE", 210, TujekUnitVarInductiveHour, 49}, {L"NVAE", 32245, TujekUnitVoltAmpereHour, 1018}};

void addTujekChannelEnergies(XCDriverVars& table, int c) {
    const int32_t dbl = XCVSValue::TypeDOUBLE;
    for (uint32_t k = 0; k < 8; ++k) {
        const TujekEnergy& e = kTujekEnergies[k];
        TextDescription period;
        period.id(e.text);
        tujekChannel(period, c);
        table.addVariable(TujekVars::channelCode(c, TujekVars::kOffsetEnergy + k),
                          VariableName(L"%lsC%d", e.stem, c), period.c_str(), dbl, AggregationDifferential,
                          e.unit, 3, 1, kTujekDoubleField, e.stdCode + 10000 * (c - 1));
        TextDescription begin;
        begin.id(e.text).text(" ").id(34452);
        tujekChannel(begin, c);
        table.addVariable(TujekVars::channelCode(c, TujekVars::kOffsetEnergyBegin + k),
                          VariableName(L"%lsC%dB", e.stem, c), begin.c_str(), dbl, AggregationFirst, e.unit,
                          3, 3, kTujekNotStored, -1);
        TextDescription end;
        end.id(e.text).text(" ").id(34453);
        tujekChannel(end, c);
        table.addVariable(TujekVars::channelCode(c, TujekVars::kOffsetEnergyEnd + k),
                          VariableName(L"%lsC%dE", e.stem, c), end.c_str(), dbl, AggregationLast, e.unit, 3,
                          3, kTujekNotStored, -1);
    }
}

void addTujekSubChannelEnergies(XCDriverVars& table, int c, int s) {
    char label[16];
    std::snprintf(label, sizeof label, "%d/%dS1", c, s);
    for (uint32_t k = 0; k < 8; ++k) {
        const TujekEnergy& e = kTujekEnergies[k];
        TextDescription d;
        d.id(e.text).text(" ").text(label);
        table.addVariable(
            TujekVars::channelCode(c, TujekVars::kOffsetSubEnergy + 3 * k + static_cast<uint32_t>(s - 1)),
            VariableName(L"%lsC%dS%d", e.stem, c, s), d.c_str(), XCVSValue::TypeDOUBLE,
            AggregationDifferential, e.unit, 3, 1, kTujekDoubleField,
            300 + 25 * (s - 1) + static_cast<int32_t>(k) + 10000 * (c - 1));
    }
}

void addTujekVoltages(XCDriverVars& table) {
    static const int32_t plain[3] = {AggregationAverage, AggregationMax, AggregationMin};
    static const char* const pairSecond[3] = {"2", "3", "1"};
    const int32_t dbl = XCVSValue::TypeDOUBLE;
    for (int kind = 0; kind < 3; ++kind) {
        const uint32_t base = TujekVars::kCodeVI1 + 10 * static_cast<uint32_t>(kind);
        const int32_t kindStd = 100 * kind;
        const wchar_t* word = kTujekKindWord[kind];
        for (int p = 0; p < 3; ++p) {
            TextDescription d;
            d.id(157 + kind).text(" ").id(kTujekPhaseText[p]);
            table.addVariable(base + static_cast<uint32_t>(p), VariableName(L"V%ls%d", word, p + 1),
                              d.c_str(), dbl, plain[kind], TujekUnitVolt, 0, 1, kTujekDoubleField,
                              4 + p + kindStd);
        }
        static const wchar_t* const pairs[3] = {L"12", L"23", L"31"};
        static const int32_t pairStd[3] = {3, 1, 2};
        for (int p = 0; p < 3; ++p) {
            TextDescription d;
            d.id(157 + kind).text(" ").id(kTujekPhaseText[p]).text(pairSecond[p]);
            // VI12 is field 3; its maximum and minimum are 100 and 200.
            const int32_t stdCode = p == 0 && kind > 0 ? kindStd : pairStd[p] + kindStd;
            table.addVariable(base + 3 + static_cast<uint32_t>(p), VariableName(L"V%ls%ls", word, pairs[p]),
                              d.c_str(), dbl, plain[kind], TujekUnitVolt, 0, 1, kTujekDoubleField, stdCode);
        }
        static const int32_t hzText[3] = {135, 151, 152};
        table.addVariable(base + 6, VariableName(L"HZ%ls", word), TextDescription().id(hzText[kind]).c_str(),
                          dbl, plain[kind], TujekUnitHertz, 0, 1, kTujekDoubleField, 44 + kindStd);
        static const int32_t dvText[3] = {923, 925, 927};
        for (int p = 0; p < 3; ++p) {
            TextDescription d;
            d.id(dvText[kind]).text(" ").id(kTujekPhaseText[p]);
            table.addVariable(base + 7 + static_cast<uint32_t>(p), VariableName(L"DV%ls%d", word, p + 1),
                              d.c_str(), dbl, plain[kind], TujekUnitPercent, 0, 1, kTujekDoubleField,
                              52 + p + kindStd);
        }
    }
}

void addTujekHarmonics(XCDriverVars& table) {
    const int32_t dbl = XCVSValue::TypeDOUBLE;
    for (int n = 1; n <= 15; ++n)
        for (int p = 1; p <= 3; ++p) {
            const uint32_t order = static_cast<uint32_t>(3 * (n - 1) + (p - 1));
            TextDescription d;
            if (n == 1)
                d.id(818);
            else
                d.param(813, n);
            d.text(" ").id(kTujekPhaseText[p - 1]);
            table.addVariable(TujekVars::kCodeARM1V1 + order, VariableName(L"ARM%dV%d", n, p), d.c_str(), dbl,
                              AggregationAverage, n == 1 ? TujekUnitVolt : TujekUnitPercent, 0, 1,
                              kTujekDoubleField, 500 + 50 * (p - 1) + (n - 1));
        }
    for (int c = 1; c <= 4; ++c)
        for (int n = 1; n <= 15; ++n)
            for (int p = 1; p <= 3; ++p) {
                const uint32_t code = TujekVars::kCodeARMC11A1 + 45 * static_cast<uint32_t>(c - 1) +
                                      static_cast<uint32_t>(3 * (n - 1) + (p - 1));
                TextDescription d;
                if (n == 1)
                    d.id(819);
                else
                    d.param(814, n);
                d.text(" ").id(kTujekPhaseText[p - 1]);
                tujekChannel(d, c);
                table.addVariable(code, VariableName(L"ARMC%d%dA%d", c, n, p), d.c_str(), dbl,
                                  AggregationAverage, n == 1 ? TujekUnitAmpere : TujekUnitPercent, 0, 1,
                                  kTujekDoubleField, 650 + 50 * (p - 1) + (n - 1) + 10000 * (c - 1));
            }
}

void addTujekOutputsAndSpectra(XCDriverVars& table) {
    for (uint32_t n = 0; n < 4; ++n)
        table.addVariable(TujekVars::kCodeDO1 + n, VariableName(L"DO%d", n + 1),
                          TextDescription().param(573, static_cast<int32_t>(n) + 1).c_str(),
                          XCVSValue::TypeBYTE, AggregationAverage, TujekUnitNone, 0, 0, kTujekNotStored, 0);
    for (uint32_t p = 0; p < 3; ++p) {
        TextDescription d;
        d.id(808).text(" ").id(kTujekPhaseText[p]);
        table.addVariable(TujekVars::kCodeARMV1 + p, VariableName(L"ARMV%d", p + 1), d.c_str(),
                          XCVSValue::TypeDOUBLE, AggregationSamples, TujekUnitPercent, 0, 2, kTujekNotStored,
                          -1);
    }
    for (int c = 1; c <= 4; ++c)
        for (int p = 1; p <= 3; ++p) {
            TextDescription d;
            d.id(809).text(" ").id(kTujekPhaseText[p - 1]);
            tujekChannel(d, c);
            table.addVariable(TujekVars::kCodeARMC1A1 + static_cast<uint32_t>(3 * (c - 1) + (p - 1)),
                              VariableName(L"ARMC%dA%d", c, p), d.c_str(), XCVSValue::TypeDOUBLE,
                              AggregationSamples, TujekUnitPercent, 0, 2, kTujekNotStored, -1);
        }
}

// The property flags of every code; a code the table lacks is looked up
// without being inserted.
void setTujekFlags(XCDriverVars& table) {
    for (uint32_t code = 0; code <= TujekVars::kLastCode; ++code) {
        XCVSVariable* v = table.getVariable(code);
        if (!v)
            continue;
        if (code < TujekVars::kCodeVI1) {
            const uint32_t offset = code % TujekVars::kChannelSize;
            if (offset >= TujekVars::kOffsetEnergyBegin && offset < TujekVars::kOffsetSubEnergy)
                v->setFlagBits(5, 6, -1);
            else
                v->setFlagBits(2, 4, 5, 6, -1);
        } else if (code < TujekVars::kCodeDO1) {
            v->setFlagBits(2, 4, 5, 6, -1);
        } else if (code <= TujekVars::kCodeDO4) {
            v->setFlagBits(2, 4, 3, -1);
        } else {
            v->setFlagBits(7, -1);
        }
    }
}

} // namespace

XCDriverVarsDeviceTUJEK::XCDriverVarsDeviceTUJEK() = default;

XCDriverVarsDeviceTUJEK::~XCDriverVarsDeviceTUJEK() = default;

bool XCDriverVarsDeviceTUJEK::createVariables() {
    if (!XCDriverVarsDevice::createVariables())
        return false;
    for (int c = 1; c <= 4; ++c) {
        addTujekChannelBlocks(*this, c);
        addTujekChannelDemands(*this, c);
        addTujekChannelEnergies(*this, c);
    }
    for (int c = 1; c <= 4; ++c)
        for (int s = 1; s <= 3; ++s)
            addTujekSubChannelEnergies(*this, c, s);
    addTujekVoltages(*this);
    addTujekHarmonics(*this);
    addTujekOutputsAndSpectra(*this);
    setTujekFlags(*this);
    applyDisplayFormats();
    return true;
}

bool XCDriverVarsDeviceTUJEK::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    if (!XCDriverVarsDevice::getVariableInfoWithRange(code, info))
        return false;
    info.enumTexts.clear();
    info.enumValues.clear();
    info.freeRange = 1;
    if (code >= kCodeDO1 && code <= kCodeDO4) {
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
