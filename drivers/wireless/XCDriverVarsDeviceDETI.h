#pragma once

#include <cstdint>

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the wireless pulse counter "DETI": signal,
// battery, two temperatures and two pulse counters (stored as TVF fields 1
// to 6), the counters' readings at the beginning and end of a history
// period, digital inputs, state bits, the two counter resets and the signal
// and battery percentages.
class XCDriverVarsDeviceDETI : public XCDriverVarsDevice {
public:
    enum : uint32_t {
        kSignal = 0,
        kBattery = 1,
        kTemperature1 = 2,
        kTemperature2 = 3,
        kCounter1 = 4,
        kCounter2 = 5,
        kCounter1Begin = 6,
        kCounter2Begin = 7,
        kCounter1End = 8,
        kCounter2End = 9,
        kInput1 = 10, // DI1, DI2, FAIL_SENSOR_T1 .. BATTERY_LOW: inputs 0 to 5
        kPresence = 16,
        kResetCounter1 = 17,
        kResetCounter2 = 18,
        kSignalPercentage = 19,
        kBatteryPercentage = 20,
        kHistoryCodes = 11 // codes 0 to 10 have history
    };

    XCDriverVarsDeviceDETI();
    ~XCDriverVarsDeviceDETI() override;
    bool createVariables() override;
};
