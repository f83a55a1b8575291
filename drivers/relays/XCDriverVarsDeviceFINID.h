#pragma once

#include <cstdint>

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the FINID relay-meter: the standard meter variables
// of the shared builders under their packed codes (voltages, currents,
// powers, power factors and cos phi with their maxima and minima,
// frequency, distortion, maximum demand, the energies of both directions
// with their begin and end readings, harmonic orders and spectra, one alarm
// output with its alarm state, the quadrant and two reset commands), then
// the relay's eleven protection variables under the plain codes 0 to 10.
class XCDriverVarsDeviceFINID : public XCDriverVarsDevice {
public:
    enum : uint32_t {
        kLeakage = 0,      // AELI, input register 50071
        kTripLeakage = 1,  // AELD, 50072
        kState = 2,        // ST, 50062
        kMeasureAlarm = 3, // MEASUREALARM, 14000
        kCommand = 4,      // RST, written to 50092
        kPartialReconnections = 5,
        kPartialTime = 6,
        kTotalReconnections = 7,
        kTotalTime = 8,
        kReconnectionTime = 9,
        kProtectionState = 10, // DOST, 50064
    };
    // The counters roll over at these readings; a fall below this share of
    // the previous reading is a roll-over.
    static constexpr double kCounterLimit = 999999999.0;
    static constexpr double kShortCounterLimit = 999999.0;

    XCDriverVarsDeviceFINID();
    ~XCDriverVarsDeviceFINID() override;

    bool createVariables() override;
    // ST: 0 and 1 as texts 607 and 608; RST: 2 and 1 as texts 24544 and
    // 32180; DOST: 1 and 2 as the protection states' texts; every other code
    // no enumeration and the range 0 to the largest double.
    bool getVariableInfoWithRange(uint32_t code, VariableInfo& info) override;
};
