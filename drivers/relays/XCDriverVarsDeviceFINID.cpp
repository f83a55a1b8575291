/*
 * Builds the variable table of a relay that is also a power meter, and describes the values its
 * variables can take. createVariables first lets the base class set up, then calls the shared
 * meter builders with selector masks, and last adds the protection variables from a constant
 * table. getVariableInfoWithRange later recognises three of those protection variables by code and
 * gives them a list of choices; other codes get a plain numeric range. The codes in the header
 * therefore tie the two methods together.
 */
#include "drivers/relays/XCDriverVarsDeviceFINID.h"

#include <cfloat>

#include "foundation/xml/TextXml.h"
#include "model/tables/BuilderParts.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSFlagSet.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"
#include "model/values/RunningTotal.h"

namespace {

typedef XCDriverVarsDeviceFINID FinidVars;

// Builder selector bits: instantaneous, maximum and minimum (14); the
// instantaneous value and the maximum (6); phases L1-L3 (14), with the
// neutral (46), with the three-phase value (30), the three-phase value
// alone (16); both directions (3); the counter with its begin and end
// readings (7); the reset commands of the energies and the maximum demand
// (6).
const int32_t kFinidKinds = 14;
// Each mask is a sum of single bits: 14 is 2 + 4 + 8, and 6 is 2 + 4, so the demands drop the bit
// 8 that selects the minimum.
const int32_t kFinidDemandKinds = 6;
const int32_t kFinidPhases = 14;
// Adds bit 32 for the neutral to the three phases: 14 + 32 = 46.
const int32_t kFinidPhasesNeutral = 46;
// Adds bit 16 for the three-phase value: 14 + 16 = 30.
const int32_t kFinidPhasesTotal = 30;
const int32_t kFinidTotal = 16;
const int32_t kFinidDirections = 3;
const int32_t kFinidCounterReadings = 7;
const int32_t kFinidResetCommands = 6;
const int32_t kFinidAmpere = 2; // "#A"

// One protection variable, with the arguments that addVariable needs and two switches that choose
// its storage and flags. The rows do not follow the numeric codes: kProtectionState (10) and
// kReconnectionTime (9) come before kPartialReconnections (5), so a row's index must not be used
// as its code.
struct FinidProtectionRow {
    uint32_t code;
    const wchar_t* name;
    int32_t textId;
    int32_t type;
    int32_t aggregation;
    int32_t unit;
    int32_t decimals;
    bool stored;
    bool forceable;
};

// In the order they are added.
const FinidProtectionRow kFinidProtectionRows[] = {
    {FinidVars::kLeakage, L"AELI", 546, XCVSValue::TypeDOUBLE, AggregationAverage, kFinidAmpere, 3, true,
     false},
    {FinidVars::kTripLeakage, L"AELD", 32295, XCVSValue::TypeDOUBLE, AggregationLast, kFinidAmpere, 1, false,
     false},
    {FinidVars::kState, L"ST", 32896, XCVSValue::TypeBYTE, AggregationLast, 0, 0, false, false},
    {FinidVars::kMeasureAlarm, L"MEASUREALARM", 37055, XCVSValue::TypeINT, AggregationLast, 0, 0, false,
     false},
    {FinidVars::kCommand, L"RST", 24544, XCVSValue::TypeDOUBLE, AggregationLast, 0, 0, false, true},
    {FinidVars::kProtectionState, L"DOST", 24544, XCVSValue::TypeDOUBLE, AggregationLast, 0, 0, false, false},
    {FinidVars::kReconnectionTime, L"RCTT", 32144, XCVSValue::TypeDOUBLE, AggregationLast, 0, 0, false,
     false},
    {FinidVars::kPartialReconnections, L"RCPD", 32982, XCVSValue::TypeDOUBLE, AggregationLast, 0, 0, false,
     false},
    {FinidVars::kPartialTime, L"RCTD", 32983, XCVSValue::TypeDOUBLE, AggregationLast, 0, 0, false, false},
    {FinidVars::kTotalReconnections, L"RCPM", 32984, XCVSValue::TypeDOUBLE, AggregationLast, 0, 0, false,
     false},
    {FinidVars::kTotalTime, L"RCTM", 32985, XCVSValue::TypeDOUBLE, AggregationLast, 0, 0, false, false},
};

// Wraps a text number in the XML form used for descriptions and choices, so the text is referred
// to by its number instead of being written out.
XCString finidTextId(int32_t textId) {
    XCString xml;
    makeTextXml(xml, TextIdPart(textId).c_str(), static_cast<const char*>(nullptr));
    return xml;
}

// Does the same for a fixed text that has no number, as for the two choices of DOST.
XCString finidLiteral(const char* text) {
    XCString xml;
    makeTextXml(xml, text, static_cast<const char*>(nullptr));
    return xml;
}

} // namespace

XCDriverVarsDeviceFINID::XCDriverVarsDeviceFINID() = default;

XCDriverVarsDeviceFINID::~XCDriverVarsDeviceFINID() = default;

