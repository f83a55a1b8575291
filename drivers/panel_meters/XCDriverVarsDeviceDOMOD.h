#pragma once

#include <cstdint>

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the DOMOD current transducer: 32 module blocks of
// 18 codes (block 0 the base module, 1 to 31 the expansion modules "M01" to
// "M31"), each with 8 currents, the voltage, 8 digital inputs and "NPER";
// the currents and the voltage are stored under record codes 11 x b + 1 to
// 11 x b + 9.
class XCDriverVarsDeviceDOMOD : public XCDriverVarsDevice {
public:
    enum : uint32_t {
        kBlocks = 32,
        kCodesPerBlock = 18,
        kStoredPerBlock = 11,
        kOffsetAI1 = 0,
        kOffsetVI = 8,
        kOffsetDI1 = 9,
        kOffsetNPER = 17
    };

    XCDriverVarsDeviceDOMOD();
    ~XCDriverVarsDeviceDOMOD() override;

    bool createVariables() override;
};
