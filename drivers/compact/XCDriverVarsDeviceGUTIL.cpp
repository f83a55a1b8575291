/*
 * Fills the variable table of an electrical analyser, leaving value ranges to the base class.
 * After the base's own variables, the shared builders add the measured, demand, energy, harmonic
 * and command variables, each chosen by bit masks. Four alarm states are added by hand under plain
 * codes, and the two counter limits are registered at the end, when the counters are already in
 * the table.
 */
#include "drivers/compact/XCDriverVarsDeviceGUTIL.h"

#include <cwchar>

#include "foundation/text/XCStringT.h"
#include "foundation/xml/TextXml.h"
#include "model/tables/BuilderParts.h"
#include "model/values/XCVSFlagSet.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"
#include "model/values/RunningTotal.h"

namespace {

// Builder selector bits: instantaneous, maximum and minimum (14); the
// instantaneous value and the maximum (6); phases L1-L3 (14), with the
// neutral (46), with the three-phase value (30), the three-phase value
// alone (16); both signs (3); the counter with its begin and end readings
// (7).
const int32_t kGutilKinds = 14;
// Bits 1 and 2, that is 2 + 4: the minimum, bit 3, is left out because the demands are built
// without it.
const int32_t kGutilDemandKinds = 6;
const int32_t kGutilPhases = 14;
// 14 for the phases plus 32 for the neutral; the next mask adds 16 for the three-phase value
// instead, 14 + 16 = 30.
const int32_t kGutilPhasesNeutral = 46;
const int32_t kGutilPhasesTotal = 30;
const int32_t kGutilTotal = 16;
const int32_t kGutilSigns = 3;
const int32_t kGutilCounterReadings = 7;
// Reset commands: energy, maximum demand, tariff time and Wi-Fi module.
const int32_t kGutilResetCommands = 78;

} // namespace

XCDriverVarsDeviceGUTIL::XCDriverVarsDeviceGUTIL() = default;

XCDriverVarsDeviceGUTIL::~XCDriverVarsDeviceGUTIL() = default;

