/*
 * Builds the variable table of an analyser with plug-in modules and answers range queries for it.
 * The constructor refuses a configuration record without a driver name. createVariables empties
 * the table, adds the inputs and outputs and names the module they sit on, and then adds the
 * electrical quantities, angles and counter resets. Naming works on entries already in the table,
 * so each describeModuleGroup call has to follow the builder of its family.
 * getVariableInfoWithRange starts from the base's answer and adjusts states or limits by family.
 */
#include "drivers/compact/XCDriverVarsDeviceJANON.h"

#include <cfloat>
#include <cstdio>
#include <cwchar>

#include "foundation/sys/CoreException.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/TextXml.h"
#include "model/config/DriverConfigRecord.h"
#include "model/tables/BuilderParts.h"
#include "model/tables/VariableInfo.h"
#include "model/tables/packVariableCode.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSUseInfo.h"
#include "model/variables/XCVSVariable.h"
#include "model/values/RunningTotal.h"

namespace {

// Builder selectors: kinds I, MX and MN (14), I and MX (6), I alone (2);
// phases L1-L3 with the three-phase value (30), L1-L3 (14), the
// three-phase value (16); both directions (3), consumed only (1); the
// counter with its period's begin and end readings (7).
const int32_t kJanonKinds = 14;
const int32_t kJanonDemandKinds = 6;
const int32_t kJanonInstant = 2;
// 14 for the phases plus 16 for the three-phase value.
const int32_t kJanonPhasesTotal = 30;
const int32_t kJanonPhases = 14;
const int32_t kJanonTotal = 16;
const int32_t kJanonSigns = 3;
const int32_t kJanonConsumed = 1;
const int32_t kJanonReadings = 7;
// Reset commands of energy, maximum demand, time, maxima and minima,
// quality events, the demand maxima and everything.
const int32_t kJanonResetCommands = 926;
// Unit code handed to the angle variables.
const int32_t kJanonDegrees = 21;

} // namespace

// The base is constructed from the record before the check in the body. When that check throws,
// the base part is destroyed again and no object comes into being.
XCDriverVarsDeviceJANON::XCDriverVarsDeviceJANON(const DriverConfigRecord& description)
    : XCDriverVarsDevice(description) {
    if (description.driverName.isEmpty())
        throw Domain::CoreExceptionNS::CoreException(0, "Not loaded configuration!");
}

XCDriverVarsDeviceJANON::~XCDriverVarsDeviceJANON() = default;

// Appends the module's text in brackets to the descriptions of one family's variables with an
// index from first to last, both included. It extends whatever text is there, so the ranges for a
// family must not overlap: a second pass over an index would add a second bracket.
void XCDriverVarsDeviceJANON::describeModuleGroup(int32_t family, int32_t first, int32_t last, int32_t slot) {
    XCString moduleText;
    makeTextParamsXml(moduleText, TextIdPart(34868).c_str(), slot);
    // The family's variables of those indexes, whatever their kind (the
    // analog values are instantaneous ones); one per index, its period
    // readings left as they are.
    for (auto it = begin(); it != end(); ++it) {
        const uint32_t code = it->first;
        // The packed code holds the index in bits 9 to 15 (0 to 127) and the sample in bits 16 and
        // 17. A code with 5 << 9 = 2560 in that field and sample 0 belongs to index 5.
        const int32_t index = static_cast<int32_t>((code >> 9) & 0x7Fu);
        const int32_t sample = static_cast<int32_t>((code >> 16) & 0x3u);
        // An entry may be empty or lack use information; both cases end up as null and are skipped
        // below.
        XCVSUseInfo* use = it->second ? it->second->getUseInfo() : nullptr;
        // A plain code has no such fields, so the index and sample read from it mean nothing; the
        // isStructuredCode test drops it before its family is looked at.
        if (!use || !isStructuredCode(code) || variableCodeFamily(code) != family || sample != 0 ||
            index < first || index > last)
            continue;
        const XCString current = use->getText();
        XCString text;
        // The null pointer ends the list of parts and has to stay last.
        makeTextXml(text, current.data(), " (", moduleText.data(), ")", nullptr);
        use->setText(text.data());
    }
}

// Adds six consecutive codes, three ANGLEVI and then three ANGLETHETAVI. They share description
// text 758, so the name and the code tell them apart. The order of the names fixes the codes: i =
// 3 gives ANGLETHETAVI1.
void XCDriverVarsDeviceJANON::addAngleVariables() {
    static const wchar_t* const names[6] = {L"ANGLEVI1",      L"ANGLEVI2",      L"ANGLEVI3",
                                            L"ANGLETHETAVI1", L"ANGLETHETAVI2", L"ANGLETHETAVI3"};
    for (uint32_t i = 0; i < 6; ++i) {
        XCVSVariable* angle =
            addVariable(kCodeFirstAngle + i, names[i], TextIdPart(758).c_str(), XCVSValue::TypeDOUBLE,
                        AggregationLast, kJanonDegrees, 0, 2, kNotStored, 0);
        if (angle)
            angle->setFlagBits(2, 4, 5, 6, -1);
    }
}

