#pragma once

#include <cstdint>

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the ZEFOK current transducer: 16 module blocks of
// 24 codes (block 0 the base module, 1 to 15 the expansion modules "M01" to
// "M15"), each with 16 currents, the voltage, the temperature, the analog
// input, 3 digital inputs, "MAT" and "NPER"; the currents, voltage,
// temperature and analog input are stored under record codes 22 x b + 1 to
// 22 x b + 19. Sixteen sensor readings follow the blocks.
class XCDriverVarsDeviceZEFOK : public XCDriverVarsDevice {
public:
    enum : uint32_t {
        kBlocks = 16,
        kCodesPerBlock = 24,
        kStoredPerBlock = 22,
        kOffsetAI1 = 0,
        kOffsetVI = 16,
        kOffsetTI = 17,
        kOffsetAII = 18,
        kOffsetDI1 = 19,
        kOffsetMAT = 22,
        kOffsetNPER = 23,
        kCodeSensor1 = 384, // sensor j + 1 at 384 + j
        kSensors = 16
    };

    XCDriverVarsDeviceZEFOK();
    ~XCDriverVarsDeviceZEFOK() override;

    bool createVariables() override;
};
