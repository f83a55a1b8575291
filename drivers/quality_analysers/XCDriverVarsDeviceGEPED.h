#pragma once

#include <cstdint>

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the GEPED power-quality analysers on serial lines
// (RUMIN, VEVI and the types that hold them): 866 variables, codes 0 to 865,
// after the standard ones: instantaneous values, energies, flicker, voltage
// and current harmonics of orders 1 to 50 with their daily maxima,
// thresholds, digital inputs, wave forms and quality-event flags.
class XCDriverVarsDeviceGEPED : public XCDriverVarsDevice {
public:
    enum : uint32_t {
        kCodeALEVEI1 = 42, // the nine alarm-event flags: 42 to 50
        kCodeANI = 54,
        kCodeVNI = 55,
        kCodeAE = 56,
        kCodeNIEE = 73,
        kCodeFirstDailyHarmonic = 401,
        kCodeLastDailyHarmonic = 694,
        kCodeHZMINT = 695,
        kCodeLastThreshold = 756,
        kCodeDI1 = 757,
        kCodeFOV1 = 837,
        kCodeARMMXCV1 = 849,
        kCodeARMMXPV3 = 854,
        kCodeHEVQ1 = 855,
        kCodeVEVQ3 = 863,
        kCodeTEVE = 864,
        kCodeNER = 865,
        kCodeLast = 865
    };

    XCDriverVarsDeviceGEPED();
    ~XCDriverVarsDeviceGEPED() override;

    bool createVariables() override;
};
