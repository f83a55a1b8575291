/*
 * Builds the sensor's variables from one constant table: createVariables lets the base class
 * create its own first, then turns each row into an addVariable call and sets the flags of the
 * result. Whether a row is stored decides both the store type passed on and the flag bits set. A
 * change to a variable is therefore a change to its row, not to the loop.
 */
#include "drivers/wireless/XCDriverVarsDeviceVULIN.h"

#include "model/tables/BuilderParts.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariable.h"

namespace {

struct VulinVars_Row {
    // Has to agree with the enum in the header, since nothing ties the two together: TI is 5 here
    // and kTemperature is 5 there. Codes 1 and 2 have no row.
    uint32_t code;
    const wchar_t* name;
    int32_t type;
    int32_t aggregation;
    const wchar_t* userUnit; // null: unit below
    // Read only when userUnit is null; the alarm and state rows leave both empty and so pass unit
    // 0.
    int32_t unit;
    int32_t decimals;
    int32_t storeType; // 0: not stored
    int32_t storeId;
    int32_t textId;
};

const int32_t VulinVars_kPercent = 9;
const int32_t VulinVars_kVolts = 1;

// The temperature is a signed reading in tenths: a DOUBLE keeps the values
// below 0 °C and the tenth, and its TVF field (4 bytes like the others) is
// signed, so a record below 0 °C reads back negative.
const VulinVars_Row VulinVars_kRows[] = {
    {0, L"SIGNALI", XCVSValue::TypeULONG, AggregationAverage, L"dB", 0, 0, -4, 1, 39410},
    {3, L"BATTERYI", XCVSValue::TypeDOUBLE, AggregationAverage, nullptr, VulinVars_kVolts, 2, -8, 2, 39411},
    {4, L"LIGHT_RMSI", XCVSValue::TypeULONG, AggregationAverage, L"lux", 0, 0, -2, 3, 39412},
    {5, L"TI", XCVSValue::TypeDOUBLE, AggregationAverage, L"°C", 0, 1, -1, 4, 32750},
    {6, L"LIGHTI", XCVSValue::TypeULONG, AggregationAverage, L"lux", 0, 0, -2, 5, 39409},
    {7, L"HUMIDITYI", XCVSValue::TypeULONG, AggregationAverage, L"%RH", 0, 0, -2, 6, 35624},
    {8, L"ALARM_HIGH_TEMPERATURE", XCVSValue::TypeBYTE, AggregationLast, nullptr, 0, 0, 0, 0, 39413},
    {9, L"ALARM_LOW_TEMPERATURE", XCVSValue::TypeBYTE, AggregationLast, nullptr, 0, 0, 0, 0, 38492},
    {10, L"ALARM_HIGH_LIGHT", XCVSValue::TypeBYTE, AggregationLast, nullptr, 0, 0, 0, 0, 39414},
    {11, L"ALARM_LOW_LIGHT", XCVSValue::TypeBYTE, AggregationLast, nullptr, 0, 0, 0, 0, 39417},
    {12, L"ALARM_HIGH_HUMIDITY", XCVSValue::TypeBYTE, AggregationLast, nullptr, 0, 0, 0, 0, 39415},
    {13, L"ALARM_LOW_HUMIDITY", XCVSValue::TypeBYTE, AggregationLast, nullptr, 0, 0, 0, 0, 39416},
    {14, L"FAIL_SENSOR", XCVSValue::TypeBYTE, AggregationLast, nullptr, 0, 0, 0, 0, 34654},
    {15, L"BATTERY_LOW", XCVSValue::TypeBYTE, AggregationLast, nullptr, 0, 0, 0, 0, 36590},
    {16, L"DEVICE_STATE_PRESENCE", XCVSValue::TypeBYTE, AggregationLast, nullptr, 0, 0, 0, 0, 39418},
    {17, L"SIGNAL_PERCENTAGE", XCVSValue::TypeDOUBLE, AggregationAverage, nullptr, VulinVars_kPercent, 0, 0,
     0, 39423},
    {18, L"BATTERY_PERCENTAGE", XCVSValue::TypeDOUBLE, AggregationAverage, nullptr, VulinVars_kPercent, 0, 0,
     0, 39422},
};

} // namespace

XCDriverVarsDeviceVULIN::XCDriverVarsDeviceVULIN() = default;

XCDriverVarsDeviceVULIN::~XCDriverVarsDeviceVULIN() = default;

bool XCDriverVarsDeviceVULIN::createVariables() {
    XCDriverVarsDevice::createVariables();
    for (const VulinVars_Row& row : VulinVars_kRows) {
        // TI has the text "°C", so its code is looked up by getUserUnitCode; BATTERYI has null and
        // takes kVolts, 1, directly.
        const int32_t unit = row.userUnit ? getUserUnitCode(XCWString(row.userUnit)) : row.unit;
        const bool stored = row.storeType != 0;
        // The row's name goes in as it is, while the description is fetched by textId. A row with
        // storeType 0, such as BATTERY_LOW, passes kNotStored and storeId 0.
        XCVSVariable* v = addVariable(row.code, row.name, TextDescription().id(row.textId).c_str(), row.type,
                                      row.aggregation, unit, 0, row.decimals,
                                      stored ? row.storeType : kNotStored, row.storeId);
        // A row that gives no variable is passed over, and the rows after it are still added.
        if (v == nullptr)
            continue;
        // Both cases set bits 2 and 4; a stored variable gets 5 and 6 as well.
        if (stored)
            v->setFlagBits(2, 4, 5, 6, -1);
        else
            v->setFlagBits(2, 4, -1);
    }
    // True even when rows were passed over, and whatever the base class call returned.
    return true;
}
