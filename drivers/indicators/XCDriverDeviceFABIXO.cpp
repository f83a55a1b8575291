/*
 * Describes the HIKIS-124 to the family driver as one table of poll steps, status and alarm bits,
 * code tables and set-up sections, and derives the display unit from the measure code. The base
 * class does the traffic and walks the table, so most changes to this model are changes of data.
 * Set-up items are built first as named constants, because the read and write lists of a section
 * are separate and share them.
 */
#include "drivers/indicators/XCDriverDeviceFABIXO.h"

#include <iterator>

#include "drivers/indicators/XCBaseFABIXO.h"
#include "drivers/indicators/XCDriverVarsDeviceFABIXO.h"
#include "model/variables/XCVSUnits.h"

namespace {

typedef XCDriverVarsDeviceFABIXO FabixOVars;
typedef XCBaseFABIXO FabixOCodes;

const FabixModel& fabixOModel() {
    // Used by the items shown as plain numbers, which have no texts to translate; a FabixTextItem
    // needs a real pair instead.
    const FabixCodes none = {nullptr, nullptr};
    const FabixSetupItem rescaledConst = {L"rescaledConst", 7228, FabixRealItem, none};
    const FabixSetupItem lowLevelTime = {L"lowLevelTime", 7230, FabixRealItem, none};
    const FabixSetupItem highLevelTime = {L"highLevelTime", 7232, FabixRealItem, none};
    const FabixSetupItem auto1 = {L"auto1", 7234, FabixRealItem, none};
    // Holds the main input's items in the one order used for both reading and writing. An item
    // added here therefore enters both lists at once.
    const FabixSetupItem mainItems[] = {
        {L"measure", 4000, FabixTextItem, {&FabixOCodes::nameOfMeasure, &FabixOCodes::codeOfMeasure}},
        {L"rescaledType",
         4001,
         FabixTextItem,
         {&FabixOCodes::nameOfRescaledType, &FabixOCodes::codeOfRescaledType}},
        rescaledConst,
        lowLevelTime,
        highLevelTime,
        auto1,
        {L"functionExt",
         4002,
         FabixTextItem,
         {&FabixOCodes::nameOfFunctionExt, &FabixOCodes::codeOfFunctionExt}},
        {L"periodCount", 4003, FabixUnsignedItem, none},
        {L"function", 4006, FabixTextItem, {&FabixOCodes::nameOfFunction, &FabixOCodes::codeOfFunction}},
    };
    // The auxiliary items are named one by one because their two lists differ in order: reading
    // puts the constant and the two level times right after this type, while writing sends the
    // coded registers 4004, 4005 and 4007 first and the floats from 7236 on after them. A new item
    // has to be put in both lists.
    const FabixSetupItem auxRescaledType = {
        L"rescaledType",
        4004,
        FabixTextItem,
        {&FabixOCodes::nameOfAuxRescaledType, &FabixOCodes::codeOfAuxRescaledType}};
    const FabixSetupItem auxFunctionExt = {
        L"functionExt",
        4005,
        FabixTextItem,
        {&FabixOCodes::nameOfAuxFunctionExt, &FabixOCodes::codeOfAuxFunctionExt}};
    const FabixSetupItem auxResetCounter = {
        L"resetCounter",
        4007,
        FabixTextItem,
        {&FabixOCodes::nameOfResetCounter, &FabixOCodes::codeOfResetCounter}};
    const FabixSetupItem auxConst = {L"rescaledConst", 7236, FabixRealItem, none};
    const FabixSetupItem auxLow = {L"lowLevelTime", 7238, FabixRealItem, none};
    const FabixSetupItem auxHigh = {L"highLevelTime", 7240, FabixRealItem, none};
    const FabixSetupItem auto2 = {L"auto2", 7242, FabixRealItem, none};

    // Static because the base class holds a reference to it for the life of the device. The items
    // above are locals, but the vectors in the table take copies, so nothing refers to them after
    // the return. Values are positional, in the field order of FabixModel.
    static const FabixModel model = {
        L"HIKIS-124",
        181.0f,
        FabixOVars::kAlarms,
        {{7010, FabixFloatStep, FabixOVars::kDSPI, false},
         {7008, FabixFloatStep, FabixOVars::kDSPMX, false},
         {7006, FabixFloatStep, FabixOVars::kDSPMN, false},
         {7012, FabixFloatStep, FabixOVars::kAUX, false},
         {7014, FabixFloatStep, FabixOVars::kCNT1, false},
         {7016, FabixFloatStep, FabixOVars::kCNT2, false},
         {7004, FabixFloatStep, FabixOVars::kCONTROL, false},
         {4048, FabixStatusStep, 0, false},
         {4049, FabixAlarmStep, 0, false}},
        {{0, 7},
         {3, 8},
         {5, 9},
         {6, 10},
         {7, 11},
         {8, 12},
         {9, 13},
         {10, 14},
         {11, 15},
         {12, 16},
         {14, 17},
         {15, 18}},
        {{8, FabixOVars::kSTARTSTOP}, {9, FabixOVars::kRESET}},
        FabixOVars::kFirstAlarm,
        FabixOVars::kFirstLedOff,
        {&FabixOCodes::nameOfHighlighting, &FabixOCodes::codeOfHighlighting},
        {&FabixOCodes::nameOfColor, &FabixOCodes::codeOfColor},
        {&FabixOCodes::nameOfAlarmInput, &FabixOCodes::codeOfAlarmInput},
        {&FabixOCodes::nameOfAnalogType, &FabixOCodes::codeOfAnalogType},
        {&FabixOCodes::nameOfAlarmType, &FabixOCodes::codeOfAlarmType},
        {{L"mainInput",
          {std::begin(mainItems), std::end(mainItems)},
          {std::begin(mainItems), std::end(mainItems)}},
         {L"auxInput",
          {auxRescaledType, auxConst, auxLow, auxHigh, auxFunctionExt, auto2, auxResetCounter},
          {auxRescaledType, auxFunctionExt, auxResetCounter, auxConst, auxLow, auxHigh, auto2}}},
        {{L"DSPI", true, {}, {FabixOVars::kDSPI, FabixOVars::kDSPMX, FabixOVars::kDSPMN}},
         {L"AUX", true, {}, {FabixOVars::kAUX}},
         {L"CONTROL", true, {}, {FabixOVars::kCONTROL}}},
        false,
        6,
    };
    return model;
}

} // namespace

