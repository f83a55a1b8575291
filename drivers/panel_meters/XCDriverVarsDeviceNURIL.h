#pragma once

#include <cstdint>

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the NURIL protection relay: its three readings and
// its state word, none stored. The state word ST is the only variable that
// takes a forced value, and only as one of the relay's two commands.
class XCDriverVarsDeviceNURIL : public XCDriverVarsDevice {
public:
    enum : uint32_t { kCodeRC = 0, kCodeRN = 1, kCodeRT = 2, kCodeST = 3 };
    // The commands ST takes when forced: each sets one coil of the relay.
    enum : int { kCommandFirstCoil = 16, kCommandSecondCoil = 17 };

    XCDriverVarsDeviceNURIL();
    ~XCDriverVarsDeviceNURIL() override;

    // The base list, then RC, RN, RT and ST. False, adding nothing, when the
    // base list fails.
    bool createVariables() override;
    // Every code is chosen from a list. Asked for forcing (editType 1): ST
    // offers its two commands and every other code is refused. Otherwise
    // ST offers its states and the readings take any value from 0.
    bool getVariableInfoWithRange(uint32_t code, VariableInfo& info) override;
};
