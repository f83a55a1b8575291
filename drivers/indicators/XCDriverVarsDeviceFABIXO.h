#pragma once

#include <cstdint>

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the FABIX O indicator ("HIKIS-124"): the displayed
// value with its maximum and minimum, the control output, the auxiliary
// input and two counters, the status bits of register 4048, three alarms
// with their LEDs and types, and the counter's reset and start/stop bits.
// AUX, CONTROL, CNT1 and CNT2 are stored (TVF fields 1 to 4).
class XCDriverVarsDeviceFABIXO : public XCDriverVarsDevice {
public:
    enum Code : uint32_t {
        kDSPI = 0,
        kDSPMX = 1,
        kDSPMN = 2,
        kCONTROL = 3,
        kAUX = 4,
        kCNT1 = 5,
        kCNT2 = 6,
        kFirstStatus = 7,
        kFirstAlarm = 19, // ALARMSTATE1; LEDs from 22, types from 25
        kRESET = 28,
        kSTARTSTOP = 29,
        kFirstLedOff = 30,
        kAlarms = 3,
        kCodeCount = 33
    };

    XCDriverVarsDeviceFABIXO();
    ~XCDriverVarsDeviceFABIXO() override;

    bool createVariables() override;
    bool getVariableInfoWithRange(uint32_t code, VariableInfo& info) override;
};
