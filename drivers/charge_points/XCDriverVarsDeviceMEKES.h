#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the MEKES charge point: after the standard device
// variables, 31 groups of six per-plug variables (code = first code of the
// group + plug - 1, plugs 1 to 6) and the three pair switches ONOFF1..3
// and CONNECTION. AE<p> and API<p> are stored (record codes 890.. and
// 12..); everything else lives only in memory.
class XCDriverVarsDeviceMEKES : public XCDriverVarsDevice {
public:
    // The first code of each per-plug group.
    enum : uint32_t {
        kAE = 0,
        kAEB = 6,
        kAEE = 12,
        kAEP = 18,
        kAPI = 24,
        kCC = 30,
        kWORK_STATE = 36,
        kAUX = 42,
        kSTATE = 48,
        kTAG = 54,
        kTAG_EX = 60,
        kDO = 66,
        kRST = 72,
        kRSTP = 78,
        kRST_DO = 84,
        kFORCE_FINISHED = 90,
        kRESERVED = 96,
        kRESERVED_EX = 102,
        kSERIAL = 108,
        kREQUESTDATE = 114,
        kBEGINDATE = 120,
        kENDDATE = 126,
        kCREDITS = 132,
        kCONSUMED_CREDITS = 138,
        kSTOP = 144,
        kSTOPPED = 150,
        kCHARGE_MODE = 156,
        kTMEKES = 162,
        kMAXPOW = 168,
        kEXIST = 174,
        kENABLE = 180,
        kONOFF = 186,
        kCONNECTION = 189,
        kPlugGroups = 31,
        kMaxPlugs = 6,
    };
    // The code of a group's variable for plug 1..6.
    static uint32_t plugCode(uint32_t group, int plug) { return group + static_cast<uint32_t>(plug - 1); }

    XCDriverVarsDeviceMEKES();
    ~XCDriverVarsDeviceMEKES() override;

    bool createVariables() override;
    // DO<p> off/on and ONOFF<n> two-state lists, STOP<p> the one value 5;
    // every other variable 0 to the largest double without a list.
    bool getVariableInfoWithRange(uint32_t code, VariableInfo& info) override;
};
