#pragma once

#include <cstdint>

#include "model/tables/XCDriverVarsDevice.h"

struct VariableInfo;

// The variable table of the driver types "BABA" and "BABATCP" (panel power
// analyser family): the standard variables and the 197 variables of the
// analyser, codes 0 to 196. Codes 0 to 41 are the instantaneous block, the
// same codes + 42 the maxima and + 84 the minima; then energies, maximum
// demand, current harmonics, digital inputs and relay outputs.
class XCDriverVarsDeviceBABA : public XCDriverVarsDevice {
public:
    // Codes the driver reaches by number.
    enum : uint32_t {
        kMaximaOffset = 42,
        kMinimaOffset = 84,
        kCodeAE = 126,
        kCodeCE = 127,
        kCodeIE = 128,
        kCodeMDI1 = 135,
        kCodeMDI = 138,
        kCodeMDMX1 = 139,
        kCodeMDMX = 142,
        kCodeARM1A1 = 143,
        kCodeDI1 = 188,
        kCodeDO1 = 192,
        kCodeDO2 = 193,
        kCodeARMA1 = 194,
        kLastCode = 196
    };

    XCDriverVarsDeviceBABA();
    ~XCDriverVarsDeviceBABA() override;

    // The standard variables, then the analyser's list, its property flags
    // and display decimals. False (nothing added) when the base fails.
    bool createVariables() override;
    // False for a code the table does not hold. The digital inputs and
    // outputs get the two states "off" (0) and "on" (1); every other
    // variable the range 0 to DBL_MAX.
    bool getVariableInfoWithRange(uint32_t code, VariableInfo& info) override;
};
