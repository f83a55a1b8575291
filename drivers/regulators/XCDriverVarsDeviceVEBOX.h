#pragma once

#include <cstdint>

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the VEBOX power-factor regulator: 151 model
// variables (codes 0 to 150) after the standard ones. The measurements come
// in three parallel blocks of 22 codes: the instantaneous values (0 to 21),
// their maxima (+ 22) and minima (+ 44); each power quantity exists as a
// plain set and an N set six codes above it. Codes 66 to 150 hold the
// distortions, harmonics, step connection counts, temperatures, scale
// flags, step outputs, alarms and the working state.
class XCDriverVarsDeviceVEBOX : public XCDriverVarsDevice {
public:
    // The offset of a block's maxima and of its minima from the
    // instantaneous code: code + kBlockSize, code + 2 x kBlockSize.
    static const uint32_t kBlockSize = 22;
    // Offsets within a block (plain set; the N set is six codes higher).
    enum : uint32_t {
        kOffsetCos = 0,
        kOffsetPowerFactor = 1,
        kOffsetActive = 2,
        kOffsetCapacitive = 3,
        kOffsetInductive = 4,
        kOffsetApparent = 5,
        kNSetOffset = 6,
        kOffsetPhaseVoltage1 = 12,
        kOffsetLineVoltage12 = 15,
        kOffsetThreePhaseVoltage = 18,
        kOffsetFrequency = 19,
        kOffsetCurrent = 20,
        kOffsetLeakage = 21
    };
    enum : uint32_t {
        kCodeAI = 20,
        kCodeAMX = 42,
        kCodeDVI = 66,
        kCodeDAI = 67,
        kCodeARM3V = 68,
        kCodeNCC1 = 80,
        kCodeAII = 92,
        kCodeAPEscaleI = 93, // AP, RP, VA and A scale flags of the instantaneous block
        kCodeDVMX = 97,
        kCodeDAMX = 98,
        kCodeARM3VMX = 99,
        kCodeAIMX = 111,
        kCodeAPEscaleMX = 112,
        kCodeAIMN = 116,
        kCodeAPEscaleMN = 117,
        kCodeDO1 = 121,
        kCodeALARM = 133,
        kCodeALARM1 = 134,
        kCodeSTATE = 150,
        kCodeLast = 150
    };

    XCDriverVarsDeviceVEBOX();
    ~XCDriverVarsDeviceVEBOX() override;

    bool createVariables() override;
    // The display format (units factor, decimals; 500 keeps the value's
    // own) of the code, its maximum and its minimum.
    void setGroupDisplayFormat(uint32_t code, int32_t unitsFactor, int32_t decimals);
};
