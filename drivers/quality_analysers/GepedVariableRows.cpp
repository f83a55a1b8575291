#include "drivers/quality_analysers/GepedVariableRows.h"

#include "model/tables/BuilderParts.h"
#include "model/tables/XCDriverVars.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariable.h"

namespace {

enum GepedUnit : int32_t {
    GepedNoUnit = 0,
    GepedVolt = 1,
    GepedAmpere = 2,
    GepedVoltAmpere = 3,
    GepedWatt = 4,
    GepedVarL = 5,
    GepedVarC = 6,
    GepedPF = 7,
    GepedHertz = 8,
    GepedPercent = 9,
    GepedWh = 10,
    GepedVarLh = 11,
    GepedVarCh = 12
};

const int32_t kGepedDouble = XCVSValue::TypeDOUBLE;
const int32_t kGepedByte = XCVSValue::TypeBYTE;
const int32_t kGepedNotStored = XCDriverVars::kNotStored;

// The phase labels P1, P2, P3 and P123.
int32_t gepedPhaseLabel(int p) {
    return 152 + p;
}

// The columns of one group of three phase variables.
struct GepedPhaseRow {
    const wchar_t* name; // printf format with the phase as %d
    int32_t textId;      // description: text, " ", phase label, tail
    const char* tail;
    int32_t type, aggregation, unit, factor, decimals, stdType;
    int32_t stdCodes[3];
};

void addGepedPhaseRow(XCDriverVars& t, uint32_t code, const GepedPhaseRow& r) {
    for (int p = 1; p <= 3; ++p) {
        TextDescription d;
        d.id(r.textId).text(" ").id(gepedPhaseLabel(p));
        if (r.tail)
            d.text(r.tail);
        t.addVariable(code + p - 1, VariableName(r.name, p), d.c_str(), r.type, r.aggregation, r.unit,
                      r.factor, r.decimals, r.stdType, r.stdCodes[p - 1]);
    }
}

} // namespace

