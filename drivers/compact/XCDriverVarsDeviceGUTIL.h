#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the GUTIL analyser (driver type "LIZO"): the
// standard electrical families of the shared builders under their packed
// codes (voltages, currents and powers with their maxima and minima, the
// demand, the energies of the totals and of two tariffs with their period
// readings, costs, CO2, times, harmonic orders and spectra, inputs, alarm
// outputs, ratios, the quadrant and the reset commands), and the four alarm
// states under the plain codes 0 to 3.
class XCDriverVarsDeviceGUTIL : public XCDriverVarsDevice {
public:
    // The counters roll over at this reading; a fall below this share of
    // the previous reading is a roll-over.
    static constexpr double kCounterLimit = 999999999.0;
    // The smaller counters some firmware keeps.
    static constexpr double kShortCounterLimit = 999999.0;

    XCDriverVarsDeviceGUTIL();
    ~XCDriverVarsDeviceGUTIL() override;

    bool createVariables() override;
};
