#include "drivers/tcp/XCDriverVarsTCPDeviceVONOD.h"

#include "model/tables/BuilderParts.h"
#include "model/values/XCVSValue.h"
#include "model/values/XCVSFlagSet.h"
#include "model/variables/XCVSVariable.h"

namespace {

// Selections of the shared builders: instantaneous values (value type bit
// 1), phases L1 to L3 (bits 1 to 3) with or without the three-phase total
// (bit 4), the consumed balance only (bit 0), and for energies the period's
// energy with its beginning and end readings (sample bits 0 to 2).
const int32_t kInstantaneous = 1 << 1;
const int32_t kPhases = (1 << 1) | (1 << 2) | (1 << 3);
const int32_t kPhasesAndTotal = kPhases | (1 << 4);
const int32_t kConsumed = 1 << 0;
const int32_t kEnergySamples = (1 << 0) | (1 << 1) | (1 << 2);
const int32_t kHarmonicOrders = 9;

const int32_t kUnitAmpere = 2;
const int32_t kUnitDegree = 21;

} // namespace

XCDriverVarsTCPDeviceVONOD::XCDriverVarsTCPDeviceVONOD() = default;

XCDriverVarsTCPDeviceVONOD::~XCDriverVarsTCPDeviceVONOD() = default;

bool XCDriverVarsTCPDeviceVONOD::createVariables() {
    XCDriverVarsTCPDevice::createVariables();
    addVoltageVariables(kInstantaneous, kPhases, 2, true, true);
    addCurrentVariables(kInstantaneous, kPhases, 2, true, true);
    addFrequencyVariables(kInstantaneous, kPhasesAndTotal, 2, true, true);
    addActivePowerVariables(kInstantaneous, kPhasesAndTotal, kConsumed, 3, true, true);
    addInductivePowerVariables(kInstantaneous, kPhasesAndTotal, kConsumed, 3, true, true);
    addCapacitivePowerVariables(kInstantaneous, kPhasesAndTotal, kConsumed, 3, true, true);
    addApparentPowerVariables(kInstantaneous, kPhasesAndTotal, kConsumed, 3, true, true);
    addPowerFactorVariables(kInstantaneous, kPhasesAndTotal, kConsumed, 2, true, true);
    const XCVSFlagSet noExtraFlags;
    addActiveEnergyVariables(kPhasesAndTotal, kConsumed, kEnergySamples, 0, 0, 0, 0, 2, true, noExtraFlags,
                             true, false);
    addInductiveEnergyVariables(kPhasesAndTotal, kConsumed, kEnergySamples, 0, 0, 0, 0, 2, true, noExtraFlags,
                                true, false);
    addCapacitiveEnergyVariables(kPhasesAndTotal, kConsumed, kEnergySamples, 0, 0, 0, 0, 2, true,
                                 noExtraFlags, true, false);
    addDistortionVariables(kInstantaneous, kPhases, 1, true);
    addCurrentDistortionVariables(kInstantaneous, kPhases, 1, true);
    addVoltageHarmonicPhaseVariables(kPhases, kHarmonicOrders, 1, 1, true);
    addCurrentHarmonicPhaseVariables(kPhases, kHarmonicOrders, 1, 1, true);

    struct Own {
        uint32_t code;
        const wchar_t* name;
        int32_t text;
        int32_t unit;
        int32_t decimals;
    };
    const Own own[] = {{kCodeAII, L"AII", 625, kUnitAmpere, 0},
                       {kCodeAngleV1, L"ANGLEVI1", 758, kUnitDegree, 1},
                       {kCodeAngleV2, L"ANGLEVI2", 758, kUnitDegree, 1},
                       {kCodeAngleV3, L"ANGLEVI3", 758, kUnitDegree, 1}};
    for (const Own& o : own) {
        if (XCVSVariable* v =
                addVariable(o.code, o.name, TextDescription().id(o.text).c_str(), XCVSValue::TypeDOUBLE,
                            AggregationLast, o.unit, 0, o.decimals, kNotStored, 0))
            v->setFlagBits(2, 4, 5, 6, -1);
    }
    applyDisplayFormats();
    return true;
}
