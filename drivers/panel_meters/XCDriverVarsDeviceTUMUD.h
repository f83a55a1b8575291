#pragma once

#include <cstdint>

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the TUMUD three-phase power analyser: instantaneous
// values (codes 0-33), their maxima (34-67) and minima (68-101) in blocks
// of the same rows, the three energy counters with their readings at the
// beginning and the end of each record period (102-110), and the maximum
// demand per phase and in total (111-118). The minima of currents, powers
// and distortions are kept but not stored, and stay disabled.
class XCDriverVarsDeviceTUMUD : public XCDriverVarsDevice {
public:
    enum : uint32_t {
        kCodeAI1 = 6,
        kCodeAI = 9,
        kCodeVAI = 10,
        kCodeAPI1 = 11,
        kCodeAPI = 14,
        kCodeCPI1 = 15,
        kCodeIPI1 = 19,
        kCodePFI1 = 23,
        kCodePFI = 26,
        kCodeHZI = 33,
        kBlockSize = 34, // the maxima at + 34, the minima at + 68
        kCodeAE = 102,
        kCodeCE = 103,
        kCodeIE = 104,
        kCodeMDI1 = 111,
        kCodeMDI = 114,
        kCodeMDMX1 = 115,
        kCodeMDMX = 118
    };

    XCDriverVarsDeviceTUMUD();
    ~XCDriverVarsDeviceTUMUD() override;

    bool createVariables() override;
};
