#pragma once

#include <cstdint>

#include "model/tables/XCDriverVarsDevice.h"

struct VariableInfo;

// The variable table of the driver type "REDOX", the compact three-phase
// panel analyser: the standard variables, 585 numbered variables (codes 0 to
// 584) and the eight reactive-power demand variables of the shared builders
// (packed codes, MDIPI .. NMDCPMX). Codes 0 to 64 are the instantaneous
// block, + 65 the maxima, + 130 the minima; a leading "N" is the generated
// side. Then maximum demand (195-210), four groups of 39 energy counters
// (totals at 211, tariffs 1-3 at 250, 289, 328; each with its beginning
// reading 13 and its end reading 26 codes later), the harmonics and their
// spectra, the alarm states, outputs, quadrant, inputs, the cost and CO2
// ratios and the reset commands.
class XCDriverVarsDeviceREDOX : public XCDriverVarsDevice {
public:
    enum : uint32_t {
        kBlockSize = 65,
        kCodeVI1 = 0,
        kCodeVI12 = 3,
        kCodeAI1 = 6,
        kCodeAPI1 = 9,
        kCodeIPI1 = 13,
        kCodeCPI1 = 17,
        kCodeVAI1 = 21,
        kCodePFI1 = 25,
        kCodeCOSI1 = 29,
        kCodeNAPI1 = 33,
        kCodeNIPI1 = 37,
        kCodeNCPI1 = 41,
        kCodeNVAI1 = 45,
        kCodeNPFI1 = 49,
        kCodeNCOSI1 = 53,
        kCodeHZI = 57,
        kCodeANI = 58,
        kCodeDVI1 = 59,
        kCodeDAI1 = 62,
        kCodeMDAPI = 195,
        kCodeMDVAI = 196,
        kCodeNMDAPI = 197,
        kCodeNMDVAI = 198,
        kCodeMDAI1 = 199,
        kCodeMDAI = 202,
        kCodeMDAPMX = 203,
        kCodeMDVAMX = 204,
        kCodeNMDAPMX = 205,
        kCodeNMDVAMX = 206,
        kCodeMDAMX1 = 207,
        kCodeMDAMX = 210,
        kCodeAE = 211,   // the totals group; tariff t at + 39 t
        kGroupSize = 39, // counters, beginning readings (+ 13), end readings (+ 26)
        kVariantSize = 13,
        kCodeLastEnergy = 366,
        kCodeARM1V1 = 367, // order n of phase p at + 3 (n - 1) + (p - 1)
        kCodeARM1A1 = 460,
        kCodeARMV1 = 553,
        kCodeARMA1 = 556,
        kCodeALARMSTATE1 = 559,
        kCodeDO1 = 563,
        kCodeQUADRANT = 567,
        kCodeDI1 = 568,
        kCodeRCOSTT1 = 570,
        kCodeNRCOSTT1 = 573,
        kCodeRKGCO2T1 = 576,
        kCodeNRKGCO2T1 = 579,
        kCodeRSTENERGY = 582,
        kCodeRSTMAXDEMAND = 583,
        kCodeRSTTIME = 584,
        kLastCode = 584
    };

    // The packed codes of the reactive-power demand variables: inductive
    // (family 37) or capacitive (38), instantaneous or maximum, consumed or
    // generated.
    static uint32_t reactiveDemandCode(bool capacitive, bool maximum, bool generated);

    XCDriverVarsDeviceREDOX();
    ~XCDriverVarsDeviceREDOX() override;

    // The standard variables, then the model's, their property flags and
    // display formats. False (nothing added) when the base fails.
    bool createVariables() override;
    // False for a code the table does not hold. Outputs take "off" (0) and
    // "on" (1), the quadrant 0 to 4, the ratios 0 to 1.9999, the reset
    // commands only 1; every other variable 0 to DBL_MAX.
    bool getVariableInfoWithRange(uint32_t code, VariableInfo& info) override;
};