// Fails only when the base class fails. A protection variable that cannot be added is skipped, and
// the result is still true.
bool XCDriverVarsDeviceFINID::createVariables() {
    if (!XCDriverVarsDevice::createVariables())
        return false;
    const XCVSFlagSet none;
    addVoltageVariables(kFinidKinds, kFinidPhases, 1, true, true);
    addLineVoltageVariables(kFinidKinds, kFinidPhases, 1, true);
    addCurrentVariables(kFinidKinds, kFinidPhasesNeutral, 3, true, true);
    addActivePowerVariables(kFinidKinds, kFinidPhasesTotal, kFinidDirections, 3, true, true);
    addInductivePowerVariables(kFinidKinds, kFinidPhasesTotal, kFinidDirections, 3, true, true);
    addCapacitivePowerVariables(kFinidKinds, kFinidPhasesTotal, kFinidDirections, 3, true, true);
    addApparentPowerVariables(kFinidKinds, kFinidPhasesTotal, kFinidDirections, 3, true, true);
    addPowerFactorVariables(kFinidKinds, kFinidPhasesTotal, kFinidDirections, 2, true, true);
    addCosPhiVariables(kFinidKinds, kFinidPhasesTotal, kFinidDirections, 2, true);
    // Frequency and the four power demands below take the three-phase selector alone, so they ask
    // for no values per phase; the maximum demand takes the phases L1 to L3 instead.
    addFrequencyVariables(kFinidKinds, kFinidTotal, 1, true, true);
    addDistortionVariables(kFinidKinds, kFinidPhases, 1, true);
    addCurrentDistortionVariables(kFinidKinds, kFinidPhases, 1, true);
    addActiveDemandVariables(kFinidDemandKinds, kFinidTotal, kFinidDirections, 0, 0, 0, 0, 3, true, none);
    addApparentDemandVariables(kFinidDemandKinds, kFinidTotal, kFinidDirections, 0, 0, 3, true);
    addInductiveDemandVariables(kFinidDemandKinds, kFinidTotal, kFinidDirections, 0, 0, 3, true, true);
    addCapacitiveDemandVariables(kFinidDemandKinds, kFinidTotal, kFinidDirections, 0, 0, 3, true, true);
    addMaxDemandVariables(kFinidDemandKinds, kFinidPhases, 0, 0, 0, 0, 3, true);
    addActiveEnergyVariables(kFinidTotal, kFinidDirections, kFinidCounterReadings, 0, 0, 0, 0, 3, true, none,
                             true, false);
    addInductiveEnergyVariables(kFinidTotal, kFinidDirections, kFinidCounterReadings, 0, 0, 0, 0, 3, true,
                                none, true, false);
    addCapacitiveEnergyVariables(kFinidTotal, kFinidDirections, kFinidCounterReadings, 0, 0, 0, 0, 3, true,
                                 none, true, false);
    addApparentEnergyVariables(kFinidTotal, kFinidDirections, kFinidCounterReadings, 0, 0, 3, true, true);
    addVoltageHarmonicPhaseVariables(kFinidPhases, 31, 1, 1, true);
    addCurrentHarmonicPhaseVariables(kFinidPhases, 31, 1, 1, true);
    addVoltageHarmonicVariables(kFinidPhases, 1);
    addHarmonicVariables(kFinidPhases, 1);
    addDigitalOutputVariables(1, 1, true);
    addAlarmStateVariables(1, 1);
    addQuadrantVariable();
    addResetCommandVariables(kFinidResetCommands);
    addIncrementalRollover(kCounterLimit, RunningTotalRollover::kFraction, false);
    addIncrementalRollover(kShortCounterLimit, RunningTotalRollover::kFraction, true);

    // These come after the meter variables and use plain codes, which the meter builders' packed
    // codes must not collide with.
    for (const FinidProtectionRow& row : kFinidProtectionRows) {
        // The temporary description lives until the end of this full expression, so its data
        // pointer is valid during the call but must not be kept in a local pointer. The stored
        // switch sets two arguments together: AELI, the only stored row, gets StoreIO and 1782,
        // while the others get kNotStored and -1.
        XCVSVariable* variable = addVariable(
            row.code, row.name, finidTextId(row.textId).data(), row.type, row.aggregation, row.unit, 0,
            row.decimals, row.stored ? static_cast<int32_t>(StoreIO) : kNotStored, row.stored ? 1782 : -1);
        if (!variable)
            continue;
        // Stored is tested first, so a row with both switches set would get the stored flags and
        // lack flag 3. As the table stands, AELI gets 2, 4, 5 and 6, RST gets 2, 4 and 3, and the
        // other rows get 2 and 4. Each list ends with -1.
        if (row.stored)
            variable->setFlagBits(2, 4, 5, 6, -1);
        else if (row.forceable)
            variable->setFlagBits(2, 4, 3, -1);
        else
            variable->setFlagBits(2, 4, -1);
    }
    // Runs after the last addVariable, when the protection variables are in the table as well.
    applyDisplayFormats();
    return true;
}

// Returns false when the base class does, and then leaves the info as the base class left it.
bool XCDriverVarsDeviceFINID::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    if (!XCDriverVarsDevice::getVariableInfoWithRange(code, info))
        return false;
    // Emptied before the choices are added, so entries already in the lists cannot mix with those
    // below.
    info.enumTexts.clear();
    info.enumValues.clear();
    info.freeRange = 1;
    // Adds to both lists at once, because a text and its value belong together by position. For
    // RST, position 0 holds text 24544 with value 2 and position 1 holds text 32180 with value 1.
    auto choice = [&info](const XCString& text, int32_t value) {
        info.enumTexts.push_back(text);
        info.enumValues.push_back(value);
    };
    if (code == kState) {
        choice(finidTextId(607), 0);
        choice(finidTextId(608), 1);
    } else if (code == kCommand) {
        choice(finidTextId(24544), 2);
        choice(finidTextId(32180), 1);
    } else if (code == kProtectionState) {
        choice(finidLiteral("REC LOCKED ON"), 1);
        choice(finidLiteral("POSITIVE SAVE OUTPUT ON"), 2);
    } else {
        // Only codes without choices get these limits; for ST, RST and DOST the minimum and
        // maximum stay as the base class set them.
        info.maximum = DBL_MAX;
        info.minimum = 0.0;
    }
    return true;
}
