/*
 * Builds a table of eight blocks of 25 codes, with the pulse counters added by the shared helper
 * and the time counters by loops of its own. The range query then covers the codes up to the last
 * block and leaves higher ones as the base class filled them.
 */
#include "drivers/io_modules/XCDriverVarsDeviceSAKAS.h"

#include "drivers/io_modules/PulseConcentratorVars.h"
#include "model/tables/BuilderParts.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"

XCDriverVarsDeviceSAKAS::XCDriverVarsDeviceSAKAS() = default;

XCDriverVarsDeviceSAKAS::~XCDriverVarsDeviceSAKAS() = default;

bool XCDriverVarsDeviceSAKAS::createVariables() {
    if (!XCDriverVarsDevice::createVariables())
        return false;
    addPulseCounterVariables({kInputs, kCounters, kFirstInput, kFirstCounter, kFirstCounterBegin,
                              kFirstCounterEnd, kFirstFlow, kCounterStoreType, kFirstCounterStoreCode});
    const int32_t doubleType = XCVSValue::TypeDOUBLE;
    // Time counter 25 gets code 100 + 24 = 124 and store code 1775 + 24 = 1799. The pulse counters
    // end at 1774, so the two stored blocks do not overlap.
    for (int n = 1; n <= kCounters; ++n) {
        if (XCVSVariable* v =
                addVariable(kFirstTimeCounter + n - 1, VariableName(L"CT%d", n),
                            TextDescription().param(38140, n).c_str(), doubleType, AggregationDifferential, 0,
                            0, 0, kCounterStoreType, kFirstTimeCounterStoreCode + n - 1))
            v->setFlagBits(2, 3, 4, 5, 6, -1);
    }
    // The reading at the start of a period is the first value in it, hence AggregationFirst, and
    // it has no store code. CT3B has code 125 + 2 = 127.
    for (int n = 1; n <= kCounters; ++n) {
        if (XCVSVariable* v = addVariable(kFirstTimeCounterBegin + n - 1, VariableName(L"CT%dB", n),
                                          TextDescription().param(38140, n).text(" ").id(34452).c_str(),
                                          doubleType, AggregationFirst, 0, 0, 0, kNotStored, -1))
            v->setFlagBits(5, 6, -1);
    }
    // The counterpart for the end of a period takes the last value; CT3E has code 150 + 2 = 152.
    for (int n = 1; n <= kCounters; ++n) {
        if (XCVSVariable* v = addVariable(kFirstTimeCounterEnd + n - 1, VariableName(L"CT%dE", n),
                                          TextDescription().param(38140, n).text(" ").id(34453).c_str(),
                                          doubleType, AggregationLast, 0, 0, 0, kNotStored, -1))
            v->setFlagBits(5, 6, -1);
    }
    applyDisplayFormats();
    return true;
}

bool XCDriverVarsDeviceSAKAS::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    if (!XCDriverVarsDevice::getVariableInfoWithRange(code, info))
        return false;
    if (code > kLastCode)
        return true;
    PulseConcentratorVars::fillRange(code, info, kFirstCounter, 0, 0, 0);
    return true;
}
