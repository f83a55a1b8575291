/*
 * Builds the variable table of an indicator from constant rows and lists. createVariables adds the
 * groups in code order, measured values, status bits, alarms and LED-off variables, and applies
 * the display formats at the end. getVariableInfoWithRange extends the base's description of a
 * variable with alarm details.
 */
#include "drivers/indicators/XCDriverVarsDeviceFABIXH.h"

#include "drivers/indicators/FabixVariableRows.h"
#include "model/tables/BuilderParts.h"
#include "model/values/XCVSValue.h"

namespace {

const int32_t kFabixHDouble = XCVSValue::TypeDOUBLE;

// clang-format off
const FabixVarRow kFabixHRows[] = {
    {L"DSPI",    35470, nullptr,   0,     kFabixHDouble, AggregationAverage, 0, nullptr, 0, 3, 0,  0},
    {L"DSPMX",   35470, " ",       338,   kFabixHDouble, AggregationAverage, 0, nullptr, 0, 3, 0,  0},
    {L"DSPMN",   35470, " ",       10252, kFabixHDouble, AggregationAverage, 0, nullptr, 0, 3, 0,  0},
    {L"CONTROL", 35992, nullptr,   0,     kFabixHDouble, AggregationAverage, 9, nullptr, 0, 2, -8, 1},
    {L"MERAW",   796,   " (Raw)",  0,     kFabixHDouble, AggregationAverage, 0, nullptr, 0, 3, -8, 2},
    {L"TIME",    666,   nullptr,   0,     kFabixHDouble, AggregationLast,    0, L"hh,mm", 0, 2, 0,  0},
};
// clang-format on

const int kFabixHStatusBits[] = {0, 3, 6, 7, 9, 10, 11, 12, 14, 15};
// Texts pair with the bits above by position: bit 9 is the fifth entry and takes 39193. The ten
// entries fill codes 6 to 15, right up to kFirstAlarm.
const int32_t kFabixHStatusTexts[] = {39187, 39188, 39190, 39191, 39193, 39194, 39195, 39196, 39197, 39198};

} // namespace

XCDriverVarsDeviceFABIXH::XCDriverVarsDeviceFABIXH() = default;

XCDriverVarsDeviceFABIXH::~XCDriverVarsDeviceFABIXH() = default;

bool XCDriverVarsDeviceFABIXH::createVariables() {
    if (!XCDriverVarsDevice::createVariables())
        return false;
    // The rows follow the Code enum from kDSPI on, so a row moved or inserted shifts the codes
    // after it.
    addFabixVariables(*this, kDSPI, kFabixHRows, sizeof(kFabixHRows) / sizeof(kFabixHRows[0]));
    addFabixStatusBits(*this, kFirstStatus, kFabixHStatusBits, kFabixHStatusTexts,
                       sizeof(kFabixHStatusBits) / sizeof(kFabixHStatusBits[0]));
    addFabixAlarmVariables(*this, kFirstAlarm, kAlarms);
    addFabixLedOffVariables(*this, kFirstLedOff, kAlarms);
    applyDisplayFormats();
    return true;
}

bool XCDriverVarsDeviceFABIXH::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    // A code the base refuses ends here, with no alarm details added.
    if (!XCDriverVarsDevice::getVariableInfoWithRange(code, info))
        return false;
    fabixVariableInfo(info, code, kFirstAlarm, kAlarms);
    return true;
}
