#pragma once

#include "model/tables/XCDriverVarsDeviceBaseCharge.h"

// The variable table of the POSEL charge point: the readings of input
// registers 0 to 7 (codes 0 to 7), the cable flag CC, the begin, end and
// duration of the last charge (8 to 11), and the forceable settings of
// registers 0x500 to 0x505 (12 to 17). Every variable is a double kept as
// its last value and never stored.
class XCDriverVarsDevicePOSEL : public XCDriverVarsDeviceBaseCharge {
public:
    enum : uint32_t {
        kANRCCC = 0,
        kRCCC = 1,
        kSTCHPLUG = 2,
        kAPILOT = 3,
        kINDIGITAL = 4,
        kRELEOUT = 5,
        kOUTPILOT = 6,
        kERROR = 7,
        kCC = 8,
        kBEGINDATE = 9,
        kENDDATE = 10,
        kTIME = 11,
        kPREDUCTION = 12,
        kINTENSITY = 13,
        kEOUTPILOT = 14,
        kSTBLOCK = 15,
        kOUT_OF_SERVICE = 16,
        kVOLTAGE_ALARM_DELAY = 17,
    };

    XCDriverVarsDevicePOSEL();
    ~XCDriverVarsDevicePOSEL() override;

    // The device variables, then the model's 18.
    bool createVariables() override;
    // PREDUCTION 0 to 95, INTENSITY 6 to 80, EOUTPILOT and STBLOCK two-state
    // lists, every other variable 0 to the largest double.
    bool getVariableInfoWithRange(uint32_t code, VariableInfo& info) override;
};