XCDriverDeviceFABIXO::XCDriverDeviceFABIXO()
    : XCDriverDeviceFABIX(new XCDriverVarsDeviceFABIXO(), fabixOModel()) {}

XCDriverDeviceFABIXO::~XCDriverDeviceFABIXO() {}

void XCDriverDeviceFABIXO::applyMeasureCode(uint16_t code) {
    // Stays 0, no unit, for the codes not listed below, such as 0 and 4.
    int32_t unit = 0;
    switch (code) {
    case 1: // FREQL
        unit = 8;
        break;
    case 2: // FREQH
        // The same base unit 8 as FREQL, with the prefix that factor 3 gives, so the two frequency
        // ranges differ in the prefix alone.
        unit = prefixedUserUnit(8, 3);
        break;
    case 3: // TACH
        unit = getUserUnitCode(XCWString(L"rev/min"));
        break;
    case 5: // PERH
        unit = prefixedUserUnit(16, 0);
        break;
    case 6: // CNTH
        unit = getUserUnitCode(XCWString(L"hh,mm"));
        break;
    default:
        break;
    }
    // Only the display value and its maximum and minimum follow the main input's measure. AUX, the
    // two counters and CONTROL are left alone, and a 0 clears the unit of an earlier measure.
    setUnitOfCodes({FabixOVars::kDSPI, FabixOVars::kDSPMX, FabixOVars::kDSPMN}, unit);
}
