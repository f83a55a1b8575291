#include "drivers/energy_meters/XCDriverVarsDeviceSUKUS.h"

#include <cfloat>

#include "foundation/xml/TextXml.h"
#include "model/tables/BuilderParts.h"
#include "model/tables/VariableInfo.h"
#include "model/tables/packVariableCode.h"
#include "model/values/XCVSFlagSet.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"

namespace {

// Builder selector bits: the instantaneous value kind; phase 1, phases 1 to
// 3, and the same with the three-phase total; both directions; the running
// value with its beginning and end readings.
const int32_t kSukusInstant = 2;
const int32_t kSukusPhase1 = 2;
const int32_t kSukusPhases123 = 14;
const int32_t kSukusTotal = 16;
const int32_t kSukusBothDirections = 3;
const int32_t kSukusRunningFirstLast = 7;

void addSukusEnumEntry(VariableInfo& info, const char* text, int32_t value) {
    XCString xml;
    makeTextXml(xml, text, nullptr);
    info.enumTexts.push_back(xml);
    info.enumValues.push_back(value);
}

} // namespace

XCDriverVarsDeviceSUKUS::XCDriverVarsDeviceSUKUS(int32_t variant) : m_variant(variant) {}

XCDriverVarsDeviceSUKUS::~XCDriverVarsDeviceSUKUS() = default;

bool XCDriverVarsDeviceSUKUS::createVariables() {
    if (!clear(false) || !XCDriverVarsDevice::createVariables())
        return false;
    const bool singlePhase = m_variant == 0;
    const int32_t phases = singlePhase ? kSukusPhase1 : kSukusPhases123;
    const int32_t withTotal = phases | kSukusTotal;
    addVoltageVariables(kSukusInstant, phases, 1, true, true);
    addCurrentVariables(kSukusInstant, phases, 2, true, true);
    addCosPhiVariables(kSukusInstant, phases, kSukusBothDirections, 2, true);
    addActivePowerVariables(kSukusInstant, withTotal, kSukusBothDirections, 3, true, true);
    addCapacitivePowerVariables(kSukusInstant, withTotal, kSukusBothDirections, 3, true, true);
    addInductivePowerVariables(kSukusInstant, withTotal, kSukusBothDirections, 3, true, true);
    addApparentPowerVariables(kSukusInstant, withTotal, kSukusBothDirections, 3, true, true);

    const XCVSFlagSet none;
    addActiveEnergyVariables(kSukusTotal, kSukusBothDirections, kSukusRunningFirstLast, 0, 2, 0, 0, 3, true,
                             none, true, false);
    addInductiveEnergyVariables(kSukusTotal, kSukusBothDirections, kSukusRunningFirstLast, 0, 2, 0, 0, 3,
                                true, none, true, false);
    addCapacitiveEnergyVariables(kSukusTotal, kSukusBothDirections, kSukusRunningFirstLast, 0, 2, 0, 0, 3,
                                 true, none, true, false);
    addPartialEnergyVariables(kSukusTotal, kSukusBothDirections, 0, 2, 3);
    addPartialInductiveEnergyVariables(kSukusTotal, kSukusBothDirections, 0, 2, 3);
    addPartialCapacitiveEnergyVariables(kSukusTotal, kSukusBothDirections, 0, 2, 3);

    addCostVariables(1, kSukusRunningFirstLast, 0, 0, 0, true);
    addTariffVariables(1, kSukusRunningFirstLast, 0, 0, 0, true);
    addRatioCostVariables(1, 0, 0, 3, true);
    addRatioKgCO2Variables(1, 0, 0, 3, true);

    addCounterVariables(kSukusRunningFirstLast, 1, 2, 6, true, false);
    addDigitalInputVariables(1, 1);
    addDigitalInputModeVariables(1, 1, false);

    // The counters' reset command, written by the driver to the meter.
    if (XCVSVariable* reset = addVariable(0, L"RESET", TextDescription().id(24544).text(" ").c_str(),
                                          XCVSValue::TypeBYTE, AggregationLast, 0, 0, 0, kNotStored, -1))
        reset->setFlagBits(2, 4, 3, -1);
    return true;
}

bool XCDriverVarsDeviceSUKUS::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    if (!XCDriverVarsDevice::getVariableInfoWithRange(code, info))
        return false;
    info.maximum = DBL_MAX;
    info.minimum = 0.0;
    if (isStructuredCode(code) && variableCodeFamily(code) == FamilyDigitalInput) {
        addSukusEnumEntry(info, "1", 0);
        addSukusEnumEntry(info, "2", 1);
    }
    return true;
}
