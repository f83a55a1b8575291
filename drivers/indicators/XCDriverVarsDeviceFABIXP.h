#pragma once

#include <cstdint>

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the FABIX P power indicator ("HIKIS-324"): the
// displayed value with its maximum and minimum and the control output;
// voltage, current, active, reactive and apparent power, power factor,
// tangent, phase angle, frequency and the period averages, each as
// instant, maximum and minimum; the four energy counters with their
// readings at the start and end of a period; the two status words bit by
// bit, four alarm states and types, and the two energy-counter resets.
// The measured values and the counters are stored (TVF fields 1 to 43,
// 8-byte doubles).
class XCDriverVarsDeviceFABIXP : public XCDriverVarsDevice {
public:
    enum Code : uint32_t {
        kDSPI = 0,
        kDSPMX = 1,
        kDSPMN = 2,
        kCONTROL = 3,
        kVI = 4,
        kAI = 7,
        kAPI = 10,
        kRPI = 13,
        kVAI = 16,
        kPFI = 19,
        kTANI = 22,
        kFSI = 25,
        kHZI = 28,
        kAPAVGI = 31,
        kVAVGI = 34,
        kHZAVGI = 37,
        // AE, NAE, RE, NRE; their start-of-period readings from 46, their
        // end-of-period readings from 52.
        kAE = 40,
        kNAE = 41,
        kRE = 42,
        kNRE = 43,
        kFirstBegin = 46,
        kFirstEnd = 52,
        kAE_NAE = 56,
        kIE_CE = 57,
        kTIME = 58,
        kFirstStatus1 = 59, // ST1_4 .. ST1_9
        kAO = 65,
        kFirstStatus1High = 66, // ST1_12 .. ST1_15
        kST2_RP = 70,
        kST2_RPMN = 71,
        kST2_RPMX = 72,
        kST2_AE_NAE = 73,
        kFirstAlarmState = 74,
        kFirstAlarmType = 78,
        kRST_AE = 82,
        kRST_RE = 83,
        kAlarms = 4,
        kCounters = 4
    };

    XCDriverVarsDeviceFABIXP();
    ~XCDriverVarsDeviceFABIXP() override;

    bool createVariables() override;
    // No choice list and no range flag; the alarm types offer 4 and 5 and
    // keep their range, every other variable ranges from 0 to DBL_MAX.
    bool getVariableInfoWithRange(uint32_t code, VariableInfo& info) override;
};
