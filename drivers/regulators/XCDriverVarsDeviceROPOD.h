#pragma once

#include <cstdint>

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the ROPOD power-factor regulator: a capacitor-bank
// controller of up to 14 steps that also measures the three-phase network.
// 587 model variables (codes 0 to 586) after the standard ones. The codes
// follow fixed arithmetic that the driver, its records reader and its unit
// set-up rely on: the maximum of an instantaneous value (codes 0 to 66) is
// code + 67, its minimum code + 134, the maximum of a harmonic order code +
// 132.
class XCDriverVarsDeviceROPOD : public XCDriverVarsDevice {
public:
    enum : uint32_t {
        kMaximaOffset = 67,
        kMinimaOffset = 134,
        kHarmonicMaximaOffset = 132,
        kCodeHZI = 59,
        kCodeANI = 60,
        kCodeAELI = 61,
        kCodeAII = 62,
        kCodeDVI1 = 201,
        kCodeDAI1 = 204,
        kCodeARM1V1 = 207, // order n of phase p at 207 + 3 (n - 1) + (p - 1)
        kCodeARM1A1 = 267,
        kCodeARMV1 = 327, // harmonic tables of voltage (327-329) and current (330-332)
        kCodeARMA1 = 330,
        kCodeDVMX1 = 333,
        kCodeARMV1MX = 459,
        kCodeARMA1MX = 462,
        kCodeNCC1 = 465, // step connection counters 1 to 14
        kCodeCST1 = 479, // step states 1 to 14
        kCodeAE = 493,   // AE, IE, CE, VAE, NAE, NIE, NCE, NVAE
        kCodeAEB = 501,  // the energies' readings at the beginning of a period
        kCodeAEE = 509,  // and at its end
        kCodeDO1 = 517,
        kCodeALARM = 531,
        kCodeALARM1 = 532,
        kCodeALARMST1 = 550,
        kCodeALARMOUT1 = 568,
        kCodeSTATE = 586,
        kCodeLast = 586
    };
    static const int kSteps = 14;
    static const int kAlarms = 18;

    XCDriverVarsDeviceROPOD();
    ~XCDriverVarsDeviceROPOD() override;

    // The model's variables over the standard ones; false (nothing added)
    // when the standard list fails. The descriptions of the step outputs
    // and alarms take their language texts as the table is built.
    bool createVariables() override;
    // The display format of the code, its maximum and its minimum.
    void setDisplayFormatTriplet(uint32_t code, int32_t unitsFactor, int32_t decimals);
};
