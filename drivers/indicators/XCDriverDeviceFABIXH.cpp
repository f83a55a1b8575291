/*
 * Supplies the family driver with the register and code table of the HIKIS-224 and turns its
 * measure code into a unit. Polling, alarms, set-up and history run in the base class, driven by
 * the table it gets in the constructor. Variable codes tie the table together: a poll step names
 * the code it feeds, and the unit groups name the same codes again.
 */
#include "drivers/indicators/XCDriverDeviceFABIXH.h"

#include "drivers/indicators/XCBaseFABIXH.h"
#include "drivers/indicators/XCDriverVarsDeviceFABIXH.h"
#include "model/variables/XCVSUnits.h"

namespace {

typedef XCDriverVarsDeviceFABIXH FabixHVars;
typedef XCBaseFABIXH FabixHCodes;

const FabixModel& fabixHModel() {
    // One static table serves every device of this model: the base class keeps only a reference to
    // it, so it has to outlive them. The values are positional and must follow the field order of
    // FabixModel. The two fields left out at the end take their defaults, so the set-up has the
    // function curve.
    static const FabixModel model = {
        L"HIKIS-224",
        187.0f,
        FabixHVars::kAlarms,
        {{7010, FabixFloatStep, FabixHVars::kDSPI, false},
         {7008, FabixFloatStep, FabixHVars::kDSPMX, false},
         {7006, FabixFloatStep, FabixHVars::kDSPMN, false},
         {7004, FabixFloatStep, FabixHVars::kCONTROL, false},
         {7012, FabixFloatStep, FabixHVars::kTIME, false},
         {7020, FabixFloatStep, FabixHVars::kMERAW, false},
         {4048, FabixStatusStep, 0, false},
         {4049, FabixAlarmStep, 0, false}},
        {{0, 6}, {3, 7}, {6, 8}, {7, 9}, {9, 10}, {10, 11}, {11, 12}, {12, 13}, {14, 14}, {15, 15}},
        {},
        FabixHVars::kFirstAlarm,
        FabixHVars::kFirstLedOff,
        {&FabixHCodes::nameOfHighlighting, &FabixHCodes::codeOfHighlighting},
        {&FabixHCodes::nameOfColor, &FabixHCodes::codeOfColor},
        {&FabixHCodes::nameOfAlarmInput, &FabixHCodes::codeOfAlarmInput},
        {&FabixHCodes::nameOfAnalogType, &FabixHCodes::codeOfAnalogType},
        {&FabixHCodes::nameOfAlarmType, &FabixHCodes::codeOfAlarmType},
        {{L"mainInput",
          {{L"measure", 4000, FabixTextItem, {&FabixHCodes::nameOfMeasure, &FabixHCodes::codeOfMeasure}},
           {L"periodCount", 4003, FabixUnsignedItem, {nullptr, nullptr}}},
          {{L"measure", 4000, FabixTextItem, {&FabixHCodes::nameOfMeasure, &FabixHCodes::codeOfMeasure}},
           {L"periodCount", 4003, FabixUnsignedItem, {nullptr, nullptr}}}}},
        {{L"DSPI", true, {}, {FabixHVars::kDSPI, FabixHVars::kDSPMX, FabixHVars::kDSPMN}},
         {L"CONTROL", true, {}, {FabixHVars::kCONTROL}},
         {L"MERAW", true, {}, {FabixHVars::kMERAW}}},
        false,
        4,
    };
    return model;
}

} // namespace

XCDriverDeviceFABIXH::XCDriverDeviceFABIXH()
    : XCDriverDeviceFABIX(new XCDriverVarsDeviceFABIXH(), fabixHModel()) {}

XCDriverDeviceFABIXH::~XCDriverDeviceFABIXH() {}

void XCDriverDeviceFABIXH::applyMeasureCode(uint16_t code) {
    // 500U and 5A show their reading without a unit.
    int32_t unit = 0;
    if (code == 1)
        unit = 1;
    else if (code == 3)
        unit = 2;
    else if (code == 4)
        unit = getUserUnitCode(XCWString(L"hh,mm"));
    // Set even when it is 0, so a change from code 1 to an unlisted code takes the old unit away.
    // CONTROL is not listed and is left as it was.
    setUnitOfCodes({FabixHVars::kDSPI, FabixHVars::kDSPMX, FabixHVars::kDSPMN, FabixHVars::kMERAW}, unit);
}
