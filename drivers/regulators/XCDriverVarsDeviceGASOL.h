#pragma once

#include <cstdint>

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the GASOL capacitor-bank regulator: the current,
// its distortion and the power factor (stored), the quadrant, the alarm
// word and the digital outputs DO0 to DO14 (published only); codes 0 to 19
// after the standard ones.
class XCDriverVarsDeviceGASOL : public XCDriverVarsDevice {
public:
    enum : uint32_t {
        kCodeAI = 0,
        kCodeDAI = 1,
        kCodeCOSI = 2,
        kCodeQuadrant = 3,
        kCodeAlarm = 4,
        kCodeDO0 = 5, // output n at 5 + n
        kCodeDO14 = 19
    };

    XCDriverVarsDeviceGASOL();
    ~XCDriverVarsDeviceGASOL() override;

    bool createVariables() override;
};
