#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the LoRa-to-RS-485 bridge "ZUJUS+": the standard
// variables only; the bridge publishes no measured values.
class XCDriverVarsDeviceBRIDGELR : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceBRIDGELR();
    ~XCDriverVarsDeviceBRIDGELR() override;
    // No enumeration texts.
    bool getVariableInfoWithRange(uint32_t code, VariableInfo& info) override;
};
