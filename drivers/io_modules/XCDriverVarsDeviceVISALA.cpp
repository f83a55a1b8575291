/*
 * Builds a table of pulse counters, outputs and analog inputs; the first two groups come from
 * shared helpers and the analog inputs from a loop here. Ranges are then filled in for the table's
 * own codes.
 */
#include "drivers/io_modules/XCDriverVarsDeviceVISALA.h"

#include "drivers/io_modules/PulseConcentratorVars.h"
#include "model/tables/BuilderParts.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"

XCDriverVarsDeviceVISALA::XCDriverVarsDeviceVISALA() = default;

XCDriverVarsDeviceVISALA::~XCDriverVarsDeviceVISALA() = default;

bool XCDriverVarsDeviceVISALA::createVariables() {
    if (!XCDriverVarsDevice::createVariables())
        return false;
    addPulseCounterVariables({kInputs, kCounters, kFirstInput, kFirstCounter, kFirstCounterBegin,
                              kFirstCounterEnd, kFirstFlow, kCounterStoreType, kFirstCounterStoreCode});
    PulseConcentratorVars::addOutputs(*this, kOutputs, kFirstOutput, kFirstPulse);
    // Analog input 3 gets code 14 + 2 = 16 and store code 1788 + 2 = 1790. Its store type differs
    // from the counters' because it is kept as a floating field.
    for (int n = 1; n <= kAnalogs; ++n) {
        if (XCVSVariable* v =
                addVariable(kFirstAnalog + n - 1, VariableName(L"AI%d", n),
                            TextDescription().param(540, n).c_str(), XCVSValue::TypeDOUBLE,
                            AggregationAverage, 0, 0, 1, kAnalogStoreType, kFirstAnalogStoreCode + n - 1))
            v->setFlagBits(2, 4, 5, 6, -1);
    }
    applyDisplayFormats();
    return true;
}

bool XCDriverVarsDeviceVISALA::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    if (!XCDriverVarsDevice::getVariableInfoWithRange(code, info))
        return false;
    // The last code belongs to AI4, so the analog inputs take their range from the helper too;
    // codes above 17 keep the base class's.
    if (code > kLastCode)
        return true;
    PulseConcentratorVars::fillRange(code, info, kFirstCounter, kFirstOutput, kFirstPulse, kOutputs);
    return true;
}
