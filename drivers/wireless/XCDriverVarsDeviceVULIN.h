#pragma once

#include <cstdint>

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the wireless temperature, humidity and light sensor
// "VULIN": signal, battery, light, temperature and humidity (stored as TVF
// fields 1 to 6), the alarm and state bits and the signal and battery
// percentages.
class XCDriverVarsDeviceVULIN : public XCDriverVarsDevice {
public:
    enum : uint32_t {
        kSignal = 0,
        kBattery = 3,
        kLightRms = 4,
        kTemperature = 5,
        kLight = 6,
        kHumidity = 7,
        kFirstState = 8, // ALARM_HIGH_TEMPERATURE .. BATTERY_LOW: inputs 0 to 7
        kPresence = 16,
        kSignalPercentage = 17,
        kBatteryPercentage = 18
    };

    XCDriverVarsDeviceVULIN();
    ~XCDriverVarsDeviceVULIN() override;
    bool createVariables() override;
};
