/*
 * Builds the counter's variable table from a constant array of rows. createVariables first lets
 * the base add its variables, then walks the rows, works out the unit, storage and description of
 * each, and adds it. The row's flag group then decides which flag bits the new variable gets.
 * Descriptions come from a separate switch on the code, so the rows and that switch have to be
 * kept in step.
 */
#include "drivers/wireless/XCDriverVarsDeviceDETI.h"

#include <string>

#include "model/tables/BuilderParts.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariable.h"

namespace {

// Names the group of flag bits a row receives in createVariables; it does not decide whether the
// row is stored, which depends on storeType alone.
enum DetiVars_Flags { Measured, State, History, Command };

struct DetiVars_Row {
    // Repeats the numbers of the enum in the class as plain literals, so renumbering a variable
    // means changing the enum, the row and the description switch together.
    uint32_t code;
    const wchar_t* name;
    int32_t type;
    int32_t aggregation;
    const wchar_t* userUnit; // null: unit below
    int32_t unit;
    int32_t decimals;
    int32_t storeType; // 0: not stored
    // The TVF field number, 1 to 6 for the stored rows and 0 for the others.
    int32_t storeId;
    DetiVars_Flags flags;
};

const int32_t DetiVars_kPercent = 9;
const int32_t DetiVars_kVolts = 1;

// The temperatures are signed readings in tenths, kept in signed 4-byte
// TVF fields so that a record below 0 °C reads back negative.
const DetiVars_Row DetiVars_kRows[] = {
    {0, L"SIGNALI", XCVSValue::TypeULONG, AggregationAverage, L"dB", 0, 0, -4, 1, Measured},
    {1, L"BATTERYI", XCVSValue::TypeDOUBLE, AggregationAverage, nullptr, DetiVars_kVolts, 2, -8, 2, Measured},
    {2, L"TI1", XCVSValue::TypeDOUBLE, AggregationAverage, L"°C", 0, 1, -1, 3, Measured},
    {3, L"TI2", XCVSValue::TypeDOUBLE, AggregationAverage, L"°C", 0, 1, -1, 4, Measured},
    {4, L"C1", XCVSValue::TypeULONG, AggregationDifferential, nullptr, 0, 0, -2, 5, Measured},
    {5, L"C2", XCVSValue::TypeULONG, AggregationDifferential, nullptr, 0, 0, -2, 6, Measured},
    {6, L"C1B", XCVSValue::TypeDOUBLE, AggregationFirst, nullptr, 0, 0, 0, 0, History},
    {7, L"C2B", XCVSValue::TypeDOUBLE, AggregationFirst, nullptr, 0, 0, 0, 0, History},
    {8, L"C1E", XCVSValue::TypeDOUBLE, AggregationLast, nullptr, 0, 0, 0, 0, History},
    {9, L"C2E", XCVSValue::TypeDOUBLE, AggregationLast, nullptr, 0, 0, 0, 0, History},
    {10, L"DI1", XCVSValue::TypeULONG, AggregationLast, nullptr, 0, 0, 0, 0, State},
    {11, L"DI2", XCVSValue::TypeULONG, AggregationLast, nullptr, 0, 0, 0, 0, State},
    {12, L"FAIL_SENSOR_T1", XCVSValue::TypeBYTE, AggregationLast, nullptr, 0, 0, 0, 0, State},
    {13, L"FAIL_SENSOR_T2", XCVSValue::TypeBYTE, AggregationLast, nullptr, 0, 0, 0, 0, State},
    {14, L"FAIL_SENSOR", XCVSValue::TypeBYTE, AggregationLast, nullptr, 0, 0, 0, 0, State},
    {15, L"BATTERY_LOW", XCVSValue::TypeBYTE, AggregationLast, nullptr, 0, 0, 0, 0, State},
    {16, L"DEVICE_STATE_PRESENCE", XCVSValue::TypeBYTE, AggregationLast, nullptr, 0, 0, 0, 0, State},
    {17, L"RST_C1", XCVSValue::TypeBYTE, AggregationLast, nullptr, 0, 0, 0, 0, Command},
    {18, L"RST_C2", XCVSValue::TypeBYTE, AggregationLast, nullptr, 0, 0, 0, 0, Command},
    {19, L"SIGNAL_PERCENTAGE", XCVSValue::TypeDOUBLE, AggregationAverage, nullptr, DetiVars_kPercent, 0, 0, 0,
     State},
    {20, L"BATTERY_PERCENTAGE", XCVSValue::TypeDOUBLE, AggregationAverage, nullptr, DetiVars_kPercent, 0, 0,
     0, State},
};

// The description of each row: a text id, with " 1" or " 2" after it.
std::string DetiVars_description(uint32_t code) {
    // Each case returns a pointer into a temporary TextDescription; this works because the
    // std::string result copies the characters before the temporary is destroyed.
    switch (code) {
    case 0:
        return TextDescription().id(39410).c_str();
    case 1:
        return TextDescription().id(39411).c_str();
    case 2:
    case 3:
        return TextDescription().id(32750).text(code == 2 ? " 1" : " 2").c_str();
    case 4:
    case 5:
        return TextDescription().id(668).text(code == 4 ? " 1" : " 2").c_str();
    case 6:
    case 7:
        // The counter number goes in as a parameter of the first text, and a second text follows
        // after a space: code 7 gives counter 2.
        return TextDescription().param(32065, code == 6 ? 1 : 2).text(" ").id(34452).c_str();
    case 8:
    case 9:
        return TextDescription().param(32065, code == 8 ? 1 : 2).text(" ").id(34453).c_str();
    case 10:
    case 11:
        return TextDescription().id(570).text(code == 10 ? " 1" : " 2").c_str();
    case 12:
    case 13:
        return TextDescription().id(39424).text(code == 12 ? " 1" : " 2").c_str();
    case 14:
        return TextDescription().id(34654).c_str();
    case 15:
        return TextDescription().id(36590).c_str();
    case 16:
        return TextDescription().id(39418).c_str();
    case 17:
    case 18:
        return TextDescription().id(35013).text(code == 17 ? " 1" : " 2").c_str();
    case 19:
        return TextDescription().id(39423).c_str();
    // Of the present rows only code 20 arrives here. A new row without a case of its own would
    // silently get the battery percentage text.
    default:
        return TextDescription().id(39422).c_str();
    }
}

} // namespace

