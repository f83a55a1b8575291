#include "drivers/energy_meters/XCDriverVarsDeviceKOVU.h"

#include "drivers/energy_meters/BillingMeterTable.h"
#include "model/tables/BuilderParts.h"
#include "model/values/XCVSValue.h"

namespace {

namespace BT = BillingMeterTable;

const int32_t kKovuNotStored = XCDriverVars::kNotStored;

// The instantaneous values per phase and total, from code 8 (the phase
// voltages and the line voltages come first).
const BT::BillingPhaseGroup kKovuPhaseGroups[6] = {
    {L"AI", 160, AggregationAverage, 2, 0, 3, 0x1000, {8, 9, 10, -1}},
    {L"VAI", 139, AggregationAverage, 3, 3, 3, 0, {1009, 1010, 1011, -1}},
    {L"API", 24501, AggregationAverage, 4, 3, 3, 0, {12, 14, 16, -1}},
    {L"CPI", 142, AggregationAverage, 6, 3, 3, 0, {28, 30, 32, -1}},
    {L"IPI", 145, AggregationAverage, 5, 3, 3, 0, {20, 22, 24, -1}},
    {L"PFI", 163, AggregationPfAverage, 7, 0, 2, 0, {36, 38, 40, -1}},
};

const BT::BillingPhaseGroup kKovuVoltages = {L"VI", 157, AggregationAverage, 1, 0, 1, 0x1000, {4, 5, 6, -1}};
const int32_t kKovuLineVoltageStore[4] = {0, 1, 2, -1};

} // namespace

XCDriverVarsDeviceKOVU::XCDriverVarsDeviceKOVU() = default;

XCDriverVarsDeviceKOVU::~XCDriverVarsDeviceKOVU() = default;

bool XCDriverVarsDeviceKOVU::createVariables() {
    if (!XCDriverVarsDevice::createVariables())
        return false;
    BT::addPhaseGroup(*this, kVI1, kKovuVoltages, true, L"");
    BT::addLineVoltages(*this, kVI12, L"", 0x1000, kKovuLineVoltageStore);
    for (uint32_t g = 0; g < 6; ++g)
        BT::addPhaseGroup(*this, kAI1 + 4 * g, kKovuPhaseGroups[g], true, L"");
    addVariable(kHZI, L"HZI", TextDescription().id(135).c_str(), XCVSValue::TypeDOUBLE, AggregationAverage, 8,
                0, 1, 0x5000, 44);
    BT::addFlagBits(*this, kVI1, kHZI, {2, 4, 5, 6});

    // The energies of each phase and their total, then the readings at the
    // period's first and last moment of all of them.
    for (int e = 0; e < 6; ++e)
        for (int phase = 0; phase < 4; ++phase) {
            const BT::BillingEnergy& energy = BT::kEnergies[e];
            const uint32_t at = static_cast<uint32_t>(4 * e + phase);
            const wchar_t* digit = phase < 3 ? phaseDigit(phase + 1) : L"";
            TextDescription plain, first, last;
            BT::describeEnergy(plain, e, phase, 0);
            BT::describeEnergy(first, e, phase, 34452);
            BT::describeEnergy(last, e, phase, 34453);
            const int32_t stdCode = phase < 3 ? 1023 + e + 100 * phase : 890 + e;
            addVariable(kAE1 + at, VariableName(L"%ls%ls", energy.name, digit), plain.c_str(),
                        XCVSValue::TypeDOUBLE, AggregationDifferential, energy.unit, 3, 3, 0x7000, stdCode);
            addVariable(kAE1 + 24 + at, VariableName(L"%ls%lsB", energy.name, digit), first.c_str(),
                        XCVSValue::TypeDOUBLE, AggregationFirst, energy.unit, 3, 3, kKovuNotStored, -1);
            addVariable(kAE1 + 48 + at, VariableName(L"%ls%lsE", energy.name, digit), last.c_str(),
                        XCVSValue::TypeDOUBLE, AggregationLast, energy.unit, 3, 3, kKovuNotStored, -1);
        }
    BT::addFlagBits(*this, kAE1, kAE1 + 23, {2, 4, 5, 6});
    for (uint32_t e = 0; e < 6; ++e)
        BT::addFlagBits(*this, kAE1 + 4 * e + 3, kAE1 + 4 * e + 3, {19});
    BT::addFlagBits(*this, kAE1 + 24, kAE1 + 71, {5, 6});

    BT::addContractEnergyVariables(*this, kFirstContractEnergy, XCVSValue::TypeBYTE);
    BT::addBillingVariables(*this, kFirstBilling, AggregationLast);
    applyDisplayFormats();
    return true;
}

bool XCDriverVarsDeviceKOVU::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    if (!XCDriverVarsDevice::getVariableInfoWithRange(code, info))
        return false;
    BT::setBillingRange(info, code >= kDO1 && code < kDO1 + 4);
    return true;
}
