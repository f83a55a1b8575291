/*
 * Adds the output variables of the pulse concentrators to a variable table and works out which
 * values a code may take. The first code and the size of each block come in as arguments, so the
 * two functions agree on the numbering as long as a table passes the same values to both. Nothing
 * is kept between calls.
 */
#include "drivers/io_modules/PulseConcentratorVars.h"

#include "model/tables/BuilderParts.h"
#include "model/tables/VariableInfo.h"
#include "model/tables/XCDriverVars.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"

namespace PulseConcentratorVars {

void addOutputs(XCDriverVars& table, int count, uint32_t firstOutput, uint32_t firstPulse) {
    for (int n = 1; n <= count; ++n) {
        // Codes count from the first one while names count from 1: with firstOutput 40, DO3 gets
        // code 42.
        if (XCVSVariable* v = table.addVariable(firstOutput + n - 1, VariableName(L"DO%d", n),
                                                TextDescription().param(573, n).c_str(), XCVSValue::TypeBYTE,
                                                AggregationLast, 0, 0, 0, XCDriverVars::kNotStored, -1))
            v->setFlagBits(2, 3, 4, -1);
    }
    for (int n = 1; n <= count; ++n) {
        if (XCVSVariable* v = table.addVariable(firstPulse + n - 1, VariableName(L"DOP%d", n),
                                                TextDescription().id(34205).text(" - ").param(573, n).c_str(),
                                                XCVSValue::TypeBYTE, AggregationLast, 0, 0, 0,
                                                XCDriverVars::kNotStored, -1))
            v->setFlagBits(2, 3, 4, -1);
    }
}

void fillRange(uint32_t code, VariableInfo& info, uint32_t firstCounter, uint32_t firstOutput,
               uint32_t firstPulse, int outputs) {
    // The base has already filled `info`, so its lists are emptied first; the entries below would
    // otherwise be appended to them.
    info.enumTexts.clear();
    info.enumValues.clear();
    info.freeRange = 1;
    const uint32_t count = static_cast<uint32_t>(outputs);
    if (code < firstCounter || (code >= firstOutput && code < firstOutput + count)) {
        for (int value = 0; value <= 1; ++value) {
            info.enumTexts.push_back(XCString(TextDescription().id(607 + value).c_str()));
            info.enumValues.push_back(value);
        }
    } else if (code >= firstPulse && code < firstPulse + count) {
        info.enumTexts.push_back(XCString(TextDescription().id(34205).c_str()));
        info.enumValues.push_back(1);
    } else {
        info.minimum = 0.0;
        info.maximum = 4294967295.0;
    }
}

} // namespace PulseConcentratorVars