// Adds one reset command per counter, with codes counted from kCodeFirstCounterReset. Command 5
// becomes RESET_COUNTER_5 at the first code plus 4, described by text 35013, " 5 (", the module
// text for 2 and ")".
void XCDriverVarsDeviceJANON::addCounterResetVariables() {
    for (int n = 1; n <= kCounterResets; ++n) {
        XCString moduleText;
        // Resets 1 to 4 belong to module 1 and the later ones to module 2, the same split that
        // createVariables uses for the counters.
        makeTextParamsXml(moduleText, TextIdPart(37407).c_str(), n <= 4 ? 1 : 2);
        char number[16];
        std::snprintf(number, sizeof number, " %d (", n);
        XCString description;
        makeTextXml(description, TextIdPart(35013).c_str(), number, moduleText.data(), ")", nullptr);
        wchar_t name[32];
        std::swprintf(name, 32, L"RESET_COUNTER_%d", n);
        XCVSVariable* reset =
            addVariable(kCodeFirstCounterReset + static_cast<uint32_t>(n - 1), name, description.data(),
                        XCVSValue::TypeBYTE, AggregationLast, 0, 0, 0, kNotStored, -1);
        if (reset)
            reset->setFlagBits(3, -1);
    }
}

bool XCDriverVarsDeviceJANON::createVariables() {
    // Nothing has been added yet when this returns false, and the method stops here.
    if (!clear(false))
        return false;
    XCDriverVarsDevice::createVariables();
    const XCVSFlagSet none;
    addDigitalOutputVariables(1, 10, true);
    // Outputs 1 and 2 keep their plain description; 3 to 6 are marked with module 1 and 7 to 10
    // with module 2. The output modes and alarm states follow the same split, so a change here
    // applies to all three families.
    describeModuleGroup(42, 3, 6, 1);
    describeModuleGroup(42, 7, 10, 2);
    addDigitalOutputModeVariables(1, 10);
    describeModuleGroup(81, 3, 6, 1);
    describeModuleGroup(81, 7, 10, 2);
    addAlarmStateVariables(1, 10);
    describeModuleGroup(80, 3, 6, 1);
    describeModuleGroup(80, 7, 10, 2);
    addDigitalInputVariables(1, 8);
    // All eight inputs sit on modules, four on each, so numbering starts at 1 without the two
    // unmarked ones the outputs have. Input modes, counters and analog values are split alike.
    describeModuleGroup(41, 1, 4, 1);
    describeModuleGroup(41, 5, 8, 2);
    addDigitalInputModeVariables(1, 8, true);
    describeModuleGroup(82, 1, 4, 1);
    describeModuleGroup(82, 5, 8, 2);
    addCounterVariables(kJanonReadings, 1, 8, 0, true, false);
    // The builder made three variables per counter, but only those with sample 0 get the module
    // text; the begin and end readings keep theirs.
    describeModuleGroup(43, 1, 4, 1);
    describeModuleGroup(43, 5, 8, 2);
    // Analog values have the instantaneous kind alone, so there is one variable for each index to
    // describe.
    addAnalogInputVariables(kJanonInstant, 1, 8, 6, true, 0);
    describeModuleGroup(44, 1, 4, 1);
    describeModuleGroup(44, 5, 8, 2);
    addAnalogOutputValueVariables(kJanonInstant, 1, 8, 6, true, 0);
    describeModuleGroup(46, 1, 4, 1);
    describeModuleGroup(46, 5, 8, 2);
    // 926 is 512 + 256 + 128 + 16 + 8 + 4 + 2: seven bits, one for each of the seven commands.
    addResetCommandVariables(kJanonResetCommands);
    addVoltageVariables(kJanonKinds, kJanonPhasesTotal, 3, true, true);
    addLineVoltageVariables(kJanonKinds, kJanonPhasesTotal, 3, true);
    addCurrentVariables(kJanonKinds, kJanonPhasesTotal, 3, true, true);
    addFrequencyVariables(kJanonKinds, kJanonTotal, 2, true, false);
    addQuadrantVariables(kJanonPhasesTotal, true);
    // Reactive, RPC, RPG and apparent power are built for the consumed direction only, while
    // active, inductive and capacitive power take both.
    addReactivePowerVariables(kJanonKinds, kJanonPhasesTotal, kJanonConsumed, 3, true);
    addRPCVariables(kJanonKinds, kJanonPhasesTotal, kJanonConsumed, 3, true);
    addRPGVariables(kJanonKinds, kJanonPhasesTotal, kJanonConsumed, 3, true);
    addActivePowerVariables(kJanonKinds, kJanonPhasesTotal, kJanonSigns, 3, true, true);
    addApparentPowerVariables(kJanonKinds, kJanonPhasesTotal, kJanonConsumed, 3, true, true);
    addInductivePowerVariables(kJanonKinds, kJanonPhasesTotal, kJanonSigns, 3, true, true);
    addCapacitivePowerVariables(kJanonKinds, kJanonPhasesTotal, kJanonSigns, 3, true, true);
    addPowerFactorVariables(kJanonKinds, kJanonPhasesTotal, kJanonSigns, 2, true, true);
    addCosPhiVariables(kJanonKinds, kJanonPhasesTotal, kJanonSigns, 2, true);
    // Distortions and harmonics are measured per phase, so the mask is 14 without the three-phase
    // bit.
    addDistortionVariables(kJanonKinds, kJanonPhases, 2, true);
    addCurrentDistortionVariables(kJanonKinds, kJanonPhases, 2, true);
    addVoltageHarmonicPhaseVariables(kJanonPhases, 40, 2, 1, true);
    addCurrentHarmonicPhaseVariables(kJanonPhases, 40, 2, 1, true);
    addVoltageHarmonicVariables(kJanonPhases, 1);
    addHarmonicVariables(kJanonPhases, 1);
    // Every energy here takes the phases as well as the three-phase value, in both directions and
    // with the period's readings.
    addActiveEnergyVariables(kJanonPhasesTotal, kJanonSigns, kJanonReadings, 0, 4, 0, 0, 3, true, none, true,
                             false);
    addInductiveEnergyVariables(kJanonPhasesTotal, kJanonSigns, kJanonReadings, 0, 4, 0, 0, 3, true, none,
                                true, false);
    addCapacitiveEnergyVariables(kJanonPhasesTotal, kJanonSigns, kJanonReadings, 0, 4, 0, 0, 3, true, none,
                                 true, false);
    addReactiveEnergyVariables(kJanonPhasesTotal, kJanonSigns, kJanonReadings, 0, 4, 3, true, true);
    addApparentEnergyVariables(kJanonPhasesTotal, kJanonSigns, kJanonReadings, 0, 4, 3, true, true);
    // Demands leave out the minimum and, apart from this first builder, which takes no direction,
    // are limited to the consumed one.
    addMaxDemandVariables(kJanonDemandKinds, kJanonPhasesTotal, 1, 4, 0, 0, 3, true);
    addActiveDemandVariables(kJanonDemandKinds, kJanonPhasesTotal, kJanonConsumed, 1, 4, 0, 0, 3, true, none);
    addApparentDemandVariables(kJanonDemandKinds, kJanonPhasesTotal, kJanonConsumed, 1, 4, 3, true);
    addInductiveDemandVariables(kJanonDemandKinds, kJanonPhasesTotal, kJanonConsumed, 1, 4, 3, true, true);
    addCapacitiveDemandVariables(kJanonDemandKinds, kJanonPhasesTotal, kJanonConsumed, 1, 4, 3, true, true);
    addReactiveDemandVariables(kJanonDemandKinds, kJanonPhasesTotal, kJanonConsumed, 1, 4, 3, true, true);
    addOcevqVariables(kJanonPhases, 0, true);
    addScevqVariables(kJanonPhases, 0, true);
    addIcevqVariables(kJanonPhases, 0, true);
    addAngleVariables();
    // Unlike the demands, times, costs, tariffs and ratios are built for both directions.
    addTimeVariables(kJanonSigns, kJanonReadings, 0, 4, 0, true, 20);
    addCostVariables(kJanonSigns, kJanonReadings, 0, 4, 5, true);
    addTariffVariables(kJanonSigns, kJanonReadings, 0, 4, 5, true);
    addRatioCostVariables(kJanonSigns, 1, 4, 5, true);
    addRatioKgCO2Variables(kJanonSigns, 1, 4, 5, true);
    addCounterResetVariables();
    // The same fraction goes with both limits; the last argument marks the short counters and must
    // match the limit beside it.
    addIncrementalRollover(kCounterLimit, RunningTotalRollover::kFraction, false);
    addIncrementalRollover(kShortCounterLimit, RunningTotalRollover::kFraction, true);
    return true;
}

