#pragma once

#include <cstdint>

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the LoRa measuring module "PEKUN": for each of its
// eight radio current sensors (codes from 25 × sensor) four currents, four
// average currents, four powers, four average powers, a temperature and
// two alarm bits per channel; then the module's own temperature, RTD
// temperature, current loop, voltage, current and power with their
// averages; digital inputs DI1 to DI4 and ALARMSTATE1 and ALARMSTATE2.
class XCDriverVarsDevicePEKUN : public XCDriverVarsDevice {
public:
    enum : uint32_t {
        kSensorStride = 25,
        kCurrent = 0,
        kAverageCurrent = 4,
        kPower = 8,
        kAveragePower = 12,
        kSensorTemperature = 16,
        kAlarmN = 17,
        kAlarmD = 21,
        kTemperature = 200,
        kRtdTemperature = 201,
        kLoop = 202,
        kVoltage = 203,
        kModuleCurrent = 204,
        kModulePower = 205,
        kAverageVoltage = 206,
        kAverageModuleCurrent = 207,
        kAverageModulePower = 208
    };
    static uint32_t sensorCode(int sensor, uint32_t offset) { return kSensorStride * sensor + offset; }

    XCDriverVarsDevicePEKUN();
    ~XCDriverVarsDevicePEKUN() override;
    bool createVariables() override;
};
