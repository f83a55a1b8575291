/*
 * Builds the variable table of the box and describes the values its variables can take.
 * createVariables() puts the inputs, counters, flows, outputs, pulse outputs and SLAVES on top of
 * the base table, then applies the display formats. getVariableInfoWithRange() later sorts a code
 * into these groups by its position, so the code blocks and the tests there must be changed
 * together.
 */
#include "drivers/embedded/XCDriverVarsEmbeddedDeviceGOJOS.h"

#include "model/tables/BuilderParts.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"
#include "model/variables/XCVSVariableFlow.h"

namespace {

// Text and value are added as a pair, because the two lists are matched by index.
void addGojosEnumEntry(VariableInfo& info, int32_t textId, int32_t value) {
    info.enumTexts.push_back(XCString(TextDescription().id(textId).c_str()));
    info.enumValues.push_back(value);
}

} // namespace

XCDriverVarsEmbeddedDeviceGOJOS::XCDriverVarsEmbeddedDeviceGOJOS() = default;

XCDriverVarsEmbeddedDeviceGOJOS::~XCDriverVarsEmbeddedDeviceGOJOS() = default;

bool XCDriverVarsEmbeddedDeviceGOJOS::createVariables() {
    XCDriverVarsEmbeddedDevice::createVariables();
    const int32_t byteType = XCVSValue::TypeBYTE;
    const int32_t doubleType = XCVSValue::TypeDOUBLE;
    addPulseCounterVariables({kInputs, kCounters, kFirstInput, kFirstCounter, kFirstCounterBegin,
                              kFirstCounterEnd, kFirstFlow, kCounterStoreType, kFirstCounterStoreCode});
    for (int n = 1; n <= kOutputs; ++n) {
        // The name counts from 1 and the code from 0: DO1 has the code kFirstOutput, DO6
        // kFirstOutput + 5.
        if (XCVSVariable* v = addVariable(kFirstOutput + n - 1, VariableName(L"DO%d", n),
                                          TextDescription().param(573, n).c_str(), byteType, AggregationLast,
                                          0, 0, 0, kNotStored, -1))
            v->setFlagBits(2, 4, 3, -1);
    }
    for (int n = 1; n <= kOutputs; ++n) {
        if (XCVSVariable* v = addVariable(kFirstPulseOutput + n - 1, VariableName(L"DOP%d", n),
                                          TextDescription().id(34205).text(" - ").param(573, n).c_str(),
                                          byteType, AggregationLast, 0, 0, 1, kNotStored, -1))
            v->setFlagBits(2, 4, 3, -1);
    }
    addVariable(kSlaves, L"SLAVES", TextDescription().id(34982).c_str(), doubleType, AggregationLast, 0, 0, 0,
                kNotStored, -1);
    applyDisplayFormats();
    return true;
}

bool XCDriverVarsEmbeddedDeviceGOJOS::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    // Codes beyond SLAVES are left to the base table.
    if (code > kSlaves)
        return XCDriverVarsEmbeddedDevice::getVariableInfoWithRange(code, info);
    if (!getVariableInfo(code, info))
        return false;
    info.enumTexts.clear();
    info.enumValues.clear();
    info.freeRange = 1;
    // There is no lower bound, so this relies on the inputs having the lowest codes.
    const bool input = code < kFirstInput + kInputs;
    const bool output = code >= kFirstOutput && code < kFirstOutput + kOutputs;
    if (input || output) {
        addGojosEnumEntry(info, 607, 0);
        addGojosEnumEntry(info, 608, 1);
    } else if (code >= kFirstPulseOutput && code < kFirstPulseOutput + kOutputs) {
        // A pulse output offers the single value 1.
        addGojosEnumEntry(info, 34205, 1);
    } else {
        // Counters, flows and SLAVES get the range of an unsigned 32-bit number.
        info.minimum = 0.0;
        info.maximum = 4294967295.0;
    }
    return true;
}
