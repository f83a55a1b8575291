#include "drivers/tcp/XCDriverVarsTCPDeviceDAFARPLUS.h"

#include "model/tables/BuilderParts.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"
#include "model/variables/XCVSVariableFlow.h"

XCDriverVarsTCPDeviceDAFARPLUS::XCDriverVarsTCPDeviceDAFARPLUS() = default;

XCDriverVarsTCPDeviceDAFARPLUS::~XCDriverVarsTCPDeviceDAFARPLUS() = default;

bool XCDriverVarsTCPDeviceDAFARPLUS::createVariables() {
    XCDriverVarsTCPDevice::createVariables();
    const int32_t byteType = XCVSValue::TypeBYTE;
    const int32_t doubleType = XCVSValue::TypeDOUBLE;
    for (int n = 1; n <= kInputs; ++n) {
        if (XCVSVariable* v = addVariable(kFirstInput + n - 1, VariableName(L"DI%d", n),
                                          TextDescription().param(572, n).c_str(), byteType, AggregationLast,
                                          0, 0, 0, kNotStored, -1))
            v->setFlagBits(2, 4, -1);
    }
    for (int n = 1; n <= kCounters; ++n) {
        if (XCVSVariable* v =
                addVariable(kFirstCounter + n - 1, VariableName(L"C%d", n),
                            TextDescription().param(32065, n).c_str(), doubleType, AggregationDifferential, 0,
                            0, 0, kCounterStoreType, kFirstCounterStoreCode + n - 1))
            v->setFlagBits(2, 4, 5, 6, 3, -1);
    }
    for (int n = 1; n <= kCounters; ++n) {
        if (XCVSVariable* v = addVariable(kFirstCounterBegin + n - 1, VariableName(L"C%dB", n),
                                          TextDescription().param(32065, n).text(" ").id(34452).c_str(),
                                          doubleType, AggregationFirst, 0, 0, 0, kNotStored, -1))
            v->setFlagBits(5, 6, -1);
    }
    for (int n = 1; n <= kCounters; ++n) {
        if (XCVSVariable* v = addVariable(kFirstCounterEnd + n - 1, VariableName(L"C%dE", n),
                                          TextDescription().param(32065, n).text(" ").id(34453).c_str(),
                                          doubleType, AggregationLast, 0, 0, 0, kNotStored, -1))
            v->setFlagBits(5, 6, -1);
    }
    for (int n = 1; n <= kCounters; ++n) {
        if (XCVSVariable* v = addFlowVariable(kFirstFlow + n - 1, VariableName(L"F%d", n),
                                              TextDescription().param(34204, n).c_str(), doubleType,
                                              AggregationAverage, 0, 0, 1, kNotStored, -1))
            v->setFlagBits(2, 4, 5, 6, -1);
    }
    applyDisplayFormats();
    return true;
}

bool XCDriverVarsTCPDeviceDAFARPLUS::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    if (code > kLastCode)
        return XCDriverVarsTCPDevice::getVariableInfoWithRange(code, info);
    if (!getVariableInfo(code, info))
        return false;
    info.enumTexts.clear();
    info.enumValues.clear();
    info.freeRange = 1;
    if (code < kFirstCounter) {
        for (int value = 0; value <= 1; ++value) {
            info.enumTexts.push_back(XCString(TextDescription().id(607 + value).c_str()));
            info.enumValues.push_back(value);
        }
    } else {
        info.minimum = 0.0;
        info.maximum = 4294967295.0;
    }
    return true;
}
