#pragma once

#include <cstdint>

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver types "ZADIX" and "ZADIXTCP" (analyser
// family): the standard variables and the 1198 variables of the analyser,
// codes 0 to 1197. Codes 0 to 81 are the instantaneous block, the same codes
// + 82 the maxima and + 164 the minima; then flicker, harmonics, quality
// events, energies with their first and last readings, maximum demand and
// the channels of three expansion cards.
class XCDriverVarsDeviceZADIX : public XCDriverVarsDevice {
public:
    // Codes the driver reaches by number.
    enum : uint32_t {
        kMaximaOffset = 82,
        kMinimaOffset = 164,
        kCodeTI = 81,
        kCodePST1 = 246,
        kCodeFWA1 = 252,
        kCodeARM1V1 = 255,
        kCodeARM1A1 = 455,
        kCodeHEVQ1 = 663,
        kCodeDEVQ3 = 668,
        kCodeTEVE = 669,
        kCodeAE = 670,
        kCodeAET1 = 678,
        kCodeFirstEnergyB = 750,
        kCodeFirstEnergyE = 830,
        kCodeMDAPIT1 = 910,
        kCodeMDAPMXT1 = 982,
        kCodeDI1 = 1054,
        kCodeDO1 = 1078,
        kCodeC1 = 1102,
        kCodeC1B = 1126,
        kCodeC1E = 1150,
        kCodeAII1 = 1174,
        kLastCode = 1197
    };
    // Distance of the first ("B") and last ("E") readings from their energy.
    static const uint32_t kEnergyBeginOffset = 80;
    static const uint32_t kEnergyEndOffset = 160;
    // Distance of a demand variable's maximum.
    static const uint32_t kDemandMaximumOffset = 72;

    XCDriverVarsDeviceZADIX();
    ~XCDriverVarsDeviceZADIX() override;

    // The standard variables, then the analyser's list with its property
    // flags, display formats, user units ("°C", "% Vn") and TEVE disabled.
    // False (nothing added) when the base fails.
    bool createVariables() override;
};
