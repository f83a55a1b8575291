#pragma once

#include <cstdint>

#include "model/tables/XCDriverVarsDevice.h"

struct VariableInfo;

// The variable table of the driver types "FIJUK", "FIJUKTCP" and "GOZU"
// (panel power analyser family): the standard variables and the 229
// variables of the analyser, codes 0 to 228. Codes 0 to 37 are the
// instantaneous block, the same codes + 38 the maxima and + 76 the minima;
// then energies, maximum demand, the current harmonics to order 31, the
// relay outputs and the harmonics payloads. The rows are those of the BABA
// table without its earth-leakage current, analog and digital inputs.
class XCDriverVarsDeviceFIJUK : public XCDriverVarsDevice {
public:
    // Codes the driver reaches by number.
    enum : uint32_t {
        kMaximaOffset = 38,
        kMinimaOffset = 76,
        kCodeANI = 36,
        kCodeCOSI = 37,
        kCodeAE = 114,
        kCodeCE = 115,
        kCodeIE = 116,
        kCodeMDI1 = 123,
        kCodeMDI = 126,
        kCodeMDMX1 = 127,
        kCodeMDMX = 130,
        kCodeARM1A1 = 131,
        kCodeDO1 = 224,
        kCodeDO2 = 225,
        kCodeARMA1 = 226,
        kLastCode = 228
    };

    XCDriverVarsDeviceFIJUK();
    ~XCDriverVarsDeviceFIJUK() override;

    // The standard variables, then the analyser's list, its property flags
    // and display decimals. False (nothing added) when the base fails.
    bool createVariables() override;
    // False for a code the table does not hold. The relay outputs get the
    // two states "off" (0) and "on" (1); every other variable the range 0 to
    // DBL_MAX.
    bool getVariableInfoWithRange(uint32_t code, VariableInfo& info) override;
};