// Gives up when the base does not know the code. Digital outputs get their two states and leave
// early, keeping the base's minimum and maximum; every other variable has its limits replaced and
// keeps the base's state lists.
bool XCDriverVarsDeviceJANON::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    if (!XCDriverVarsDevice::getVariableInfoWithRange(code, info))
        return false;
    // Plain codes get -1, which equals none of the families tested below, so they always end in
    // the general range.
    const int32_t family = isStructuredCode(code) ? variableCodeFamily(code) : -1;
    if (family == 42) {
        // The base may have filled the lists already; without clearing, the two states would be
        // added behind its entries.
        info.enumTexts.clear();
        info.enumValues.clear();
        info.freeRange = 1;
        // Value 0 takes text 607 and value 1 text 608, pushed in step so that both lists keep the
        // same order.
        for (int32_t state = 0; state <= 1; ++state) {
            XCString xml;
            makeTextXml(xml, TextIdPart(607 + state).c_str(), nullptr);
            info.enumTexts.push_back(xml);
            info.enumValues.push_back(state);
        }
        return true;
    }
    info.minimum = 0.0;
    // Families 32 and 33 end at 100; for the rest DBL_MAX means that there is no practical upper
    // limit.
    info.maximum = family == 32 || family == 33 ? 100.0 : DBL_MAX;
    return true;
}
