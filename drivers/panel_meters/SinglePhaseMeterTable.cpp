/*
 * Builds the variable list of a single-phase meter by a fixed series of builder calls on the
 * table: instantaneous values first, then the three energies. The shape decides the decimals, the
 * phase word, the forced energies and the place of the active power. The range function works
 * separately, on the information of one variable.
 */
#include "drivers/panel_meters/SinglePhaseMeterTable.h"

#include <cfloat>

#include "model/tables/VariableInfo.h"
#include "model/tables/XCDriverVarsDevice.h"
#include "model/values/XCVSFlagSet.h"

namespace {

// Selector bits of the builders: the instantaneous value kind, the
// three-phase total, the consumed direction, both directions, and the
// running value with its beginning and end readings.
const int32_t kMeterInstant = 2;
const int32_t kMeterTotal = 16;
const int32_t kMeterConsumed = 1;
const int32_t kMeterBothDirections = 3;
const int32_t kMeterRunningFirstLast = 7;

} // namespace

bool addSinglePhaseMeterVariables(XCDriverVarsDevice& table, const SinglePhaseMeterShape& shape) {
    // The standard variables are created only after the table has been cleared. The qualified name
    // calls the base version directly, so an override of createVariables that uses this function
    // does not call itself again.
    if (!table.clear(false) || !table.XCDriverVarsDevice::createVariables())
        return false;
    const bool phase = shape.phaseInDescription;
    table.addVoltageVariables(kMeterInstant, kMeterTotal, shape.voltageDecimals, true, phase);
    table.addCurrentVariables(kMeterInstant, kMeterTotal, shape.currentDecimals, true, phase);
    // activePowerLast picks one of two places for the same call, so the active power is added
    // exactly once.
    if (!shape.activePowerLast)
        table.addActivePowerVariables(kMeterInstant, kMeterTotal, kMeterConsumed, 3, true, phase);
    table.addCapacitivePowerVariables(kMeterInstant, kMeterTotal, kMeterConsumed, 3, true, phase);
    table.addInductivePowerVariables(kMeterInstant, kMeterTotal, kMeterConsumed, 3, true, phase);
    table.addApparentPowerVariables(kMeterInstant, kMeterTotal, kMeterConsumed, 3, true, phase);
    table.addPowerFactorVariables(kMeterInstant, kMeterTotal, kMeterConsumed, 3, true, phase);
    table.addFrequencyVariables(kMeterInstant, kMeterTotal, shape.frequencyDecimals, true, phase);
    if (shape.activePowerLast)
        table.addActivePowerVariables(kMeterInstant, kMeterTotal, kMeterConsumed, 3, true, phase);
    const XCVSFlagSet none;
    table.addActiveEnergyVariables(kMeterTotal, kMeterBothDirections, kMeterRunningFirstLast, 0, 0, 0, 0, 2,
                                   true, none, false, shape.forceableEnergies);
    table.addInductiveEnergyVariables(kMeterTotal, kMeterBothDirections, kMeterRunningFirstLast, 0, 0, 0, 0,
                                      2, true, none, false, shape.forceableEnergies);
    table.addCapacitiveEnergyVariables(kMeterTotal, kMeterBothDirections, kMeterRunningFirstLast, 0, 0, 0, 0,
                                       2, true, none, false, shape.forceableEnergies);
    return true;
}

// Unlike setMeterRange, this leaves freeRange as it was.
void setSinglePhaseMeterRange(VariableInfo& info) {
    info.enumTexts.clear();
    info.enumValues.clear();
    info.maximum = DBL_MAX;
    info.minimum = 0.0;
}
