/*
 * Describes one indicator model as a table of data and hands it, together with a newly created
 * variable set, to the base class constructor. The table ties register addresses to variable codes
 * and names the text conversions, setup items and groups of variables. The one behaviour coded
 * here is the reaction to the measure code, which decides which readings are enabled and what unit
 * the measured value carries.
 */
#include "drivers/indicators/XCDriverDeviceFABIXU.h"

#include <iterator>

#include "drivers/indicators/XCBaseFABIXU.h"
#include "drivers/indicators/XCDriverVarsDeviceFABIXU.h"
#include "model/variables/XCVSUnits.h"

namespace {

typedef XCDriverVarsDeviceFABIXU FabixUVars;
typedef XCBaseFABIXU FabixUCodes;

// The table is static and built on the first call, so the reference handed to the base stays valid
// until the program ends. Later calls return the same object.
const FabixModel& fabixUModel() {
    const FabixCodes none = {nullptr, nullptr};
    // Both item lists of the main input below are filled from this array, so a change here alters
    // both.
    const FabixSetupItem mainItems[] = {
        {L"measure", 4000, FabixTextItem, {&FabixUCodes::nameOfMeasure, &FabixUCodes::codeOfMeasure}},
        {L"periodCount", 4003, FabixUnsignedItem, none},
        {L"compensation", 7228, FabixRealItem, none},
    };
    static const FabixModel model = {
        L"HIKIS-424",
        183.0f,
        FabixUVars::kAlarms,
        {{7010, FabixFloatStep, FabixUVars::kDSPI, false},
         {7008, FabixFloatStep, FabixUVars::kDSPMX, false},
         {7006, FabixFloatStep, FabixUVars::kDSPMN, false},
         {7004, FabixFloatStep, FabixUVars::kCONTROL, false},
         {7012, FabixFloatStep, FabixUVars::kTIME, false},
         {7020, FabixFloatStep, FabixUVars::kMERAW, false},
         {7016, FabixFloatStep, FabixUVars::kADC, true},
         {7018, FabixFloatStep, FabixUVars::kTEMPERATURE, true},
         {7022, FabixFloatStep, FabixUVars::kEMF, true},
         {7024, FabixFloatStep, FabixUVars::kRESISTANCE, true},
         {4048, FabixStatusStep, 0, false},
         {4049, FabixAlarmStep, 0, false}},
        {{0, 10}, {3, 11}, {6, 12}, {7, 13}, {9, 14}, {10, 15}, {11, 16}, {12, 17}, {14, 18}, {15, 19}},
        {},
        FabixUVars::kFirstAlarm,
        FabixUVars::kFirstLedOff,
        {&FabixUCodes::nameOfHighlighting, &FabixUCodes::codeOfHighlighting},
        {&FabixUCodes::nameOfColor, &FabixUCodes::codeOfColor},
        {&FabixUCodes::nameOfAlarmInput, &FabixUCodes::codeOfAlarmInput},
        {&FabixUCodes::nameOfAnalogType, &FabixUCodes::codeOfAnalogType},
        {&FabixUCodes::nameOfAlarmType, &FabixUCodes::codeOfAlarmType},
        {{L"mainInput",
          {std::begin(mainItems), std::end(mainItems)},
          {std::begin(mainItems), std::end(mainItems)}}},
        {{L"DSPI", true, {}, {FabixUVars::kDSPI, FabixUVars::kDSPMX, FabixUVars::kDSPMN}},
         {L"CONTROL", true, {}, {FabixUVars::kCONTROL}},
         {L"MERAW", true, {}, {FabixUVars::kMERAW}},
         {L"ADC", true, {}, {FabixUVars::kADC}},
         {L"TEMPERATURE", true, {}, {FabixUVars::kTEMPERATURE}},
         {L"EMF", true, {}, {FabixUVars::kEMF}},
         {L"RESISTANCE", true, {}, {FabixUVars::kRESISTANCE}}},
        true,
        9,
    };
    return model;
}

} // namespace

XCDriverDeviceFABIXU::XCDriverDeviceFABIXU()
    : XCDriverDeviceFABIX(new XCDriverVarsDeviceFABIXU(), fabixUModel()) {}

XCDriverDeviceFABIXU::~XCDriverDeviceFABIXU() {}

void XCDriverDeviceFABIXU::applyMeasureCode(uint16_t code) {
    bool temperature = false, resistance = false;
    // Stays 0 for a code that no branch handles, so such a code does not keep the unit of the one
    // before it.
    int32_t unit = 0;
    if (code <= 2 || (code >= 5 && code <= 10)) {
        // Resistance thermometers and thermocouples.
        temperature = true;
        unit = getUserUnitCode(XCWString(L"\u00b0C"));
    } else if (code == 3 || code == 4) {
        resistance = true;
        unit = getUserUnitCode(XCWString(L"\u03a9"));
    } else if (code == 11) {
        unit = 1;
    } else if (code == 12) {
        unit = prefixedUserUnit(2, -3);
    } else if (code == 13) {
        unit = prefixedUserUnit(1, -3);
    } else if (code == 14) {
        unit = getUserUnitCode(XCWString(L"hh,mm"));
    }
    // All three are set on every call, so that a new code also turns off what the earlier one had
    // turned on. Going from code 1 to code 3 disables TEMPERATURE and EMF, enables RESISTANCE and
    // gives MERAW the ohm unit; code 11 disables all three.
    enableCode(FabixUVars::kTEMPERATURE, temperature);
    enableCode(FabixUVars::kEMF, temperature);
    enableCode(FabixUVars::kRESISTANCE, resistance);
    setUnitOfCodes({FabixUVars::kMERAW}, unit);
}
