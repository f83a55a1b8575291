#pragma once

#include <cstdint>

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the FABIX U indicator ("HIKIS-424"): the displayed
// value with its maximum and minimum, the control output, the raw measure,
// the running time, the converter reading, the temperature, the
// thermocouple's voltage and the resistance, the status bits of register
// 4048 and four alarms with their LEDs and types. Six values are stored
// (TVV fields 1 to 6); the driver enables TEMPERATURE, EMF and RESISTANCE
// by the input kind it finds.
class XCDriverVarsDeviceFABIXU : public XCDriverVarsDevice {
public:
    enum Code : uint32_t {
        kDSPI = 0,
        kDSPMX = 1,
        kDSPMN = 2,
        kCONTROL = 3,
        kMERAW = 4,
        kTIME = 5,
        kADC = 6,
        kTEMPERATURE = 7,
        kEMF = 8,
        kRESISTANCE = 9,
        kFirstStatus = 10,
        kFirstAlarm = 20, // ALARMSTATE1; LEDs from 24, types from 28
        kFirstLedOff = 32,
        kAlarms = 4,
        kCodeCount = 36
    };

    XCDriverVarsDeviceFABIXU();
    ~XCDriverVarsDeviceFABIXU() override;

    bool createVariables() override;
    bool getVariableInfoWithRange(uint32_t code, VariableInfo& info) override;
};
