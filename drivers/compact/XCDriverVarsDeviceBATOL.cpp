/*
 * Fills the variable table of a three-phase meter and supplies the range or the list of states for
 * its entries. createVariables runs the base first, then the shared builders, whose bit masks
 * choose the kinds, phases, directions and readings to add, and finally adds five variables under
 * the plain codes 0 to 4. Display formats are applied once the table is full, and the four demand
 * variables then get their own number of decimals. getVariableInfoWithRange refines what the base
 * finds for a code, so it needs a table that has already been built.
 */
#include "drivers/compact/XCDriverVarsDeviceBATOL.h"

#include <cfloat>

#include "foundation/xml/TextXml.h"
#include "model/tables/BuilderParts.h"
#include "model/tables/VariableInfo.h"
#include "model/tables/packVariableCode.h"
#include "model/values/XCVSFlagSet.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"

namespace {

// Selections of the shared builders: the three kinds (value types 1 to 3),
// phases L1 to L3 (bits 1 to 3), the three-phase value (bit 4) and the
// neutral (bit 5), both balances, and for counters the period's quantity
// with its beginning and end readings (samples 0 to 2).
const int32_t kBatolKinds = (1 << 1) | (1 << 2) | (1 << 3);
// Same value as kBatolKinds, 14, but meant for a different parameter. Both are plain int32_t, so
// swapped arguments would compile without a warning.
const int32_t kBatolPhases = (1 << 1) | (1 << 2) | (1 << 3);
const int32_t kBatolThreePhase = 1 << 4;
const int32_t kBatolNeutral = 1 << 5;
const int32_t kBatolBothSides = (1 << 0) | (1 << 1);
const int32_t kBatolConsumed = 1 << 0;
const int32_t kBatolCounterSamples = (1 << 0) | (1 << 1) | (1 << 2);

const int32_t kBatolUnitWatt = 4;
const int32_t kBatolUnitSeconds = 16;

// The model's own variables, after the builders'.
struct BatolOwnRow {
    uint32_t code;
    const wchar_t* name;
    bool maximum;
    bool generated;
    // The sign decides more than the number: a row with -1 is registered with kNotStored and gets
    // flags 2 and 4 only, while a row with a number gets 0x1000 and flags 5 and 6 as well.
    int32_t stdCode; // -1: not stored
};

// Rows stand in the order of adding, not of their codes: NMDI (2) comes before MDMX (1). Position
// carries no meaning, since later steps find the variables by code.
const BatolOwnRow kBatolDemandRows[] = {
    {XCDriverVarsDeviceBATOL::kCodeMDI, L"MDI", false, false, 820},
    {XCDriverVarsDeviceBATOL::kCodeNMDI, L"NMDI", false, true, 900},
    {XCDriverVarsDeviceBATOL::kCodeMDMX, L"MDMX", true, false, -1},
    {XCDriverVarsDeviceBATOL::kCodeNMDMX, L"NMDMX", true, true, -1},
};

} // namespace

XCDriverVarsDeviceBATOL::XCDriverVarsDeviceBATOL() = default;

XCDriverVarsDeviceBATOL::~XCDriverVarsDeviceBATOL() = default;

