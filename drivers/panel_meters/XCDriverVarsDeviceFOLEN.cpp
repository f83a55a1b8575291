/*
 * Builds a sensor's variable table from one static list of 18 rows, each giving a code, name,
 * aggregation, unit, record code and text. createVariables adds the base class's variables, then
 * turns each row into a double variable; getVariableInfoWithRange later strips enumeration data
 * from what the base class reports.
 */
#include "drivers/panel_meters/XCDriverVarsDeviceFOLEN.h"

#include "model/tables/BuilderParts.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariable.h"

namespace {

const int32_t kPercent = 9;

struct FolenRow {
    uint32_t code;
    const wchar_t* name;
    int32_t aggregation;
    const wchar_t* userUnit; // null: kPercent
    int32_t unitsFactor;
    int32_t stdCode;
    int32_t text;
};

// Record codes are grouped by quantity, not by code, so they cannot be computed from the code:
// TCI, TCMX and TCMN have codes 0, 6 and 12 but record codes 1, 3 and 5.
const FolenRow kFolenRows[] = {
    {0, L"TCI", AggregationAverage, L"°C", 0, 1, 32750},
    {1, L"TFI", AggregationAverage, L"°F", 0, 2, 32750},
    {2, L"RHI", AggregationAverage, nullptr, 500, 7, 35625},
    {3, L"DPCI", AggregationAverage, L"°C", 0, 10, 35631},
    {4, L"DPFI", AggregationAverage, L"°F", 0, 11, 35631},
    {5, L"AHI", AggregationAverage, L"g/m3", 500, 16, 35626},
    {6, L"TCMX", AggregationMax, L"°C", 0, 3, 32751},
    {7, L"TFMX", AggregationMax, L"°F", 0, 4, 32751},
    {8, L"RHMX", AggregationMax, nullptr, 500, 8, 35627},
    {9, L"DPCMX", AggregationMax, L"°C", 0, 12, 35632},
    {10, L"DPFMX", AggregationMax, L"°F", 0, 13, 35632},
    {11, L"AHMX", AggregationMax, L"g/m3", 500, 17, 35629},
    {12, L"TCMN", AggregationMin, L"°C", 0, 5, 32752},
    {13, L"TFMN", AggregationMin, L"°F", 0, 6, 32752},
    {14, L"RHMN", AggregationMin, nullptr, 500, 9, 35628},
    {15, L"DPCMN", AggregationMin, L"°C", 0, 14, 35633},
    {16, L"DPFMN", AggregationMin, L"°F", 0, 15, 35633},
    {17, L"AHMN", AggregationMin, L"g/m3", 500, 18, 35630},
};

} // namespace

XCDriverVarsDeviceFOLEN::XCDriverVarsDeviceFOLEN() = default;

XCDriverVarsDeviceFOLEN::~XCDriverVarsDeviceFOLEN() = default;

bool XCDriverVarsDeviceFOLEN::createVariables() {
    XCDriverVarsDevice::createVariables();
    for (const FolenRow& row : kFolenRows) {
        // Units given as text are looked up by that text; only the humidity rows leave it null and
        // take the fixed code.
        const int32_t unit = row.userUnit ? getUserUnitCode(XCWString(row.userUnit)) : kPercent;
        // The temporary description lives until the call ends, so its c_str() stays valid for the
        // whole call.
        XCVSVariable* v = addVariable(row.code, row.name, TextDescription().id(row.text).text(" ").c_str(),
                                      XCVSValue::TypeDOUBLE, row.aggregation, unit, row.unitsFactor, 3,
                                      kFieldType, row.stdCode);
        if (v == nullptr)
            continue;
        // The -1 ends the variable-length list of bits.
        v->setFlagBits(2, 4, 5, 6, -1);
        v->setDisplayDecimals(1);
    }
    return true;
}

bool XCDriverVarsDeviceFOLEN::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    if (!XCDriverVarsDevice::getVariableInfoWithRange(code, info))
        return false;
    // Clearing must follow the base call, or texts it puts there would remain; both lists go
    // together because texts and values belong in pairs.
    info.enumTexts.clear();
    info.enumValues.clear();
    return true;
}
