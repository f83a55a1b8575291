/*
 * Applies flags, shown decimals and value ranges once a table has been filled. The first two
 * functions walk an inclusive code range and pass over codes that have no variable, so a range may
 * contain gaps.
 */
#include "drivers/panel_meters/MeterTableRules.h"

#include <cfloat>

#include "model/tables/BuilderParts.h"
#include "model/tables/VariableInfo.h"
#include "model/tables/XCDriverVars.h"
#include "model/values/XCVSFlagSet.h"
#include "model/variables/XCVSVariable.h"

void setMeterFlags(XCDriverVars& table, uint32_t first, uint32_t last, std::initializer_list<int> bits) {
    XCVSFlagSet flags;
    for (int bit : bits)
        flags.set(static_cast<size_t>(bit));
    for (uint32_t code = first; code <= last; ++code)
        if (XCVSVariable* v = table.getVariable(code))
            v->setFlags(flags);
}

void setMeterDisplayDecimals(XCDriverVars& table, uint32_t first, uint32_t last, int decimals) {
    for (uint32_t code = first; code <= last; ++code)
        if (XCVSVariable* v = table.getVariable(code))
            v->setDisplayDecimalsAlias(decimals);
}

void setMeterRange(VariableInfo& info, bool twoStates) {
    info.enumTexts.clear();
    info.enumValues.clear();
    info.freeRange = 1;
    // A two-state variable keeps the minimum and maximum it came with. Both lists grow in step, so
    // that text i belongs to value i.
    if (twoStates) {
        info.enumValues.push_back(0);
        info.enumTexts.push_back(XCString(TextDescription().id(607).c_str()));
        info.enumValues.push_back(1);
        info.enumTexts.push_back(XCString(TextDescription().id(608).c_str()));
        return;
    }
    info.minimum = 0.0;
    info.maximum = DBL_MAX;
}
