/*
 * Adds a group of four variables for each sensor it is given and answers range queries for them.
 * The tag in the top byte of a code separates sensor variables from the standard ones, whose
 * queries go to the base.
 */
#include "drivers/wireless/XCDriverVarsDeviceRFManager.h"

#include <cfloat>

#include "model/tables/BuilderParts.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariable.h"

XCDriverVarsDeviceRFManager::XCDriverVarsDeviceRFManager() = default;

XCDriverVarsDeviceRFManager::~XCDriverVarsDeviceRFManager() = default;

bool XCDriverVarsDeviceRFManager::addSensorVariables(uint32_t position, const XCWString& sensorName) {
    const int32_t percent = 9;
    const struct {
        uint32_t kind;
        const wchar_t* word;
        int32_t unit;
        int32_t decimals;
        int32_t text;
    } kinds[] = {{kRssi, L"RSSI", 0, 0, 39742},
                 {kBattery, L"BAT", percent, 0, 34780},
                 {kTemperature, L"TEMP", getUserUnitCode(XCWString(L"°C")), 1, 32750},
                 {kHumidity, L"HUM", percent, 1, 35624}};
    bool all = true;
    for (const auto& k : kinds) {
        wchar_t name[1000];
        std::swprintf(name, 1000, L"%ls.%ls", sensorName.data(), k.word);
        // Position 2 with kind 2 gives code 0x06000202 and store id 3; the ids 1 to 4 repeat for
        // every sensor.
        XCVSVariable* v = addVariable(
            sensorCode(position, k.kind), name, TextDescription().id(k.text).c_str(), XCVSValue::TypeFLOAT,
            AggregationAverage, k.unit, 0, k.decimals, kFieldType, static_cast<int32_t>(k.kind + 1));
        // One failure makes the result false, but the remaining kinds are still added.
        if (v == nullptr) {
            all = false;
            continue;
        }
        setFlagList(*v, {2, 4, 6});
    }
    return all;
}

bool XCDriverVarsDeviceRFManager::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    if (!isSensorCode(code))
        return XCDriverVarsDevice::getVariableInfoWithRange(code, info);
    if (!getVariableInfo(code, info))
        return false;
    info.enumTexts.clear();
    info.enumValues.clear();
    XCVSVariable* variable = findVariable(code);
    info.maximum = DBL_MAX;
    // Only a forceable variable may go below zero here, so the variable itself is looked up as
    // well as its information.
    info.minimum = variable != nullptr && variable->isForceable() ? -DBL_MAX : 0.0;
    info.freeRange = 1;
    return true;
}
