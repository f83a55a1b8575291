/*
 * Generates the module's variables in nested loops, since the eight sensors share one layout.
 * createVariables starts with the base's variables, adds the block of each sensor, then the
 * module's own quantities, and ends with digital inputs and alarm states. Measured quantities all
 * pass through one local helper, which gives them the same type, aggregation and flags; alarm bits
 * are added directly and are not stored.
 */
#include "drivers/wireless/XCDriverVarsDevicePEKUN.h"

#include <string>
#include <utility>

#include "model/tables/BuilderParts.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariable.h"

namespace {

const int32_t PekunVars_kVolts = 1;
const int32_t PekunVars_kAmperes = 2;
const int32_t PekunVars_kWatts = 4;

} // namespace

XCDriverVarsDevicePEKUN::XCDriverVarsDevicePEKUN() = default;

XCDriverVarsDevicePEKUN::~XCDriverVarsDevicePEKUN() = default;

bool XCDriverVarsDevicePEKUN::createVariables() {
    XCDriverVarsDevice::createVariables();
    const int32_t celsius = getUserUnitCode(XCWString(L"°C"));
    // The helper passes store type 0 with a store id, whereas the alarm bits pass kNotStored. A
    // variable that could not be added is skipped without stopping the build.
    auto measured = [&](uint32_t code, const wchar_t* name, const char* text, int32_t unit, int32_t factor,
                        int32_t decimals, int32_t storeId) {
        XCVSVariable* v = addVariable(code, name, text, XCVSValue::TypeDOUBLE, AggregationAverage, unit,
                                      factor, decimals, 0, storeId);
        if (v != nullptr) {
            v->setFlagBits(2, 4, 5, 6, -1);
            v->setDisplayFormat(factor, decimals);
        }
    };
    // Each offset starts a run of four codes, one per channel, so the offsets must stay at least
    // four apart.
    const struct {
        uint32_t offset;
        const wchar_t* word;
        int32_t textId;
        int32_t decimals;
        int32_t unit;
    } channels[] = {{kCurrent, L"AI", 24510, 2, PekunVars_kAmperes},
                    {kAverageCurrent, L"AIAVG", 37236, 2, PekunVars_kAmperes},
                    // A sensor's powers are in watts, as the module's are.
                    {kPower, L"PI", 24534, 0, PekunVars_kWatts},
                    {kAveragePower, L"PIAVG", 37237, 0, PekunVars_kWatts}};
    for (int k = 0; k < 8; ++k) {
        for (const auto& c : channels)
            for (int j = 0; j < 4; ++j) {
                // For the third sensor (k = 2), power, fourth channel (j = 3), the code is 50 + 8
                // + 3 = 61, the name S3PI4 and the store id 62.
                const uint32_t code = sensorCode(k, c.offset + j);
                TextDescription text;
                text.id(c.textId).text(" ").text(std::to_string(j).c_str()).text(" ").param(37240, k + 1);
                measured(code, VariableName(L"S%d%ls%d", k + 1, c.word, j + 1), text.c_str(), c.unit, 0,
                         c.decimals, static_cast<int32_t>(code + 1));
            }
        const uint32_t t = sensorCode(k, kSensorTemperature);
        measured(t, VariableName(L"S%dTI", k + 1),
                 TextDescription().id(32750).text(" ").param(37240, k + 1).c_str(), celsius, 0, 1,
                 static_cast<int32_t>(t + 1));
        // The two alarm runs fill offsets 17 to 24, the last ones within the stride of 25, so a
        // further variable per sensor would run into the next sensor's codes.
        for (int j = 0; j < 4; ++j)
            for (const auto& alarm : {std::make_pair(kAlarmN, 37238), std::make_pair(kAlarmD, 37239)}) {
                const uint32_t code = sensorCode(k, alarm.first + j);
                XCVSVariable* v =
                    addVariable(code,
                                VariableName(L"S%d%ls%d", k + 1,
                                             alarm.first == kAlarmN ? L"ALARMNCH" : L"ALARMDCH", j + 1),
                                TextDescription().param(alarm.second, j).c_str(), XCVSValue::TypeBYTE,
                                AggregationAverage, 0, 0, 0, kNotStored, 0);
                if (v != nullptr)
                    v->setFlagBits(2, 4, -1);
            }
    }
    // The store ids are written out here because they do not always equal code + 1: each average
    // follows its quantity, as with voltage 204 and 205, current 206 and 207, power 208 and 209.
    // Sensor ids end at 192, below this range.
    measured(kTemperature, L"TI", TextDescription().id(32750).c_str(), celsius, 0, 1, 201);
    measured(kRtdTemperature, L"TIRTD", TextDescription().id(36549).c_str(), celsius, 0, 1, 202);
    measured(kLoop, L"LOOP", TextDescription().id(35416).c_str(), PekunVars_kAmperes, -3, 2, 203);
    measured(kVoltage, L"VI", TextDescription().id(157).c_str(), PekunVars_kVolts, 0, 0, 204);
    measured(kModuleCurrent, L"AI", TextDescription().id(24510).c_str(), PekunVars_kAmperes, 0, 2, 206);
    measured(kModulePower, L"PI", TextDescription().id(24534).c_str(), PekunVars_kWatts, 0, 0, 208);
    measured(kAverageVoltage, L"VIAVG", TextDescription().id(37241).c_str(), PekunVars_kVolts, 0, 0, 205);
    measured(kAverageModuleCurrent, L"AIAVG", TextDescription().id(37236).c_str(), PekunVars_kAmperes, 0, 2,
             207);
    measured(kAverageModulePower, L"PIAVG", TextDescription().id(37237).c_str(), PekunVars_kWatts, 0, 0, 209);
    addDigitalInputVariables(1, 4);
    addAlarmStateVariables(1, 2);
    // Has to follow addAlarmStateVariables, since the variables are looked up by name; one that is
    // not found is passed over.
    for (int n = 1; n <= 2; ++n) {
        XCVSVariable* v = findVariableByName(VariableName(L"ALARMSTATE%d", n));
        if (v != nullptr)
            v->setDescriptionText(
                TextDescription().text(n == 1 ? "Alarma PEKUN Master" : "Alarma PEKUN Esclavo").c_str());
    }
    return true;
}
