#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the JANON modular analyser, built on the JSON
// description of its type (whose blocks the driver decodes into these
// variables by packed code): the inputs, outputs, modes, alarm states,
// counters and analog values of the base unit and its two expansion slots
// (their descriptions name the slot), the reset commands, the standard
// electrical families with maxima and minima, harmonics, energies of four
// tariffs with their period readings, maximum demand, quality-event
// counters, times, costs, CO2 and their ratios, six phase angles (plain
// codes 0 to 5) and eight counter reset commands (plain codes 6 to 13).
class XCDriverVarsDeviceJANON : public XCDriverVarsDevice {
public:
    // The counters roll over at this reading; a fall below this share of
    // the previous reading is a roll-over. The smaller counters roll over
    // at kShortCounterLimit.
    static constexpr double kCounterLimit = 999999999999.0;
    static constexpr double kShortCounterLimit = 999999.0;
    // The plain codes of the phase angles and the counter resets.
    static constexpr uint32_t kCodeFirstAngle = 0;
    static constexpr uint32_t kCodeFirstCounterReset = 6;
    static constexpr int kCounterResets = 8;

    // Keeps a copy of the description. One without a name (not loaded)
    // throws Domain::CoreExceptionNS::CoreException "Not loaded
    // configuration!".
    explicit XCDriverVarsDeviceJANON(const DriverConfigRecord& description);
    ~XCDriverVarsDeviceJANON() override;

    bool createVariables() override;
    // Digital outputs: the enumeration off (text 607, 0) and on (608, 1).
    // Cost and CO2 ratios: 0 to 100. Any other: 0 to DBL_MAX.
    bool getVariableInfoWithRange(uint32_t code, VariableInfo& info) override;

private:
    // The descriptions of the family's variables with indexes first to last
    // get " (", the slot's module text and ")" appended.
    void describeModuleGroup(int32_t family, int32_t first, int32_t last, int32_t slot);
    void addAngleVariables();
    void addCounterResetVariables();
};
