/*
 * Builds a compact analyser's variable table wholly from the shared builders, with no row table of
 * its own. The constants are bit masks that select kinds, phases, balances, energy samples and
 * reset commands, and createVariables passes them to one builder after another once the base step
 * has succeeded. Changing what the model offers therefore means changing a mask or an index range
 * in a call.
 */
#include "drivers/compact/XCDriverVarsDeviceTOLOS.h"

#include "model/values/XCVSFlagSet.h"

namespace {

// Selection flags of the shared builders: value types (bit 1 instantaneous,
// 2 maximum, 3 minimum), phases (bits 1-3 L1-L3, bit 4 three-phase),
// balances (bit 0 consumed, bit 1 generated), energy samples (bit 0 the
// counter, 1 its beginning, 2 its end reading).
const int32_t kTolosInstant = 1 << 1;
// Demand has present values and maxima but no minima, so bit 3 is left out.
const int32_t kTolosDemandKinds = (1 << 1) | (1 << 2);
const int32_t kTolosAllKinds = (1 << 1) | (1 << 2) | (1 << 3);
const int32_t kTolosPhases = (1 << 1) | (1 << 2) | (1 << 3);
const int32_t kTolosThreePhase = 1 << 4;
// Bits 1 to 4, the value 30: each phase and the three-phase value.
const int32_t kTolosPhasesAndTotal = kTolosPhases | kTolosThreePhase;
const int32_t kTolosConsumed = 1 << 0;
const int32_t kTolosBothSides = (1 << 0) | (1 << 1);
// With all three bits set, each selected energy comes as counter, beginning reading and end
// reading.
const int32_t kTolosEnergySamples = (1 << 0) | (1 << 1) | (1 << 2);
// Reset commands 1 (energy), 2 (maximum demand) and 4 (maxima/minima).
const int32_t kTolosResetCommands = (1 << 1) | (1 << 2) | (1 << 4);

} // namespace

XCDriverVarsDeviceTOLOS::XCDriverVarsDeviceTOLOS() = default;

XCDriverVarsDeviceTOLOS::~XCDriverVarsDeviceTOLOS() = default;

// Stops before adding anything of the model when the base step fails.
bool XCDriverVarsDeviceTOLOS::createVariables() {
    if (!XCDriverVarsDevice::createVariables())
        return false;
    // Only the active demand and active energy builders take this set; the model adds no flags of
    // its own through it.
    const XCVSFlagSet noExtraFlags;
    addVoltageVariables(kTolosAllKinds, kTolosPhases, 1, true, true);
    addLineVoltageVariables(kTolosAllKinds, kTolosPhases, 1, true);
    addCurrentVariables(kTolosAllKinds, kTolosPhases, 3, true, true);
    // Active power takes all kinds and both balances, while reactive power below is instantaneous
    // only and apparent power also leaves out the generated side.
    addActivePowerVariables(kTolosAllKinds, kTolosPhasesAndTotal, kTolosBothSides, 3, true, false);
    addReactivePowerVariables(kTolosInstant, kTolosPhasesAndTotal, kTolosBothSides, 3, true);
    addApparentPowerVariables(kTolosInstant, kTolosPhasesAndTotal, kTolosConsumed, 3, true, false);
    addPowerFactorVariables(kTolosAllKinds, kTolosPhasesAndTotal, kTolosBothSides, 3, true, false);
    addFrequencyVariables(kTolosInstant, kTolosThreePhase, 2, true, false);
    addDistortionVariables(kTolosInstant, kTolosPhases, 2, true);
    addCurrentDistortionVariables(kTolosInstant, kTolosPhases, 2, true);
    addActiveDemandVariables(kTolosDemandKinds, kTolosThreePhase, kTolosBothSides, 0, 0, 0, 0, 3, true,
                             noExtraFlags);
    addApparentDemandVariables(kTolosDemandKinds, kTolosThreePhase, kTolosBothSides, 0, 0, 3, true);
    addMaxDemandVariables(kTolosDemandKinds, kTolosPhases, 0, 0, 0, 0, 3, true);
    addInductiveDemandVariables(kTolosDemandKinds, kTolosThreePhase, kTolosBothSides, 0, 0, 3, true, true);
    addCapacitiveDemandVariables(kTolosDemandKinds, kTolosThreePhase, kTolosBothSides, 0, 0, 3, true, true);
    // Energies need two calls because the balances differ: the range 0 to 0 is the total with both
    // sides, the range 1 to 2 the tariffs with the consumed side only. The reactive energies
    // follow the same split, tariffs first.
    addActiveEnergyVariables(kTolosThreePhase, kTolosBothSides, kTolosEnergySamples, 0, 0, 0, 0, 3, true,
                             noExtraFlags, false, false);
    addActiveEnergyVariables(kTolosThreePhase, kTolosConsumed, kTolosEnergySamples, 1, 2, 0, 0, 3, true,
                             noExtraFlags, false, false);
    addReactiveEnergyVariables(kTolosThreePhase, kTolosConsumed, kTolosEnergySamples, 1, 2, 3, true, false);
    addReactiveEnergyVariables(kTolosThreePhase, kTolosBothSides, kTolosEnergySamples, 0, 0, 3, true, false);
    addApparentEnergyVariables(kTolosThreePhase, kTolosConsumed, kTolosEnergySamples, 0, 0, 3, true, false);
    // Orders 1 to 15 for each phase; the two calls after these add the spectra.
    addVoltageHarmonicPhaseVariables(kTolosPhases, 15, 1, 2, true);
    addCurrentHarmonicPhaseVariables(kTolosPhases, 15, 3, 2, true);
    addVoltageHarmonicVariables(kTolosPhases, 2);
    addHarmonicVariables(kTolosPhases, 2);
    addAlarmStateVariables(1, 2);
    addDigitalOutputVariables(1, 2, true);
    addDigitalInputVariables(1, 2);
    // The mask has bits 1, 2 and 4 set, so command 3 is not created.
    addResetCommandVariables(kTolosResetCommands);
    return true;
}
