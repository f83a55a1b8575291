#pragma once

#include <cstdint>

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the BOKOS power-factor regulator: a three-phase
// network analyser (instantaneous values, maxima, minima, energies,
// harmonics of voltage, current and capacitor current), its alarms and up
// to 16 capacitor steps; 670 model variables (codes 0 to 669) after the
// standard ones.
class XCDriverVarsDeviceBOKOS : public XCDriverVarsDevice {
public:
    // The maximum of an instantaneous value (codes 0 to 79) is code + 80.
    static const uint32_t kMaximaOffset = 80;
    enum : uint32_t {
        kCodeAI1 = 8,
        kCodeAPI = 19,
        kCodeNAPI1 = 40,
        kCodeDAI1 = 63,
        kCodeHZI = 66,
        kCodeANI = 67,
        kCodeACPI1 = 68,
        kCodeACI1 = 72,
        kCodeANCI = 75,
        kCodeAELI = 76,
        kCodeDACI1 = 77,
        kCodePFMN1 = 160,
        kCodeCOSMN1 = 164,
        kCodeAE = 168,
        kCodeARM1V1 = 186,
        kCodeARM2V1 = 189,
        kCodeARM1A1 = 282,
        kCodeARM2A1 = 285,
        kCodeARM1AC1 = 378,
        kCodeARM2AC1 = 381,
        kCodeLastHarmonic = 473,
        kCodeAlarmFirst = 474, // ALARM_TEMP_VALUE; alarm i: value 474 + 3i, OUT + 1, RELAY + 2
        kCodeLeakageValue1 = 501,
        kCodeLeakageShut1 = 517,
        kCodeLeakageRelay = 533,
        kCodeLeakageLiteral = 534,
        kCodeLeakageOut = 535,
        kCodeLosticValue1 = 536,
        kCodeLosticShut1 = 552,
        kCodeLosticRelay = 568,
        kCodeSpecialCurrent = 569,
        kCodeSpecialLeakage = 570,
        kCodeAlarmRelay = 571,
        kCodeAlarmDate1 = 572,
        kCodeStepState1 = 581,   // C<n>ST at 580 + n
        kCodeStepTime1 = 597,    // C<n>TM at 596 + n
        kCodeStepCurrent1 = 613, // C<n>AI<p> at 610 + 3n + p - 1
        kCodeARMAC1 = 667,
        kCodeLast = 669
    };

    XCDriverVarsDeviceBOKOS();
    ~XCDriverVarsDeviceBOKOS() override;

    bool createVariables() override;
};
