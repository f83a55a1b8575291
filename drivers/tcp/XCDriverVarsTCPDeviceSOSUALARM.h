#pragma once

#include <cstdint>

#include "model/tables/XCDriverVarsTCPDevice.h"

// The variable table of the alarm-input module "SOSUALARM": the standard
// variables, then its 50 inputs DI1..DI50 (codes 0-49, on/off, not stored).
class XCDriverVarsTCPDeviceSOSUALARM : public XCDriverVarsTCPDevice {
public:
    static const int kInputs = 50;

    XCDriverVarsTCPDeviceSOSUALARM();
    ~XCDriverVarsTCPDeviceSOSUALARM() override;

    bool createVariables() override;
    // Inputs: {text 607 = 0, text 608 = 1}, no range; other codes 0 to
    // 4294967295.
    bool getVariableInfoWithRange(uint32_t code, VariableInfo& info) override;
};
