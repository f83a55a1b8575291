#include "drivers/energy_meters/XCDriverVarsDeviceHEMUN.h"

#include "drivers/energy_meters/BillingMeterTable.h"
#include "model/tables/BuilderParts.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"

namespace {

namespace BT = BillingMeterTable;

const int32_t kHemunNotStored = XCDriverVars::kNotStored;

// The phase groups of the first part: (first code, group, with a total).
struct HemunGroup {
    uint32_t first;
    BT::BillingPhaseGroup group;
    bool withTotal;
};

const HemunGroup kHemunGroups[] = {
    {0, {L"VI", 157, AggregationAverage, 1, 0, 1, 0x1000, {4, 5, 6, -1}}, false},
    {3, {L"AI", 160, AggregationAverage, 2, 0, 2, 0x1000, {8, 9, 10, -1}}, false},
    {6, {L"VAI", 35119, AggregationAverage, 3, 3, 3, 0, {1009, 1010, 1011, -1}}, true},
    {10, {L"API", 35116, AggregationAverage, 4, 3, 3, 0, {12, 14, 16, -1}}, true},
    {14, {L"CPI", 35117, AggregationAverage, 6, 3, 3, 0, {28, 30, 32, -1}}, true},
    {18, {L"IPI", 35118, AggregationAverage, 5, 3, 3, 0, {20, 22, 24, -1}}, true},
    {22, {L"NCPI", 35123, AggregationAverage, 6, 3, 3, 0, {29, 31, 33, -1}}, true},
    {26, {L"NIPI", 35124, AggregationAverage, 5, 3, 3, 0, {21, 23, 25, -1}}, true},
    {30, {L"NAPI", 35122, AggregationAverage, 4, 3, 3, 0x1000, {13, 15, 17, 19}}, true},
    {34, {L"NVAI", 35125, AggregationAverage, 3, 3, 3, 0, {1019, 1020, 1021, 1022}}, true},
    {38, {L"NPFI", 35127, AggregationPfAverage, 7, 0, 2, 0, {37, 39, 41, -1}}, false},
    {41, {L"PFI", 35121, AggregationPfAverage, 7, 0, 2, 0, {36, 38, 40, -1}}, false},
};

// The values read over IEC, stored under store type -8 with the codes
// 7..31 (the energies 1..6 and the frequency 27 are added apart).
const HemunGroup kHemunIecGroups[] = {
    {1096, {L"AI", 160, AggregationAverage, 2, 0, 2, -8, {11, 12, 13, 14}}, true},
    {1100, {L"API", 24501, AggregationAverage, 4, 3, 2, -8, {15, 16, 17, 18}}, true},
    {1104, {L"RPI", 400, AggregationAverage, 18, 3, 2, -8, {19, 20, 21, 22}}, true},
    {1108, {L"PFI", 163, AggregationPfAverage, 7, 0, 2, -8, {23, 24, 25, 26}}, true},
    {1113, {L"VI", 157, AggregationAverage, 1, 0, 1, -8, {28, 29, 30, 31}}, true},
};
const int32_t kHemunIecLineVoltageStore[4] = {7, 8, 9, 10};

// Adds the six energy totals with their first and last readings at the
// codes given, the names with the suffix.
void hemunEnergies(XCDriverVars& table, const uint32_t codes[3], const wchar_t* suffix, int32_t decimals,
                   int32_t stdType, int32_t firstStdCode) {
    for (int e = 0; e < 6; ++e) {
        const BT::BillingEnergy& energy = BT::kEnergies[e];
        TextDescription plain, first, last;
        BT::describeEnergy(plain, e, 3, 0);
        BT::describeEnergy(first, e, 3, 34452);
        BT::describeEnergy(last, e, 3, 34453);
        const uint32_t at = static_cast<uint32_t>(e);
        table.addVariable(codes[0] + at, VariableName(L"%ls%ls", energy.name, suffix), plain.c_str(),
                          XCVSValue::TypeDOUBLE, AggregationDifferential, energy.unit, 3, decimals, stdType,
                          firstStdCode + e);
        table.addVariable(codes[1] + at, VariableName(L"%lsB%ls", energy.name, suffix), first.c_str(),
                          XCVSValue::TypeDOUBLE, AggregationFirst, energy.unit, 3, decimals, kHemunNotStored,
                          -1);
        table.addVariable(codes[2] + at, VariableName(L"%lsE%ls", energy.name, suffix), last.c_str(),
                          XCVSValue::TypeDOUBLE, AggregationLast, energy.unit, 3, decimals, kHemunNotStored,
                          -1);
    }
}

void hemunDisable(XCDriverVars& table, uint32_t code) {
    if (XCVSVariable* v = table.getVariable(code))
        v->disable();
}

} // namespace

