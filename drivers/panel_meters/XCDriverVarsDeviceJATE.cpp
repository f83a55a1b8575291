/*
 * Builds an energy meter's variable table from six register rows, each expanded into a total,
 * three tariffs and eight period readings. createVariables then adds the partial counters, active
 * tariff, outputs, inputs and pulse counters by fixed code, and finally sets flags and display
 * formats by code range. Those ranges rely on the codes in the register rows, so the rows, the
 * header's code constants and the ranges must change together.
 */
#include "drivers/panel_meters/XCDriverVarsDeviceJATE.h"

#include "drivers/panel_meters/MeterTableRules.h"
#include "model/tables/BuilderParts.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"

namespace {

// One energy register: its codes (total, tariffs 1 to 3, the beginning
// readings of the total and the tariffs, the end readings), record codes
// (total, tariffs) and partial counter.
struct JateRegister {
    const wchar_t* name;
    int32_t unit;
    int32_t text;
    uint32_t total;
    uint32_t tariffs[3];
    uint32_t begin; // total, then tariffs 1 to 3
    uint32_t end;
    int32_t stdTotal;
    int32_t stdTariffs[3];
    int32_t partialText;
};

// One unit per kind of energy; both directions share it, so AE and NAE both use 10.
enum : int32_t { kJateWh = 10, kJateVarLh = 11, kJateVarCh = 12 };

// In the order the registers are added.
const JateRegister kJateRegisters[] = {
    {L"AE", kJateWh, 24500, 0, {6, 12, 18}, 24, 48, 2072, {2000, 2008, 2016}, 24525},
    {L"NAE", kJateWh, 207, 3, {9, 15, 21}, 36, 60, 2076, {2004, 2012, 2020}, 33864},
    {L"IE", kJateVarLh, 167, 2, {7, 13, 19}, 32, 56, 2073, {2001, 2009, 2017}, 33862},
    {L"NIE", kJateVarLh, 210, 5, {11, 17, 23}, 44, 68, 2077, {2005, 2013, 2021}, 33866},
    {L"CE", kJateVarCh, 168, 1, {8, 14, 20}, 28, 52, 2074, {2002, 2010, 2018}, 33860},
    {L"NCE", kJateVarCh, 213, 4, {10, 16, 22}, 40, 64, 2078, {2006, 2014, 2022}, 33865},
};

// The partial counters, in code order from 72.
const wchar_t* const kJatePartialOrder[] = {L"AE", L"CE", L"IE", L"NAE", L"NCE", L"NIE"};

// Indexed by tariff - 1, so tariff 2 takes text 219.
const int32_t kJateTariffText[3] = {216, 219, 222};

// The register's text, the tariff's (0 none) and the reading's (0 none),
// each after a literal " ".
XCString jateDescription(int32_t text, int tariff, int32_t reading) {
    TextDescription d;
    d.id(text);
    if (tariff > 0)
        d.text(" ").id(kJateTariffText[tariff - 1]);
    if (reading != 0)
        d.text(" ").id(reading);
    // Returned as a string of its own, because d and the buffer behind c_str() end with this
    // function.
    return XCString(d.c_str());
}

} // namespace

XCDriverVarsDeviceJATE::XCDriverVarsDeviceJATE() = default;

XCDriverVarsDeviceJATE::~XCDriverVarsDeviceJATE() = default;