// False only when the base fails, before any builder has run. An alarm state that cannot be added
// is passed over and the result stays true.
bool XCDriverVarsDeviceGUTIL::createVariables() {
    if (!XCDriverVarsDevice::createVariables())
        return false;
    // Left empty: the demand and energy builders that take it get no additional flags.
    const XCVSFlagSet none;
    // Voltages have no three-phase value here, only the currents have a neutral, and the powers
    // take the phases with the three-phase value.
    addVoltageVariables(kGutilKinds, kGutilPhases, 1, true, true);
    addLineVoltageVariables(kGutilKinds, kGutilPhases, 1, true);
    addCurrentVariables(kGutilKinds, kGutilPhasesNeutral, 3, true, true);
    addActivePowerVariables(kGutilKinds, kGutilPhasesTotal, kGutilSigns, 3, true, true);
    addInductivePowerVariables(kGutilKinds, kGutilPhasesTotal, kGutilSigns, 3, true, true);
    addCapacitivePowerVariables(kGutilKinds, kGutilPhasesTotal, kGutilSigns, 3, true, true);
    addApparentPowerVariables(kGutilKinds, kGutilPhasesTotal, kGutilSigns, 3, true, true);
    addPowerFactorVariables(kGutilKinds, kGutilPhasesTotal, kGutilSigns, 2, true, true);
    addCosPhiVariables(kGutilKinds, kGutilPhasesTotal, kGutilSigns, 2, true);
    addFrequencyVariables(kGutilKinds, kGutilTotal, 1, true, true);
    addDistortionVariables(kGutilKinds, kGutilPhases, 1, true);
    addCurrentDistortionVariables(kGutilKinds, kGutilPhases, 1, true);
    addActiveDemandVariables(kGutilDemandKinds, kGutilTotal, kGutilSigns, 0, 0, 0, 0, 3, true, none);
    addApparentDemandVariables(kGutilDemandKinds, kGutilTotal, kGutilSigns, 0, 0, 3, true);
    addInductiveDemandVariables(kGutilDemandKinds, kGutilTotal, kGutilSigns, 0, 0, 3, true, true);
    addCapacitiveDemandVariables(kGutilDemandKinds, kGutilTotal, kGutilSigns, 0, 0, 3, true, true);
    // Unlike the four demands above, which exist for the three-phase value alone, this one is
    // built for the phases L1 to L3.
    addMaxDemandVariables(kGutilDemandKinds, kGutilPhases, 0, 0, 0, 0, 3, true);
    addActiveEnergyVariables(kGutilPhasesTotal, kGutilSigns, kGutilCounterReadings, 0, 2, 0, 0, 3, true, none,
                             true, false);
    addInductiveEnergyVariables(kGutilPhasesTotal, kGutilSigns, kGutilCounterReadings, 0, 2, 0, 0, 3, true,
                                none, true, false);
    // Capacitive and apparent energy are kept for the three-phase value only, while active and
    // inductive energy also have one counter per phase.
    addCapacitiveEnergyVariables(kGutilTotal, kGutilSigns, kGutilCounterReadings, 0, 2, 0, 0, 3, true, none,
                                 true, false);
    addApparentEnergyVariables(kGutilTotal, kGutilSigns, kGutilCounterReadings, 0, 2, 3, true, true);
    addTariffVariables(kGutilSigns, kGutilCounterReadings, 0, 3, 1, true);
    addCostVariables(kGutilSigns, kGutilCounterReadings, 0, 3, 6, true);
    // Time has no direction, so the selector is 1 and not the 3 that the costs and tariffs use.
    addTimeVariables(1, kGutilCounterReadings, 0, 3, 0, true, 0);
    addVoltageHarmonicPhaseVariables(kGutilPhases, 31, 1, 1, true);
    addCurrentHarmonicPhaseVariables(kGutilPhases, 31, 1, 1, true);
    addVoltageHarmonicVariables(kGutilPhases, 1);
    addHarmonicVariables(kGutilPhases, 1);
    addDigitalOutputVariables(1, 4, false);
    // The alarm states of the outputs, as the device reports them (before
    // the contact's sense is applied), under the plain codes 0 to 3.
    for (int32_t n = 1; n <= 4; ++n) {
        // The output's number fills the placeholder of the text, so one text serves all four
        // outputs.
        XCString description;
        makeTextParamsXml(description, "IDS_36731", n);
        // The size counts wide characters, not bytes. ALARMSTATE4 takes 11 and the terminator one
        // more, so 16 is enough for the single digits used here.
        wchar_t name[16];
        std::swprintf(name, 16, L"ALARMSTATE%d", n);
        // Codes start at 0 while outputs start at 1: output 1 has code 0, output 4 has code 3.
        XCVSVariable* state = addVariable(static_cast<uint32_t>(n - 1), name, description.data(),
                                          XCVSValue::TypeBYTE, AggregationLast, 0, 0, 0, kNotStored, 0);
        if (!state)
            continue;
        // Shows the value with the units factor and decimals the variable already has, so display
        // and raw value agree.
        state->setDisplayFormat(state->getUnitsFactor(), state->getDecimals());
        state->setFlagBits(2, 4, -1);
    }
    addDigitalInputVariables(1, 2);
    addRatioCostVariables(kGutilSigns, 1, 2, 4, true);
    addRatioKgCO2Variables(kGutilSigns, 1, 2, 4, true);
    addQuadrantVariable();
    // 78 is 64 + 8 + 4 + 2: four bits, one for each of the four commands.
    addResetCommandVariables(kGutilResetCommands);
    // Two limits are registered with the same fraction, 999999999 for the normal counters and
    // 999999 for the shorter ones. The last argument tells the two apart, so it has to change
    // together with the limit.
    addIncrementalRollover(kCounterLimit, RunningTotalRollover::kFraction, false);
    addIncrementalRollover(kShortCounterLimit, RunningTotalRollover::kFraction, true);
    return true;
}