XCDriverVarsDeviceHEMUN::XCDriverVarsDeviceHEMUN() = default;

XCDriverVarsDeviceHEMUN::~XCDriverVarsDeviceHEMUN() = default;

bool XCDriverVarsDeviceHEMUN::createVariables() {
    if (!XCDriverVarsDevice::createVariables())
        return false;
    for (const HemunGroup& g : kHemunGroups)
        BT::addPhaseGroup(*this, g.first, g.group, g.withTotal, L"");
    BT::addFlagBits(*this, 0, 43, {2, 4, 5, 6});
    const uint32_t energies[3] = {44, 50, 56};
    hemunEnergies(*this, energies, L"", 3, 0x7000, 890);
    BT::addFlagBits(*this, 44, 49, {2, 4, 5, 6, 19});
    BT::addFlagBits(*this, 50, 61, {5, 6});

    BT::addContractEnergyVariables(*this, kFirstContractEnergy, XCVSValue::TypeDOUBLE);
    BT::addBillingVariables(*this, kFirstBilling, AggregationLast);

    for (uint32_t i = 0; i < 4; ++i) {
        const int32_t n = static_cast<int32_t>(i + 1);
        addVariable(kDI1 + i, VariableName(L"DI%d", n), TextDescription().param(572, n).c_str(),
                    XCVSValue::TypeDOUBLE, AggregationLast, 0, 0, 0, kHemunNotStored, -1);
        addVariable(kC1 + i, VariableName(L"C%d", n), TextDescription().param(32065, n).c_str(),
                    XCVSValue::TypeDOUBLE, AggregationDifferential, 0, 0, 0, 0x1000, 1750 + n - 1);
    }
    BT::addFlagBits(*this, kDI1, kDI1 + 3, {2, 4});
    BT::addFlagBits(*this, kC1, kC1 + 3, {2, 3, 4, 5, 6});

    const uint32_t iecEnergies[3] = {kFirstIec, 1117, 1123};
    hemunEnergies(*this, iecEnergies, L"IEC", 2, -8, 1);
    BT::addLineVoltages(*this, 1092, L"IEC", -8, kHemunIecLineVoltageStore);
    for (const HemunGroup& g : kHemunIecGroups)
        BT::addPhaseGroup(*this, g.first, g.group, g.withTotal, L"IEC");
    addVariable(1112, L"HZIIEC", TextDescription().id(135).c_str(), XCVSValue::TypeDOUBLE, AggregationAverage,
                8, 0, 1, -6, 27);
    BT::addFlagBits(*this, kFirstIec, kLastIec, {5, 6});

    // Created disabled: every IEC value; tariffs 7..9 of every contract
    // family (the contract energies and the 25 closing families); tariffs
    // 1..6 of the export energies of contracts 1 and 2 and of the import
    // energies of contract 3.
    for (uint32_t code = kFirstIec; code <= kLastIec; ++code)
        hemunDisable(*this, code);
    const uint32_t families = BT::kContractEnergyCount / BT::kFamilyMembers;
    for (uint32_t f = 0; f < families + 25; ++f) {
        const uint32_t base = f < families
                                  ? kFirstContractEnergy + f * BT::kFamilyMembers
                                  : kFirstBilling + BT::kFirstFamily + (f - families) * BT::kFamilyMembers;
        for (uint32_t c = 0; c < 3; ++c)
            for (uint32_t t = 6; t < 9; ++t)
                hemunDisable(*this, base + 10 * c + t);
    }
    // Contract energy families: 0 AEC, 1 NAEC, 2 IE1QC, 3 CE2QC, 4 IE3QC, 5 CE4QC.
    const struct {
        uint32_t family;
        uint32_t contract;
    } oneWay[9] = {{1, 0}, {3, 0}, {4, 0}, {1, 1}, {3, 1}, {4, 1}, {0, 2}, {2, 2}, {5, 2}};
    for (const auto& row : oneWay)
        for (uint32_t t = 0; t < 6; ++t)
            hemunDisable(*this,
                         kFirstContractEnergy + row.family * BT::kFamilyMembers + 10 * row.contract + t);
    applyDisplayFormats();
    return true;
}

bool XCDriverVarsDeviceHEMUN::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    if (!XCDriverVarsDevice::getVariableInfoWithRange(code, info))
        return false;
    BT::setBillingRange(info, code >= kDO1 && code < kDO1 + 4);
    return true;
}