bool XCDriverVarsDeviceJATE::createVariables() {
    if (!XCDriverVarsDevice::createVariables())
        return false;
    for (const JateRegister& r : kJateRegisters) {
        // Tariff codes and record codes come from the row because no single step fits all
        // registers: CE's total comes before IE's (1 and 2), but its tariff 1 comes after (8 and
        // 7). IE's tariff 2, "IET2", gets code 13 and record code 2009.
        for (int t = 1; t <= 3; ++t)
            addVariable(r.tariffs[t - 1], VariableName(L"%lsT%d", r.name, t).c_str(),
                        jateDescription(r.text, t, 0).data(), XCVSValue::TypeDOUBLE, AggregationDifferential,
                        r.unit, 3, 3, StoreEnergy, r.stdTariffs[t - 1]);
        addVariable(r.total, r.name, jateDescription(r.text, 0, 0).data(), XCVSValue::TypeDOUBLE,
                    AggregationDifferential, r.unit, 3, 3, StoreEnergy, r.stdTotal);
        // The readings of the total (tariff 0) and of the tariffs.
        for (const bool atBegin : {true, false})
            for (int t = 0; t <= 3; ++t) {
                // Each group of readings takes four consecutive codes, the total first. NAE's
                // tariff 2 at the beginning is 36 + 2 = 38, "NAET2B"; IE's tariff 3 at the end is
                // 56 + 3 = 59, "IET3E".
                const uint32_t code = (atBegin ? r.begin : r.end) + static_cast<uint32_t>(t);
                const wchar_t* suffix = atBegin ? L"B" : L"E";
                const VariableName name = t == 0 ? VariableName(L"%ls%ls", r.name, suffix)
                                                 : VariableName(L"%lsT%d%ls", r.name, t, suffix);
                addVariable(code, name.c_str(), jateDescription(r.text, t, atBegin ? 34452 : 34453).data(),
                            XCVSValue::TypeDOUBLE, atBegin ? AggregationFirst : AggregationLast, r.unit, 3, 3,
                            kNotStored, -1);
            }
    }
    // The partial codes follow kJatePartialOrder, not the order of the register rows, so each is
    // matched by name: i = 1 finds CE and adds "PCE" under code 73. A name missing from the rows
    // would silently leave its code without a variable.
    for (uint32_t i = 0; i < 6; ++i)
        for (const JateRegister& r : kJateRegisters)
            if (XCWString(r.name).equals(kJatePartialOrder[i]))
                addVariable(kCodePartial + i, VariableName(L"P%ls", r.name).c_str(),
                            TextDescription().id(r.partialText).c_str(), XCVSValue::TypeDOUBLE,
                            AggregationDifferential, r.unit, 3, 3, kNotStored, -1);
    addVariable(kCodeActiveTariff, L"ACTTARIFF", nullptr, XCVSValue::TypeBYTE, AggregationLast, 0, 0, 0,
                kNotStored, -1);
    for (uint32_t n = 1; n <= 2; ++n)
        addVariable(kCodeDO1 + n - 1, VariableName(L"DO%u", n).c_str(),
                    TextDescription().param(573, n).c_str(), XCVSValue::TypeBYTE, AggregationLast, 0, 0, 0,
                    kNotStored, 0);
    for (uint32_t n = 1; n <= 2; ++n)
        addVariable(kCodeDI1 + n - 1, VariableName(L"DI%u", n).c_str(),
                    TextDescription().param(572, n).c_str(), XCVSValue::TypeBYTE, AggregationLast, 0, 0, 0,
                    kNotStored, 0);
    // The running pulse counters are stored, C1 under record code 1750 and C2 under 1751.
    for (uint32_t n = 1; n <= 2; ++n)
        addVariable(kCodeC1 + n - 1, VariableName(L"C%u", n).c_str(),
                    TextDescription().param(32065, n).c_str(), XCVSValue::TypeDOUBLE, AggregationDifferential,
                    0, 0, 0, StoreQuality, static_cast<int32_t>(1749 + n));
    // The readings follow the two counters: C1B and C2B get codes 85 and 86, C1E and C2E get 87
    // and 88, which is kCodeLast.
    for (const bool atBegin : {true, false})
        for (uint32_t n = 1; n <= 2; ++n)
            addVariable(kCodeC1 + 2 + (atBegin ? 0 : 2) + n - 1,
                        VariableName(L"C%u%ls", n, atBegin ? L"B" : L"E").c_str(),
                        TextDescription().param(32065, n).text(" ").id(atBegin ? 34452 : 34453).c_str(),
                        XCVSValue::TypeDOUBLE, atBegin ? AggregationFirst : AggregationLast, 0, 0, 0,
                        kNotStored, -1);
    // These seven calls cover codes 0 to 88 without gap or overlap; a code added or moved needs
    // its place in one of them. Running values, period readings (24 to 71 and 85 to 88), partial
    // counters and digital signals each get their own set of bits.
    setMeterFlags(*this, 0, 23, {2, 4, 5, 6});
    setMeterFlags(*this, 24, 71, {5, 6});
    setMeterFlags(*this, kCodePartial, kCodeActiveTariff, {2, 4});
    setMeterFlags(*this, kCodeDO1, kCodeDO1 + 1, {2, 4, 3});
    setMeterFlags(*this, kCodeDI1, kCodeDI1 + 1, {2, 4});
    setMeterFlags(*this, kCodeC1, kCodeC1 + 1, {2, 4, 5, 6});
    setMeterFlags(*this, kCodeC1 + 2, kCodeLast, {5, 6});
    // Runs before the call below, so that the single decimal is the last setting made for codes 0
    // to 78; the energies are otherwise declared with 3 decimals.
    applyDisplayFormats();
    // Every energy value, and the active tariff, shows 1 decimal.
    setMeterDisplayDecimals(*this, 0, kCodeActiveTariff, 1);
    return true;
}

bool XCDriverVarsDeviceJATE::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    if (!XCDriverVarsDevice::getVariableInfoWithRange(code, info))
        return false;
    // True for codes 79 to 82 only, the two outputs and two inputs; this relies on the four codes
    // being adjacent, just before kCodeC1.
    setMeterRange(info, code >= kCodeDO1 && code < kCodeC1);
    return true;
}