// Once the base has succeeded the result is true. A null from addVariable only skips the settings
// of that one variable.
bool XCDriverVarsDeviceBATOL::createVariables() {
    if (!XCDriverVarsDevice::createVariables())
        return false;
    // 14 | 16 = 30. The current adds the neutral's 32 and so passes 62.
    const int32_t phasesAndTotal = kBatolPhases | kBatolThreePhase;
    addVoltageVariables(kBatolKinds, phasesAndTotal, 3, true, true);
    addLineVoltageVariables(kBatolKinds, phasesAndTotal, 3, true);
    addCurrentVariables(kBatolKinds, phasesAndTotal | kBatolNeutral, 3, true, true);
    addActivePowerVariables(kBatolKinds, phasesAndTotal, kBatolBothSides, 3, true, true);
    addInductivePowerVariables(kBatolKinds, phasesAndTotal, kBatolBothSides, 3, true, true);
    addCapacitivePowerVariables(kBatolKinds, phasesAndTotal, kBatolBothSides, 3, true, true);
    addApparentPowerVariables(kBatolKinds, phasesAndTotal, kBatolBothSides, 3, true, true);
    addPowerFactorVariables(kBatolKinds, phasesAndTotal, kBatolBothSides, 2, true, true);
    // Cos phi and frequency exist for the three-phase value alone, whereas the distortions below
    // take the phases and the neutral (14 | 32 = 46) and no three-phase value.
    addCosPhiVariables(kBatolKinds, kBatolThreePhase, kBatolBothSides, 2, true);
    addFrequencyVariables(kBatolKinds, kBatolThreePhase, 3, true, true);
    addCurrentDistortionVariables(kBatolKinds, kBatolPhases | kBatolNeutral, 3, true);
    addDistortionVariables(kBatolKinds, kBatolPhases | kBatolNeutral, 3, true);
    const XCVSFlagSet noExtraFlags;
    // Energies are kept for the three-phase value only, in both directions, each with its period's
    // quantity, beginning and end.
    addActiveEnergyVariables(kBatolThreePhase, kBatolBothSides, kBatolCounterSamples, 0, 2, 0, 0, 3, true,
                             noExtraFlags, true, false);
    addInductiveEnergyVariables(kBatolThreePhase, kBatolBothSides, kBatolCounterSamples, 0, 2, 0, 0, 3, true,
                                noExtraFlags, true, false);
    addCapacitiveEnergyVariables(kBatolThreePhase, kBatolBothSides, kBatolCounterSamples, 0, 2, 0, 0, 3, true,
                                 noExtraFlags, true, false);
    addApparentEnergyVariables(kBatolThreePhase, kBatolBothSides, kBatolCounterSamples, 0, 2, 3, true, true);
    // From here on the times, costs, tariffs and ratios cover the consumed side only, unlike the
    // energies above.
    addTimeVariables(kBatolConsumed, kBatolCounterSamples, 1, 2, 0, true, kBatolUnitSeconds);
    addCostVariables(kBatolConsumed, kBatolCounterSamples, 1, 2, 5, true);
    addTariffVariables(kBatolConsumed, kBatolCounterSamples, 1, 2, 5, true);
    addDigitalOutputVariables(1, 1, true);
    addRatioCostVariables(kBatolConsumed, 1, 2, 3, true);
    addRatioKgCO2Variables(kBatolConsumed, 1, 2, 3, true);

    // The description is put together from text parts. NMDMX, with both switches set, gives text
    // 271, a space, text 338, a space, text 156 and " -"; MDI gives just 271, a space and 156.
    for (const BatolOwnRow& row : kBatolDemandRows) {
        // Declared inside the loop so that each row starts with an empty description; it must also
        // outlive the addVariable call that reads its c_str().
        TextDescription d;
        d.id(271).text(" ");
        if (row.maximum)
            d.id(338).text(" ");
        d.id(156);
        if (row.generated)
            d.text(" -");
        XCVSVariable* v = addVariable(row.code, row.name, d.c_str(), XCVSValue::TypeDOUBLE,
                                      row.maximum ? AggregationMax : AggregationMaxDemand, kBatolUnitWatt, 3,
                                      3, row.stdCode < 0 ? kNotStored : 0x1000, row.stdCode);
        if (!v)
            continue;
        // The closing -1 ends the flag list and is not a flag itself.
        if (row.stdCode < 0)
            v->setFlagBits(2, 4, -1);
        else
            v->setFlagBits(2, 4, 5, 6, -1);
    }
    // The temporary TextDescription lives until the whole addVariable call has ended, so the
    // pointer from c_str() stays valid for it.
    if (XCVSVariable* v = addVariable(kCodeACTIVETARIFF, L"ACTIVETARIFF", TextDescription().id(38333).c_str(),
                                      XCVSValue::TypeBYTE, AggregationLast, 0, 0, 0, kNotStored, -1))
        v->setFlagBits(2, 4, 3, -1);
    applyDisplayFormats();
    // Runs after applyDisplayFormats so that one decimal is the last setting made. The loop relies
    // on the demand codes being consecutive, 0 to 3; the active tariff, code 4, is left out.
    for (uint32_t code = kCodeMDI; code <= kCodeNMDMX; ++code)
        if (XCVSVariable* v = findVariable(code))
            v->setDisplayDecimals(1);
    return true;
}

// The base must know the code first. Its state lists are then dropped for every variable and
// refilled only for the digital output and the active tariff; these two keep the minimum and
// maximum the base gave them.
bool XCDriverVarsDeviceBATOL::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    if (!XCDriverVarsDevice::getVariableInfoWithRange(code, info))
        return false;
    info.enumTexts.clear();
    info.enumValues.clear();
    // Text and value are appended together, so that entry n of one list belongs to entry n of the
    // other.
    auto addState = [&info](XCString xml, int32_t value) {
        info.enumTexts.push_back(xml);
        info.enumValues.push_back(value);
    };
    const int32_t family = variableCodeFamily(code);
    // The family is meaningful for packed codes only, so each family test below also asks for
    // packed; otherwise a plain code such as 4 could be taken for a member of a family.
    const bool packed = isStructuredCode(code);
    if (packed && family == FamilyDigitalOutput) {
        for (int32_t state = 0; state < 2; ++state) {
            XCString xml;
            makeTextXml(xml, TextIdPart(607 + state).c_str(), nullptr);
            addState(xml, state);
        }
    } else if (code == kCodeACTIVETARIFF) {
        // The value is one less than the tariff shown: 0 is displayed as tariff 1, 1 as tariff 2.
        for (int32_t tariff = 0; tariff < 2; ++tariff) {
            XCString xml;
            makeTextParamsXml(xml, TextIdPart(32056).c_str(), tariff + 1);
            addState(xml, tariff);
        }
    } else if (packed && (family == FamilyRatioCost || family == FamilyRatioKgCO2)) {
        info.minimum = 0.0;
        info.maximum = 9.999;
    } else {
        info.minimum = 0.0;
        info.maximum = DBL_MAX;
    }
    return true;
}
