#pragma once

#include <cstdint>

#include "model/tables/XCDriverVarsTCPDevice.h"

// The variable table of the GEPEDEOLICO power-quality analyser reached over
// its own TCP socket: 393 variables, codes 0 to 392, after the base list of
// a TCP device: the serial GEPED table without its flicker, threshold,
// counter, daily-maximum and digital-input variables, with extended wave
// forms (FOXV, FOXA) and one three-phase harmonic-event flag (HXEVQ).
class XCDriverVarsTCPDeviceGEPEDEolico : public XCDriverVarsTCPDevice {
public:
    enum : uint32_t {
        kCodeALEVEI1 = 39, // the nine alarm-event flags: 39 to 47
        kCodeAE = 51,
        kCodeFOXV1 = 378,
        kCodeFOXA3 = 383,
        kCodeHXEVQ = 390,
        kCodeTEVE = 391,
        kCodeNER = 392,
        kCodeLast = 392
    };

    XCDriverVarsTCPDeviceGEPEDEolico();
    ~XCDriverVarsTCPDeviceGEPEDEolico() override;

    bool createVariables() override;
};
