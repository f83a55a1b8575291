#pragma once

#include <cstdint>

class XCDriverVarsDevice;
struct VariableInfo;

// The variable list the single-phase DIN-rail meters share (NALAS, KODAX):
// the three-phase total of voltage, current, frequency, the four powers and
// the power factor, and the active, inductive and capacitive energies of
// both directions with their beginning and end readings. The meters differ
// only in the choices below.
struct SinglePhaseMeterShape {
    int32_t voltageDecimals;
    int32_t currentDecimals;
    int32_t frequencyDecimals;
    // The phase word ("III") ends the descriptions of the instantaneous
    // values.
    bool phaseInDescription;
    // The running energies take forced values (the meter has presets).
    bool forceableEnergies;
    // The active power comes after the frequency (KODAX) instead of before
    // the other powers (NALAS); only the order of creation differs.
    bool activePowerLast;
};

// Clears the table but for NAME and DESCRIPTION, adds the standard
// variables, then the meter's list. False when the first two fail.
bool addSinglePhaseMeterVariables(XCDriverVarsDevice& table, const SinglePhaseMeterShape& shape);

// The range of a variable of such a table once the base has filled it: no
// enumeration, 0 to DBL_MAX.
void setSinglePhaseMeterRange(VariableInfo& info);
