#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the tag reader: after the standard device
// variables, the tag held to the reader as a number (TAG) and as text
// (TAGEX), how long it stays published once taken away (TIME, seconds),
// the buzzer switch and the restricted mode. Nothing is stored.
class XCDriverVarsDeviceTAGREADER : public XCDriverVarsDevice {
public:
    enum : uint32_t { kTAG = 0, kTAGEX = 1, kTIME = 2, kBUZZER = 3, kRESTRICTED = 4 };

    XCDriverVarsDeviceTAGREADER();
    ~XCDriverVarsDeviceTAGREADER() override;

    bool createVariables() override;
    // TIME 0..9999; TAGEX the device table's answer; no other variable has
    // a range of its own (false).
    bool getVariableInfoWithRange(uint32_t code, VariableInfo& info) override;
};
