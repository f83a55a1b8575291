/*
 * Builds two related meter tables by calling the base class's builders with bit masks that select
 * value types and phases. Both start with the base variables and share one helper for inputs and
 * outputs. The CPM table adds extremes, power, energy, capacity and reset commands; the other
 * keeps to instantaneous values and adds two pulse weights. Both treat ranges alike.
 */
#include "drivers/panel_meters/XCDriverVarsDeviceNIFIR.h"

#include "drivers/panel_meters/MeterTableRules.h"
#include "model/tables/BuilderParts.h"
#include "model/values/XCVSFlagSet.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"

namespace {

// Value-type selectors of the builders: bit 1 instantaneous, 2 maximum, 3
// minimum; the phase selector's bit 4 is the three-phase total.
const int32_t kNifirInstant = 1 << 1;
// Bits 1, 2 and 3 together, 2 + 4 + 8 = 14: one builder call adds the instantaneous value, the
// maximum and the minimum.
const int32_t kNifirExtremes = (1 << 1) | (1 << 2) | (1 << 3);
const int32_t kNifirTotal = 1 << 4;

// The inputs, outputs and output modes both meters have.
void addNifirInputsAndOutputs(XCDriverVarsDevice& table) {
    // A change here alters both tables. Each call covers numbers 1 and 2.
    table.addDigitalInputVariables(1, 2);
    table.addDigitalOutputVariables(1, 2, true);
    table.addDigitalOutputModeVariables(1, 2);
}

} // namespace

XCDriverVarsDeviceNIFIRCPM::XCDriverVarsDeviceNIFIRCPM() = default;

XCDriverVarsDeviceNIFIRCPM::~XCDriverVarsDeviceNIFIRCPM() = default;

bool XCDriverVarsDeviceNIFIRCPM::createVariables() {
    // When the base table fails, nothing of this meter is added and the caller gets false.
    if (!XCDriverVarsDevice::createVariables())
        return false;
    addVoltageVariables(kNifirExtremes, kNifirTotal, 1, true, false);
    addCurrentVariables(kNifirExtremes, kNifirTotal, 1, true, false);
    addActivePowerVariables(kNifirExtremes, kNifirTotal, 1, 3, true, false);
    // Both directions; the plain energy and its readings at the beginning
    // and the end of each record period; no tariff, no contract.
    addActiveEnergyVariables(kNifirTotal, 3, 7, 0, 0, 0, 0, 3, true, XCVSFlagSet(), false, false);
    // Unlike the calls above, this one takes no value-type or phase mask.
    addCapacityVariables(3, 1, true);
    addNifirInputsAndOutputs(*this);
    // RSTENERGY, RSTMAXMIN and RSTCAPACITY.
    addResetCommandVariables((1 << 1) | (1 << 4) | (1 << 5));
    return true;
}

bool XCDriverVarsDeviceNIFIRCPM::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    if (!XCDriverVarsDevice::getVariableInfoWithRange(code, info))
        return false;
    // False for every code: this table singles out no off/on choice, unlike tables that pass a
    // test on the code here.
    setMeterRange(info, false);
    return true;
}

XCDriverVarsDeviceNIFIR::XCDriverVarsDeviceNIFIR() = default;

XCDriverVarsDeviceNIFIR::~XCDriverVarsDeviceNIFIR() = default;

bool XCDriverVarsDeviceNIFIR::createVariables() {
    if (!XCDriverVarsDevice::createVariables())
        return false;
    // The instantaneous mask leaves out the maxima and minima that the CPM table requests.
    addVoltageVariables(kNifirInstant, kNifirTotal, 3, true, false);
    addCurrentVariables(kNifirInstant, kNifirTotal, 1, true, false);
    addFrequencyVariables(kNifirInstant, kNifirTotal, 1, true, false);
    addNifirInputsAndOutputs(*this);
    // Numbers start at 1 but codes at kCodePulseWeight1, hence n - 1: "PULSEW2" gets
    // kCodePulseWeight1 + 1. Each weight is a byte that keeps its last value and is not stored.
    for (uint32_t n = 1; n <= 2; ++n) {
        XCVSVariable* v = addVariable(kCodePulseWeight1 + n - 1, VariableName(L"PULSEW%u", n).c_str(),
                                      TextDescription().param(38271, n).c_str(), XCVSValue::TypeBYTE,
                                      AggregationLast, 0, 0, 0, kNotStored, -1);
        // A variable that could not be added is skipped, since the calls below need a valid
        // pointer; the other weight is still tried and the method still returns true.
        if (v == nullptr)
            continue;
        v->setDisplayFormat(0, 0);
        v->setFlagBits(2, 4, -1);
    }
    return true;
}

bool XCDriverVarsDeviceNIFIR::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    if (!XCDriverVarsDevice::getVariableInfoWithRange(code, info))
        return false;
    setMeterRange(info, false);
    return true;
}
