#include "drivers/indicators/FabixVariableRows.h"

#include <cfloat>

#include "foundation/text/XCStringT.h"
#include "model/tables/BuilderParts.h"
#include "model/tables/VariableInfo.h"
#include "model/tables/XCDriverVars.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariable.h"

namespace {

XCVSVariable* addFabixByte(XCDriverVars& table, uint32_t code, const wchar_t* name, const char* description) {
    return table.addVariable(code, name, description, XCVSValue::TypeBYTE, AggregationLast, 0, 0, 0,
                             XCDriverVars::kNotStored, 0);
}

} // namespace

void addFabixVariables(XCDriverVars& table, uint32_t first, const FabixVarRow* rows, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const FabixVarRow& row = rows[i];
        TextDescription description;
        description.id(row.textId);
        if (row.literal)
            description.text(row.literal);
        if (row.secondTextId)
            description.id(row.secondTextId);
        const int32_t unit = row.userUnit ? getUserUnitCode(XCWString(row.userUnit)) : row.unit;
        const bool stored = row.fieldType != 0;
        XCVSVariable* variable =
            table.addVariable(first + static_cast<uint32_t>(i), row.name, description.c_str(), row.valueType,
                              row.aggregation, unit, row.unitsFactor, row.decimals,
                              stored ? row.fieldType : XCDriverVars::kNotStored, row.fieldId);
        if (!variable)
            continue;
        if (stored)
            variable->setFlagBits(2, 4, 5, 6, -1);
        else
            variable->setFlagBits(2, 4, -1);
    }
}

void addFabixStatusBits(XCDriverVars& table, uint32_t first, const int* bits, const int32_t* textIds,
                        size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (XCVSVariable* v =
                addFabixByte(table, first + static_cast<uint32_t>(i), VariableName(L"ST1_%d", bits[i]),
                             TextDescription().id(textIds[i]).c_str()))
            v->setFlagBits(2, 4, -1);
}

void addFabixAlarmGroup(XCDriverVars& table, uint32_t first, int alarms, const wchar_t* format,
                        int32_t textId, bool forceable) {
    for (int k = 1; k <= alarms; ++k) {
        XCVSVariable* v = addFabixByte(table, first + static_cast<uint32_t>(k - 1), VariableName(format, k),
                                       TextDescription().param(textId, k).c_str());
        if (v && forceable)
            v->setFlagBits(2, 4, 3, -1);
        else if (v)
            v->setFlagBits(2, 4, -1);
    }
}

void addFabixAlarmVariables(XCDriverVars& table, uint32_t first, int alarms) {
    const uint32_t n = static_cast<uint32_t>(alarms);
    addFabixAlarmGroup(table, first, alarms, L"ALARMSTATE%d", 36731, false);
    addFabixAlarmGroup(table, first + n, alarms, L"ALARMLED%d", 39184, true);
    addFabixAlarmGroup(table, first + 2 * n, alarms, L"ALARMTYPE%d", 37183, true);
}

void addFabixLedOffVariables(XCDriverVars& table, uint32_t first, int alarms) {
    for (int k = 1; k <= alarms; ++k)
        addFabixByte(table, first + static_cast<uint32_t>(k - 1), VariableName(L"CANLEDOFF%d", k), "");
}

void fabixVariableInfo(VariableInfo& info, uint32_t code, uint32_t firstAlarm, int alarms) {
    info.enumTexts.clear();
    info.enumValues.clear();
    info.freeRange = 1;
    const uint32_t firstLed = firstAlarm + static_cast<uint32_t>(alarms);
    const uint32_t firstType = firstLed + static_cast<uint32_t>(alarms);
    if (code >= firstLed && code < firstType) {
        info.enumValues.push_back(0);
        info.enumTexts.push_back(XCString(TextDescription().id(39059).c_str()));
        return;
    }
    if (code >= firstType && code < firstType + static_cast<uint32_t>(alarms)) {
        fabixAlarmTypeChoices(info);
        return;
    }
    info.minimum = 0.0;
    info.maximum = DBL_MAX;
}

void fabixAlarmTypeChoices(VariableInfo& info) {
    info.enumValues.push_back(4);
    info.enumTexts.push_back(XCString(TextDescription().id(39054).c_str()));
    info.enumValues.push_back(5);
    info.enumTexts.push_back(XCString(TextDescription().id(39058).c_str()));
}
