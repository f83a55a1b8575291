/*
 * Builds one table holding the variables of all variants of the module, analog and digital alike;
 * the module disables those its variant lacks when it identifies the device. Ranges start from a
 * wide default, which is narrowed or given texts by the family packed into the variable code.
 */
#include "drivers/io_modules/XCDriverVarsRSLineModulePUNUD.h"

#include <limits>

#include "drivers/framework/XCDriverRSLineModule.h"
#include "model/tables/BuilderParts.h"
#include "model/tables/VariableInfo.h"
#include "model/tables/packVariableCode.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"

namespace {

const int32_t kUnitAmpere = 2;
const double kPunudCounterMaximum = 1e12;

// Text and value are appended together so that both lists stay in step, index by index.
void addPunudEnumText(VariableInfo& info, int32_t textId, int32_t value) {
    info.enumTexts.push_back(XCString(TextDescription().id(textId).c_str()));
    info.enumValues.push_back(value);
}

} // namespace

XCDriverVarsRSLineModulePUNUD::XCDriverVarsRSLineModulePUNUD() = default;

XCDriverVarsRSLineModulePUNUD::~XCDriverVarsRSLineModulePUNUD() = default;

bool XCDriverVarsRSLineModulePUNUD::createVariables() {
    // Clearing first keeps a repeated call from adding to the variables of an earlier one; nothing
    // is added when it fails.
    if (!clear(false) || !XCDriverVarsDevice::createVariables())
        return false;
    const int32_t instant = 1 << 1;
    addAnalogInputVariables(instant, 1, 4, 6, true, kUnitAmpere);
    // The display format is set on variables that the call above has just added, so this loop has
    // to follow it; an input that is not found is skipped.
    for (int n = 1; n <= 4; ++n)
        if (XCVSVariable* v = findVariable(
                XCDriverRSLineModule::moduleVariableCode(XCDriverRSLineModule::kFamilyAnalogInput, n, 0, 1)))
            v->setDisplayFormat(-6, 6);
    addAnalogOutputVoltageVariables(1, 4, true);
    addAnalogOutputCurrentVariables(1, 4, true);
    addDigitalInputVariables(1, 4);
    addDigitalInputModeVariables(1, 4, true);
    addDigitalOutputVariables(1, 4, true);
    addDigitalOutputModeVariables(1, 4);
    addDOPVariables(1, 4, false);
    // The mask selects three kinds of counter variable by bits 0, 1 and 2, giving 7.
    addCounterVariables((1 << 0) | (1 << 1) | (1 << 2), 1, 4, 0, true, true);
    // These variables use small plain codes from 0 while their names count from 1: code 2 is EDO3.
    for (uint32_t n = 0; n < 4; ++n) {
        const VariableName name(L"EDO%d", static_cast<int>(n) + 1);
        XCVSVariable* v = addVariable(n, name, TextDescription().id(37267).c_str(), XCVSValue::TypeULONG,
                                      AggregationLast, 0, 0, 0, kNotStored, -1);
        if (v == nullptr)
            continue;
        setFlagList(*v, {2, 4, 3});
        // Starts the variable at 0 instead of leaving it without a value.
        v->setValueDouble(0);
    }
    return true;
}

bool XCDriverVarsRSLineModulePUNUD::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    if (!XCDriverVarsDevice::getVariableInfoWithRange(code, info))
        return false;
    // Defaults for every code; the branches below replace the maximum or add texts.
    info.minimum = 0;
    info.maximum = std::numeric_limits<double>::max();
    if (code <= 4) {
        info.maximum = kPunudCounterMaximum;
    } else if (isStructuredCode(code) && variableCodeFamily(code) == XCDriverRSLineModule::kFamilyCounter) {
        // A counter shows a text in place of 0 and is capped at 1e12.
        addPunudEnumText(info, 24544, 0);
        info.maximum = kPunudCounterMaximum;
    } else if (isStructuredCode(code) && variableCodeFamily(code) == XCDriverRSLineModule::kFamilyInputMode) {
        addPunudEnumText(info, 35600, 0);
        addPunudEnumText(info, 34541, 1);
    }
    return true;
}
