/*
 * Builds the table of a concentrator that has outputs as well as pulse counters, using shared
 * helpers for both groups, and fills in ranges for its own codes.
 */
#include "drivers/io_modules/XCDriverVarsDeviceVISAL.h"

#include "drivers/io_modules/PulseConcentratorVars.h"
#include "model/tables/BuilderParts.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"

XCDriverVarsDeviceVISAL::XCDriverVarsDeviceVISAL() = default;

XCDriverVarsDeviceVISAL::~XCDriverVarsDeviceVISAL() = default;

bool XCDriverVarsDeviceVISAL::createVariables() {
    if (!XCDriverVarsDevice::createVariables())
        return false;
    addPulseCounterVariables({kInputs, kCounters, kFirstInput, kFirstCounter, kFirstCounterBegin,
                              kFirstCounterEnd, kFirstFlow, kCounterStoreType, kFirstCounterStoreCode});
    // Each output has a state and a pulse command in separate blocks: output 3 has code 20 + 2 =
    // 22 and its pulse command 24 + 2 = 26.
    PulseConcentratorVars::addOutputs(*this, kOutputs, kFirstOutput, kFirstPulse);
    applyDisplayFormats();
    return true;
}

bool XCDriverVarsDeviceVISAL::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    if (!XCDriverVarsDevice::getVariableInfoWithRange(code, info))
        return false;
    if (code > kLastCode)
        return true;
    // The output block starts and count let the helper tell outputs and pulse commands from
    // counters.
    PulseConcentratorVars::fillRange(code, info, kFirstCounter, kFirstOutput, kFirstPulse, kOutputs);
    return true;
}
