#pragma once

#include <cstdint>
#include <cstddef>

class XCDriverVars;
struct VariableInfo;

// One plain variable of a FABIX indicator's table: its name, description
// (a text id, then an optional literal and an optional second text id),
// value type, aggregation, unit (a unit code, or a user unit text), units
// factor and decimals, and its field in the history file: its field type
// (-8 an 8-byte double, -2 a 4-byte integer; 0 not stored) and id.
struct FabixVarRow {
    const wchar_t* name;
    int32_t textId;
    const char* literal;
    int32_t secondTextId;
    int32_t valueType;
    int32_t aggregation;
    int32_t unit;
    const wchar_t* userUnit;
    int32_t unitsFactor;
    int32_t decimals;
    int32_t fieldType;
    int32_t fieldId;
};

// Adds the rows with the codes first, first + 1, ... Stored rows get the
// flags 2, 4, 5 and 6, the others 2 and 4.
void addFabixVariables(XCDriverVars& table, uint32_t first, const FabixVarRow* rows, size_t count);

// The status bits of register 4048: variable "ST1_<bit>" per bit, described
// by its text id, from code `first` on.
void addFabixStatusBits(XCDriverVars& table, uint32_t first, const int* bits, const int32_t* textIds,
                        size_t count);

// One alarm variable per alarm (BYTE, LAST, not stored) from code `first`
// on, named by the format with k = 1 .. alarms and described by the text id
// with k; flags 2 and 4, and 3 when forceable.
void addFabixAlarmGroup(XCDriverVars& table, uint32_t first, int alarms, const wchar_t* format,
                        int32_t textId, bool forceable);

// The alarm variables from code `first` on: "ALARMSTATE%d", then
// "ALARMLED%d" and "ALARMTYPE%d" (both forceable), k = 1 .. alarms.
void addFabixAlarmVariables(XCDriverVars& table, uint32_t first, int alarms);

// "CANLEDOFF%d", k = 1 .. alarms, from code `first` on: no description, no
// flags.
void addFabixLedOffVariables(XCDriverVars& table, uint32_t first, int alarms);

// The value information of the family after the base one: no choice list
// and no range flag; the LED variables offer the choice 0 (switch off) and
// keep their range, as the alarm types do, which offer 4 ("HON") and 5
// ("HOFF"); every other variable ranges from 0 to DBL_MAX. The alarm variables begin at
// `firstAlarm` as addFabixAlarmVariables lays them out.
void fabixVariableInfo(VariableInfo& info, uint32_t code, uint32_t firstAlarm, int alarms);

// The choices of an alarm type's force page: 4 ("HON") and 5 ("HOFF").
void fabixAlarmTypeChoices(VariableInfo& info);
