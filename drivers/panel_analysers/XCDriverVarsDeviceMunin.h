#pragma once

#include <cstdint>

#include "model/tables/XCDriverVarsDevice.h"

struct VariableInfo;

// The variable table of the driver type "HURUD", the single-phase Munin
// panel analyser: the standard variables and 64 variables, codes 0 to 63.
// Codes 0 to 11 are the instantaneous block (V, A, AP, NAP, IP, NIP, CP,
// NCP, VA, NVA, PF, NPF), the same codes + 12 the maxima and + 24 the
// minima; a leading "N" is the negative direction of active power. Then
// maximum demand, the energies of both directions, the partial energies
// ("P"), the beginning and end readings of the energies, the command
// variable RPE and the digital output DO.
class XCDriverVarsDeviceMunin : public XCDriverVarsDevice {
public:
    // Codes the driver reaches by number.
    enum : uint32_t {
        kBlockSize = 12,
        kCodeVI = 0,
        kCodeAI = 1,
        kCodeAPI = 2,
        kCodeNAPI = 3,
        kCodeIPI = 4,
        kCodeNIPI = 5,
        kCodeCPI = 6,
        kCodeNCPI = 7,
        kCodeVAI = 8,
        kCodeNVAI = 9,
        kCodePFI = 10,
        kCodeNPFI = 11,
        kCodeMDI = 36,
        kCodeMDMX = 37,
        kCodeAE = 38,
        kCodeIE = 39,
        kCodeCE = 40,
        kCodeNAE = 41,
        kCodeNIE = 42,
        kCodeNCE = 43,
        kCodePAE = 44,
        kCodePIE = 45,
        kCodePCE = 46,
        kCodePNAE = 47,
        kCodePNIE = 48,
        kCodePNCE = 49,
        kCodeAEB = 50, // AEB, IEB, CEB, NAEB, NIEB, NCEB: counter code + 12
        kCodeAEE = 56, // AEE .. NCEE: counter code + 18
        kCodeRPE = 62,
        kCodeDO = 63,
        kLastCode = 63
    };

    XCDriverVarsDeviceMunin();
    ~XCDriverVarsDeviceMunin() override;

    // The standard variables, then the analyser's 64, their property flags
    // and display decimals. False (nothing added) when the base fails.
    bool createVariables() override;
    // False for a code the table does not hold. RPE offers the one command
    // 1 (reset of the maxima and minima), DO the states "off" (0) and "on"
    // (1); every other variable the range 0 to DBL_MAX.
    bool getVariableInfoWithRange(uint32_t code, VariableInfo& info) override;
};