XCDriverVarsDeviceDETI::XCDriverVarsDeviceDETI() = default;

XCDriverVarsDeviceDETI::~XCDriverVarsDeviceDETI() = default;

// Returns true even when some rows could not be added.
bool XCDriverVarsDeviceDETI::createVariables() {
    XCDriverVarsDevice::createVariables();
    for (const DetiVars_Row& row : DetiVars_kRows) {
        // A named unit wins over the numeric one: TI1 looks up "°C", while BATTERYI has no name
        // and uses code 1 directly.
        const int32_t unit = row.userUnit ? getUserUnitCode(XCWString(row.userUnit)) : row.unit;
        // Store types are negative, so the test is for non-zero and not for greater than zero.
        const bool stored = row.storeType != 0;
        // Held in a local so that the pointer passed to addVariable stays valid during the call.
        const std::string text = DetiVars_description(row.code);
        XCVSVariable* v = addVariable(row.code, row.name, text.c_str(), row.type, row.aggregation, unit, 0,
                                      row.decimals, stored ? row.storeType : kNotStored, row.storeId);
        // A row that could not be added is skipped, and the rest are still tried.
        if (v == nullptr)
            continue;
        // Each list of bit numbers ends with -1. A Measured row gets the bits of State and History
        // together, and a Command row gets bit 3 alone.
        switch (row.flags) {
        case Measured:
            v->setFlagBits(2, 4, 5, 6, -1);
            break;
        case State:
            v->setFlagBits(2, 4, -1);
            break;
        case History:
            v->setFlagBits(5, 6, -1);
            break;
        case Command:
            v->setFlagBits(3, -1);
            break;
        }
    }
    return true;
}
