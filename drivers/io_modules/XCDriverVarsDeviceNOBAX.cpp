/*
 * Builds the concentrator's table from consecutive blocks of 24 codes and fills in value ranges
 * for those codes only.
 */
#include "drivers/io_modules/XCDriverVarsDeviceNOBAX.h"

#include "drivers/io_modules/PulseConcentratorVars.h"
#include "model/tables/BuilderParts.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"

XCDriverVarsDeviceNOBAX::XCDriverVarsDeviceNOBAX() = default;

XCDriverVarsDeviceNOBAX::~XCDriverVarsDeviceNOBAX() = default;

bool XCDriverVarsDeviceNOBAX::createVariables() {
    if (!XCDriverVarsDevice::createVariables())
        return false;
    // The block starts are passed by position, so their order here matters. Counter 3, for
    // example, has code 24 + 2 = 26 and store code 1750 + 2 = 1752.
    addPulseCounterVariables({kInputs, kCounters, kFirstInput, kFirstCounter, kFirstCounterBegin,
                              kFirstCounterEnd, kFirstFlow, kCounterStoreType, kFirstCounterStoreCode});
    applyDisplayFormats();
    return true;
}

bool XCDriverVarsDeviceNOBAX::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    if (!XCDriverVarsDevice::getVariableInfoWithRange(code, info))
        return false;
    // Codes above 119 keep what the base class filled in.
    if (code > kLastCode)
        return true;
    PulseConcentratorVars::fillRange(code, info, kFirstCounter, 0, 0, 0);
    return true;
}
