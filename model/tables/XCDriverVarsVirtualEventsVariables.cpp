/*
 * Extends the base table with two live variables, one a byte and one an integer in seconds. The
 * base is built first, and display formats come after both additions.
 */
#include "model/tables/XCDriverVarsVirtualEventsVariables.h"

#include "model/tables/BuilderParts.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"

namespace {

const int32_t kAggregationLast = 7;

} // namespace

XCDriverVarsVirtualEventsVariables::XCDriverVarsVirtualEventsVariables() = default;

XCDriverVarsVirtualEventsVariables::~XCDriverVarsVirtualEventsVariables() = default;

bool XCDriverVarsVirtualEventsVariables::createVariables() {
    if (!XCDriverVarsVirtual::createVariables())
        return false;
    XCVSVariable* st = addVariable(kSt, L"ST", TextDescription().id(32031).c_str(), XCVSValue::TypeBYTE,
                                   kAggregationLast, 0, 0, 0, kNotStored, -1);
    // A failed addition is skipped here and reported by the final return, so TACT is still tried
    // when ST fails.
    if (st != nullptr)
        st->setFlagBits(4, 2, -1);
    XCVSVariable* tact = addVariable(kTact, L"TACT", TextDescription().id(37009).c_str(), XCVSValue::TypeINT,
                                     kAggregationLast, kBuiltUnitSeconds, 0, 0, kNotStored, -1);
    if (tact != nullptr)
        tact->setFlagBits(4, 2, -1);
    applyDisplayFormats();
    return st != nullptr && tact != nullptr;
}
