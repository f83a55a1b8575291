#pragma once

#include "model/tables/XCDriverVarsDeviceBaseCharge.h"

// The variable table of the ZM charge point: after the standard device
// variables, 30 variables of each of its two plugs and three common ones.
// The codes of the two plugs interleave: a per-plug variable of plug n has
// the code first + n - 1. Only AE<n> and API<n> are stored; AE<n>B and
// AE<n>E are worked out when history is read, TMEKES<n> are the charge
// records.
class XCDriverVarsDeviceZM : public XCDriverVarsDeviceBaseCharge {
public:
    // The code of plug 1 of each per-plug variable, and the common ones.
    enum : uint32_t {
        kAE = 0,
        kAEB = 2,
        kAEE = 4,
        kAEP = 6,
        kAPI = 8,
        kCC = 10,
        kWORK_STATE = 12,
        kDI = 14,
        kSTATE = 16,
        kSTATE_VE = 18,
        kSIGNAL_LEVEL = 20,
        kSIGNAL_RCC = 22,
        kCCC = 24,
        kMAX_INTENSITY = 26,
        kLIMITTIME = 28,
        kTAG = 29,
        kSERIAL = 31,
        kDO = 33,
        kRST = 35,
        kRSTP = 37,
        kBEGINDATE = 39,
        kENDDATE = 41,
        kTIME = 43,
        kSTOP = 45,
        kMODE = 47,
        kOPENHAT = 49,
        kREMOTEACTION = 50,
        kREDUCTIONPOWER = 52,
        kEKWH = 54,
        kOUT_OF_SERVICE = 55,
        kCURRENT_STATUS = 57,
        kSTOPPED = 59,
        kTMEKES = 61,
        kPlugs = 2,
    };
    // The code of a per-plug variable for plug 1 or 2.
    static uint32_t plugCode(uint32_t first, int plug) { return first + static_cast<uint32_t>(plug - 1); }

    XCDriverVarsDeviceZM();
    ~XCDriverVarsDeviceZM() override;

    bool createVariables() override;
    // DO<n> off/on, STOP<n> the one value 1, OPENHAT 1, REMOTEACTION<n> 1
    // and 0; EKWH and REDUCTIONPOWER<n> their device ranges; every other
    // variable 0 to the largest double. No variable has a range of its own
    // type.
    bool getVariableInfoWithRange(uint32_t code, VariableInfo& info) override;
};
