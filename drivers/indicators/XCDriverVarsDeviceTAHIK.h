#pragma once

#include <cstdint>

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the TAHIK panel indicators: the voltage, current,
// power and energy of the ZUR model with their extremes, the measured value
// with its peak and valley of the single-value models, and the counter and
// flow of the CT model. Every variable is a double; the driver enables
// those of the model it identifies. F1 is a flow variable, disabled until a
// CT device with its flow enabled is identified, and never stored.
class XCDriverVarsDeviceTAHIK : public XCDriverVarsDevice {
public:
    enum Code : uint32_t {
        kVI = 0,
        kAI = 1,
        kAPI = 2,
        kVMX = 3,
        kAMX = 4,
        kAPMX = 5,
        kVMN = 6,
        kAMN = 7,
        kAPMN = 8,
        kAE = 9,
        kAEB = 10,
        kAEE = 11,
        kME = 12,
        kPK = 13,
        kVL = 14,
        kC1 = 15,
        kC1B = 16,
        kC1E = 17,
        kF1 = 18,
        kCodeCount = 19
    };

    XCDriverVarsDeviceTAHIK();
    ~XCDriverVarsDeviceTAHIK() override;

    bool createVariables() override;
    // Every variable ranges from 0 to DBL_MAX, without an enumeration.
    bool getVariableInfoWithRange(uint32_t code, VariableInfo& info) override;
};
