#pragma once

#include <cstdint>

#include "model/tables/XCDriverVarsDevice.h"

struct VariableInfo;

// The variable table of the driver types "FUDEX", "KIGIR", "KIGIRTCP" and
// "BERED" (panel power analyser family): the standard variables and the 321
// variables of the analyser, codes 0 to 320. Codes 0 to 60 are the
// instantaneous block, the same codes + 61 the maxima and + 122 the minima;
// every quantity has a plain variable for the positive direction of active
// power and an "N" one for the negative direction. Then the energies of both
// directions with their beginning and end readings, maximum demand of both
// directions, the current and voltage harmonics to order 15, the relay
// outputs and the harmonics payloads. KIGIR and BERED measure a temperature
// (AII1) in "°C".
class XCDriverVarsDeviceFUDEX : public XCDriverVarsDevice {
public:
    // Codes the driver reaches by number.
    enum : uint32_t {
        kMaximaOffset = 61,
        kMinimaOffset = 122,
        kCodeVAI1 = 10,
        kCodeVAI = 13,
        kCodeAPI1 = 14,
        kCodeCPI1 = 18,
        kCodeIPI1 = 22,
        kCodePFI1 = 26,
        kCodePFI = 29,
        kCodeCOSI = 30,
        kCodeNVAI1 = 31,
        kCodeNVAI = 34,
        kCodeNAPI1 = 35,
        kCodeNCPI1 = 39,
        kCodeNIPI1 = 43,
        kCodeNPFI1 = 47,
        kCodeNPFI = 50,
        kCodeNCOSI = 51,
        kCodeDVI1 = 52,
        kCodeDAI1 = 55,
        kCodeHZI = 58,
        kCodeANI = 59,
        kCodeAII1 = 60,
        kCodeAE = 183, // AE, CE, IE, VAE, NAE, NCE, NIE, NVAE
        kCodeCE = 184,
        kCodeIE = 185,
        kCodeVAE = 186,
        kCodeNAE = 187,
        kCodeNCE = 188,
        kCodeNIE = 189,
        kCodeNVAE = 190,
        kCodeMDI1 = 207,
        kCodeMDI = 210,
        kCodeMDMX1 = 211,
        kCodeMDMX = 214,
        kCodeNMDI1 = 215,
        kCodeNMDI = 218,
        kCodeNMDMX1 = 219,
        kCodeNMDMX = 222,
        kCodeARM1A1 = 223,
        kCodeARM1V1 = 268,
        kCodeDO1 = 313,
        kCodeDO2 = 314,
        kCodeARMA1 = 315,
        kCodeARMV1 = 318,
        kLastCode = 320
    };

    XCDriverVarsDeviceFUDEX();
    ~XCDriverVarsDeviceFUDEX() override;

    // The standard variables, then the analyser's list, its property flags,
    // display decimals and the temperature unit. False (nothing added) when
    // the base fails.
    bool createVariables() override;
    // False for a code the table does not hold. The relay outputs get the
    // two states "off" (0) and "on" (1); every other variable the range 0 to
    // DBL_MAX.
    bool getVariableInfoWithRange(uint32_t code, VariableInfo& info) override;
};
