#pragma once

#include <cstdint>

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the JOFOR multifunction filter (also behind the
// "JOFORTCP" container): voltages, currents of both sides and of the
// filter, power factors, distortions, usage, powers, the current harmonics
// of orders 1 to 25 of both sides, eight temperatures, and six information
// words; codes 0 to 146 after the standard ones.
class XCDriverVarsDeviceJOFOR : public XCDriverVarsDevice {
public:
    enum : uint32_t {
        kCodeHarmonicsN = 55, // order 2k + 1 of phase p at + 13 (p - 1) + k
        kCodeHarmonicsL = 94,
        kCodeAII0 = 133,
        kCodeLastMeasured = 140,
        kCodeALARMHIMSG = 141,
        kCodeALARMLOMSG = 142,
        kCodeCONFIGMSG = 143,
        kCodeMARGINWORKMSG = 144,
        kCodeSTATE = 145,
        kCodeSERIAL = 146
    };

    XCDriverVarsDeviceJOFOR();
    ~XCDriverVarsDeviceJOFOR() override;

    bool createVariables() override;
};
