#pragma once

#include <cstdint>

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the MAMON harmonic filter: voltages, currents,
// power factors, distortions, powers and the current harmonics of orders
// 1 to 25 of its sides N and L, two temperatures, and twelve information
// words of the device; codes 0 to 131 after the standard ones.
class XCDriverVarsDeviceMAMON : public XCDriverVarsDevice {
public:
    enum : uint32_t {
        kCodeHarmonicsN = 40, // order 2k + 1 of phase p at + 3k + p - 1
        kCodeHarmonicsL = 79,
        kCodeAII1 = 118,
        kCodeLastMeasured = 119,
        kCodeSTMSG = 120,
        kCodeINCMSG = 121,
        kCodeSTATE = 122,
        kCodeMODE = 123,
        kCodeFILTERS = 124,
        kCodeTRANSRATIO = 125,
        kCodeMINCURRENT = 126,
        kCodeSERIAL = 127,
        kCodeGAMMA = 128,
        kCodeALGORITHM = 129,
        kCodeVERSION = 130,
        kCodeNUMMAMON = 131
    };

    XCDriverVarsDeviceMAMON();
    ~XCDriverVarsDeviceMAMON() override;

    bool createVariables() override;
};
