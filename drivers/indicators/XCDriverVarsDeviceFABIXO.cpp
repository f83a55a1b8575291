/*
 * Builds the variable table of an indicator that also has an auxiliary value and two counters.
 * createVariables adds the rows, status bits, alarms, counter bits and LED-off variables to what
 * the base made, then applies the display formats. getVariableInfoWithRange lets the base describe
 * a variable before the alarm details are filled in.
 */
#include "drivers/indicators/XCDriverVarsDeviceFABIXO.h"

#include "drivers/indicators/FabixVariableRows.h"
#include "model/tables/BuilderParts.h"
#include "model/values/XCVSValue.h"

namespace {

const int32_t kFabixODouble = XCVSValue::TypeDOUBLE;
// The counters are whole numbers and keep the last value of a period, since an average of a
// running count would say little.
const int32_t kFabixOCount = XCVSValue::TypeULONG;

// clang-format off
const FabixVarRow kFabixORows[] = {
    {L"DSPI",    35470, nullptr, 0,     kFabixODouble, AggregationAverage, 0, nullptr, 0, 3, 0,  0},
    {L"DSPMX",   35470, " ",     338,   kFabixODouble, AggregationAverage, 0, nullptr, 0, 3, 0,  0},
    {L"DSPMN",   35470, " ",     10252, kFabixODouble, AggregationAverage, 0, nullptr, 0, 3, 0,  0},
    {L"CONTROL", 35992, nullptr, 0,     kFabixODouble, AggregationAverage, 9, nullptr, 0, 2, -8, 2},
    {L"AUX",     39119, nullptr, 0,     kFabixODouble, AggregationAverage, 0, nullptr, 0, 3, -8, 1},
    {L"CNT1",    668,   " 1",    0,     kFabixOCount,  AggregationLast,    0, nullptr, 0, 0, -2, 3},
    {L"CNT2",    668,   " 2",    0,     kFabixOCount,  AggregationLast,    0, nullptr, 0, 0, -2, 4},
};
// clang-format on

const int kFabixOStatusBits[] = {0, 3, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15};
// Both lists must keep the same length and order, as one count is passed for the two: bit 8 is the
// sixth entry and takes 39192.
const int32_t kFabixOStatusTexts[] = {39187, 39188, 39189, 39190, 39191, 39192,
                                      39193, 39194, 39195, 39196, 39197, 39198};

const FabixVarRow kFabixOCounterBits[] = {
    {L"RESET", 24544, nullptr, 0, XCVSValue::TypeBYTE, AggregationLast, 0, nullptr, 0, 0, 0, 0},
    {L"STARTSTOP", 39186, nullptr, 0, XCVSValue::TypeBYTE, AggregationLast, 0, nullptr, 0, 0, 0, 0},
};

} // namespace

XCDriverVarsDeviceFABIXO::XCDriverVarsDeviceFABIXO() = default;

XCDriverVarsDeviceFABIXO::~XCDriverVarsDeviceFABIXO() = default;

bool XCDriverVarsDeviceFABIXO::createVariables() {
    if (!XCDriverVarsDevice::createVariables())
        return false;
    addFabixVariables(*this, kDSPI, kFabixORows, sizeof(kFabixORows) / sizeof(kFabixORows[0]));
    addFabixStatusBits(*this, kFirstStatus, kFabixOStatusBits, kFabixOStatusTexts,
                       sizeof(kFabixOStatusBits) / sizeof(kFabixOStatusBits[0]));
    addFabixAlarmVariables(*this, kFirstAlarm, kAlarms);
    // The 2 is the number of rows in kFabixOCounterBits and has to change with them.
    addFabixVariables(*this, kRESET, kFabixOCounterBits, 2);
    addFabixLedOffVariables(*this, kFirstLedOff, kAlarms);
    // Comes after the groups have been added, so that their variables are there to be formatted.
    applyDisplayFormats();
    return true;
}

bool XCDriverVarsDeviceFABIXO::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    if (!XCDriverVarsDevice::getVariableInfoWithRange(code, info))
        return false;
    fabixVariableInfo(info, code, kFirstAlarm, kAlarms);
    return true;
}
