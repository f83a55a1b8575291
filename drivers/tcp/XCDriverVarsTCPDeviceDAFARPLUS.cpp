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
    addPulseCounterVariables({kInputs, kCounters, kFirstInput, kFirstCounter, kFirstCounterBegin,
                              kFirstCounterEnd, kFirstFlow, kCounterStoreType, kFirstCounterStoreCode});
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
