#pragma once

#include <cstdint>

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the FABIX H indicator ("HIKIS-224"): the displayed
// value with its maximum and minimum, the control output, the raw measure
// and the running time, the status bits of register 4048 and four alarms
// with their LEDs and types. CONTROL and MERAW are stored (TVF fields 1
// and 2).
class XCDriverVarsDeviceFABIXH : public XCDriverVarsDevice {
public:
    enum Code : uint32_t {
        kDSPI = 0,
        kDSPMX = 1,
        kDSPMN = 2,
        kCONTROL = 3,
        kMERAW = 4,
        kTIME = 5,
        kFirstStatus = 6,
        kFirstAlarm = 16, // ALARMSTATE1; LEDs from 20, types from 24
        kFirstLedOff = 28,
        kAlarms = 4,
        kCodeCount = 32
    };

    XCDriverVarsDeviceFABIXH();
    ~XCDriverVarsDeviceFABIXH() override;

    bool createVariables() override;
    bool getVariableInfoWithRange(uint32_t code, VariableInfo& info) override;
};