namespace GepedVariableRows {

void addVoltages(XCDriverVars& t, uint32_t phases, uint32_t pairs) {
    addGepedPhaseRow(
        t, phases,
        {L"VI%d", 157, nullptr, kGepedDouble, AggregationAverage, GepedVolt, 0, 2, StoreQuality, {4, 5, 6}});
    static const wchar_t* const names[] = {L"VI12", L"VI23", L"VI31"};
    static const char* const second[] = {"2", "3", "1"};
    for (int p = 1; p <= 3; ++p) {
        TextDescription d;
        d.id(157).text(" ").id(gepedPhaseLabel(p)).text(second[p - 1]);
        t.addVariable(pairs + p - 1, names[p - 1], d.c_str(), kGepedDouble, AggregationAverage, GepedVolt, 0,
                      1, StoreQuality, p - 1);
    }
}

void addCurrents(XCDriverVars& t, uint32_t code) {
    addGepedPhaseRow(t, code,
                     {L"AI%d",
                      160,
                      nullptr,
                      kGepedDouble,
                      AggregationAverage,
                      GepedAmpere,
                      0,
                      3,
                      StoreQuality,
                      {8, 9, 10}});
}

void addPowers(XCDriverVars& t, uint32_t code, uint32_t exported) {
    const int32_t D = kGepedDouble, A = AggregationAverage, F = AggregationPfAverage, Q = StoreQuality;
    const GepedPhaseRow rows[] = {
        {L"API%d", 24501, nullptr, D, A, GepedWatt, 3, 3, Q, {12, 14, 16}},
        {L"CPI%d", 142, nullptr, D, A, GepedVarC, 3, 3, Q, {28, 30, 32}},
        {L"IPI%d", 145, nullptr, D, A, GepedVarL, 3, 3, Q, {20, 22, 24}},
        {L"PFI%d", 163, nullptr, D, F, GepedPF, 0, 2, 0, {36, 38, 40}},
        {L"NAPI%d", 24501, " -", D, A, GepedWatt, 3, 3, Q, {13, 15, 17}},
        {L"NCPI%d", 142, " -", D, A, GepedVarC, 3, 3, Q, {29, 31, 33}},
        {L"NIPI%d", 145, " -", D, A, GepedVarL, 3, 3, Q, {21, 23, 25}},
        {L"NPFI%d", 163, " -", D, F, GepedPF, 0, 2, 0, {37, 39, 41}},
    };
    for (int i = 0; i < 4; ++i)
        addGepedPhaseRow(t, code + 3 * i, rows[i]);
    for (int i = 0; i < 4; ++i)
        addGepedPhaseRow(t, exported + 3 * i, rows[4 + i]);
}

void addDistortion(XCDriverVars& t, uint32_t code) {
    addGepedPhaseRow(t, code,
                     {L"DVI%d",
                      923,
                      nullptr,
                      kGepedDouble,
                      AggregationAverage,
                      GepedPercent,
                      0,
                      2,
                      StoreSpecial,
                      {52, 53, 54}});
    addGepedPhaseRow(t, code + 3,
                     {L"DAI%d",
                      924,
                      nullptr,
                      kGepedDouble,
                      AggregationAverage,
                      GepedPercent,
                      0,
                      2,
                      StoreSpecial,
                      {1012, 1013, 1014}});
}

void addAlarmEvents(XCDriverVars& t, uint32_t code) {
    const wchar_t* const names[] = {L"ALEVEI%d", L"ALEVES%d", L"ALEVEO%d"};
    for (int i = 0; i < 3; ++i)
        addGepedPhaseRow(t, code + 3 * i,
                         {names[i],
                          33021 + i,
                          nullptr,
                          kGepedDouble,
                          AggregationLast,
                          GepedNoUnit,
                          0,
                          0,
                          kGepedNotStored,
                          {-1, -1, -1}});
}

void addApparent(XCDriverVars& t, uint32_t code) {
    t.addVariable(code, L"VAI", TextDescription().id(139).c_str(), kGepedDouble, AggregationAverage,
                  GepedVoltAmpere, 3, 3, StoreQuality, 45);
    t.addVariable(code + 1, L"NVAI", TextDescription().id(139).text(" -").c_str(), kGepedDouble,
                  AggregationAverage, GepedVoltAmpere, 3, 3, StoreQuality, 1022);
}

void addFrequency(XCDriverVars& t, uint32_t code) {
    t.addVariable(code, L"HZI", TextDescription().id(135).c_str(), kGepedDouble, AggregationAverage,
                  GepedHertz, 0, 2, StoreSpecial, 44);
}

void addEnergies(XCDriverVars& t, uint32_t code) {
    struct Energy {
        const wchar_t* name;
        int32_t textId, unit, stdCode;
    };
    static const Energy energies[] = {{L"AE", 24500, GepedWh, 46},   {L"CE", 168, GepedVarCh, 50},
                                      {L"IE", 167, GepedVarLh, 48},  {L"NAE", 207, GepedWh, 47},
                                      {L"NCE", 213, GepedVarCh, 51}, {L"NIE", 210, GepedVarLh, 49}};
    for (int i = 0; i < 6; ++i) {
        const Energy& e = energies[i];
        t.addVariable(code + i, e.name, TextDescription().id(e.textId).c_str(), kGepedDouble,
                      AggregationDifferential, e.unit, 3, 3, StoreQuality, e.stdCode);
        t.addVariable(code + 6 + i, VariableName(L"%lsB", e.name),
                      TextDescription().id(e.textId).text(" ").id(34452).c_str(), kGepedDouble,
                      AggregationFirst, e.unit, 3, 3, kGepedNotStored, -1);
        t.addVariable(code + 12 + i, VariableName(L"%lsE", e.name),
                      TextDescription().id(e.textId).text(" ").id(34453).c_str(), kGepedDouble,
                      AggregationLast, e.unit, 3, 3, kGepedNotStored, -1);
    }
}

void addPhaseAngles(XCDriverVars& t, uint32_t code) {
    t.addVariable(code, L"FDV12",
                  TextDescription().id(33020).text(" ").id(gepedPhaseLabel(1)).text("2").c_str(),
                  kGepedDouble, AggregationLast, GepedNoUnit, 0, 2, kGepedNotStored, -1);
    t.addVariable(code + 1, L"FDV13",
                  TextDescription().id(33020).text(" ").id(gepedPhaseLabel(1)).text("3").c_str(),
                  kGepedDouble, AggregationLast, GepedNoUnit, 0, 2, kGepedNotStored, -1);
    addGepedPhaseRow(t, code + 2,
                     {L"FDVI%d",
                      33019,
                      nullptr,
                      kGepedDouble,
                      AggregationLast,
                      GepedNoUnit,
                      0,
                      2,
                      kGepedNotStored,
                      {-1, -1, -1}});
}

void addFactorsK(XCDriverVars& t, uint32_t code) {
    static const wchar_t* const names[] = {L"KDV", L"KAV", L"KDA", L"KAA"};
    for (int i = 0; i < 4; ++i)
        t.addVariable(code + i, names[i], TextDescription().id(33079 + i).c_str(), kGepedDouble,
                      AggregationAverage, GepedNoUnit, 0, 3, kGepedNotStored, -1);
}

void addHarmonics(XCDriverVars& t, uint32_t first, uint32_t orders, bool current) {
    const wchar_t* const letter = current ? L"A" : L"V";
    const int32_t base = current ? 650 : 500;
    for (int p = 1; p <= 3; ++p) {
        TextDescription d;
        d.id(current ? 819 : 818).text(" ").id(gepedPhaseLabel(p));
        t.addVariable(first + p - 1, VariableName(L"ARM1%ls%d", letter, p), d.c_str(), kGepedDouble,
                      AggregationAverage, current ? GepedAmpere : GepedVolt, 0, current ? 3 : 1, StoreQuality,
                      base + 50 * (p - 1));
    }
    for (int k = 2; k <= 50; ++k)
        for (int p = 1; p <= 3; ++p) {
            TextDescription d;
            d.param(current ? 814 : 813, k).text(" ").id(gepedPhaseLabel(p));
            t.addVariable(orders + 3 * (k - 2) + p - 1, VariableName(L"ARM%d%ls%d", k, letter, p), d.c_str(),
                          kGepedDouble, AggregationAverage, GepedPercent, 0, 2, StoreQuality,
                          base + 50 * (p - 1) + k - 1);
        }
}

void addWaveForms(XCDriverVars& t, uint32_t code, const wchar_t* stem) {
    addGepedPhaseRow(t, code,
                     {VariableName(L"%lsV%%d", stem),
                      33075,
                      nullptr,
                      kGepedByte,
                      AggregationSamples,
                      GepedVolt,
                      0,
                      3,
                      kGepedNotStored,
                      {-1, -1, -1}});
    addGepedPhaseRow(t, code + 3,
                     {VariableName(L"%lsA%%d", stem),
                      33076,
                      nullptr,
                      kGepedByte,
                      AggregationSamples,
                      GepedAmpere,
                      0,
                      3,
                      kGepedNotStored,
                      {-1, -1, -1}});
}

void addHarmonicRates(XCDriverVars& t, uint32_t code) {
    addGepedPhaseRow(t, code,
                     {L"ARMV%d",
                      808,
                      nullptr,
                      kGepedByte,
                      AggregationLast,
                      GepedPercent,
                      0,
                      2,
                      kGepedNotStored,
                      {-1, -1, -1}});
    addGepedPhaseRow(t, code + 3,
                     {L"ARMA%d",
                      809,
                      nullptr,
                      kGepedByte,
                      AggregationAverage,
                      GepedPercent,
                      0,
                      2,
                      kGepedNotStored,
                      {-1, -1, -1}});
}

void addHarmonicEvent(XCDriverVars& t, uint32_t code, int phase) {
    TextDescription d;
    d.id(32680).text(" - ").id(32209);
    if (phase > 0)
        d.text(" ").id(gepedPhaseLabel(phase));
    t.addVariable(code, phase > 0 ? VariableName(L"HEVQ%d", phase) : VariableName(L"HXEVQ"), d.c_str(),
                  kGepedByte, AggregationDiscrete, GepedPercent, 0, 2, kGepedNotStored, -1);
}

void addEventFlagAndRecords(XCDriverVars& t, uint32_t teve, uint32_t ner) {
    t.addVariable(teve, L"TEVE", TextDescription().id(32680).c_str(), kGepedByte, AggregationDiscrete,
                  GepedNoUnit, 0, 0, kGepedNotStored, -1);
    t.addVariable(ner, L"NER", TextDescription().text("NER").c_str(), kGepedDouble, AggregationLast,
                  GepedNoUnit, 0, 0, StoreSpecial, 366);
}

void setFlags(XCDriverVars& t, uint32_t first, uint32_t last, std::initializer_list<int32_t> bits) {
    for (uint32_t code = first; code <= last; ++code)
        if (XCVSVariable* v = t.getVariable(code))
            setFlagList(*v, bits);
}

void setDecimals(XCDriverVars& t, uint32_t first, uint32_t last, int32_t decimals) {
    for (uint32_t code = first; code <= last; ++code)
        if (XCVSVariable* v = t.getVariable(code))
            v->setDisplayDecimalsAlias(decimals);
}

void setUserUnit(XCDriverVars& t, uint32_t first, uint32_t last, const wchar_t* unit) {
    const int32_t code = getUserUnitCode(XCWString(unit));
    for (uint32_t c = first; c <= last; ++c)
        if (XCVSVariable* v = t.getVariable(c))
            v->setUnits(code);
}

} // namespace GepedVariableRows
