#include "drivers/tcp/XCDriverVarsTCPDeviceSOSUALARM.h"

#include "model/tables/BuilderParts.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"

XCDriverVarsTCPDeviceSOSUALARM::XCDriverVarsTCPDeviceSOSUALARM() = default;

XCDriverVarsTCPDeviceSOSUALARM::~XCDriverVarsTCPDeviceSOSUALARM() = default;

bool XCDriverVarsTCPDeviceSOSUALARM::createVariables() {
    XCDriverVarsTCPDevice::createVariables();
    for (int n = 1; n <= kInputs; ++n) {
        if (XCVSVariable* v = addVariable(static_cast<uint32_t>(n - 1), VariableName(L"DI%d", n),
                                          TextDescription().param(572, n).c_str(), XCVSValue::TypeBYTE,
                                          AggregationLast, 0, 0, 1, kNotStored, -1))
            v->setFlagBits(2, 4, -1);
    }
    applyDisplayFormats();
    return true;
}

bool XCDriverVarsTCPDeviceSOSUALARM::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    if (code >= static_cast<uint32_t>(kInputs))
        return XCDriverVarsTCPDevice::getVariableInfoWithRange(code, info);
    if (!getVariableInfo(code, info))
        return false;
    info.enumTexts.clear();
    info.enumValues.clear();
    info.freeRange = 1;
    info.enumTexts.push_back(XCString(TextDescription().id(607).c_str()));
    info.enumValues.push_back(0);
    info.enumTexts.push_back(XCString(TextDescription().id(608).c_str()));
    info.enumValues.push_back(1);
    return true;
}
