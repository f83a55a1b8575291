/*
 * Extends the base table with three unstored double variables and adjusts the range reported for
 * forceable ones. Creation runs the base first, then the additions, then the display formats;
 * range queries likewise let the base answer before changing its minimum.
 */
#include "model/tables/XCDriverVarsVirtualGUSERS.h"

#include <cfloat>

#include "model/tables/BuilderParts.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"

XCDriverVarsVirtualGUSERS::XCDriverVarsVirtualGUSERS() = default;

XCDriverVarsVirtualGUSERS::~XCDriverVarsVirtualGUSERS() = default;

bool XCDriverVarsVirtualGUSERS::createVariables() {
    if (!XCDriverVarsVirtual::createVariables())
        return false;
    XCVSVariable* tag = addVariable(kTag, L"TAG", TextDescription().id(35202).c_str(), XCVSValue::TypeDOUBLE,
                                    7, 0, 0, 0, kNotStored, 0);
    if (tag != nullptr)
        tag->setFlagBits(2, 4, -1);
    XCVSVariable* recharge = addVariable(kRecharge, L"RECHARGE", TextDescription().id(35198).c_str(),
                                         XCVSValue::TypeDOUBLE, 7, 0, 0, 0, kNotStored, 0);
    if (recharge != nullptr)
        recharge->setFlagBits(22, -1);
    XCVSVariable* action =
        addVariable(kAction, L"ACTION", "", XCVSValue::TypeDOUBLE, 7, 0, 0, 0, kNotStored, 0);
    // Each addition is tried whatever became of the one before; a single null makes the final
    // result false.
    if (action != nullptr)
        action->setFlagBits(3, -1);
    applyDisplayFormats();
    return tag != nullptr && recharge != nullptr && action != nullptr;
}

bool XCDriverVarsVirtualGUSERS::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    if (!XCDriverVarsVirtual::getVariableInfoWithRange(code, info))
        return false;
    // Looked up after the base call, so the new minimum replaces the base's value. A code with no
    // variable here keeps the base's range and still returns true.
    const XCVSVariable* variable = getVariable(code);
    if (variable != nullptr && variable->isForceable())
        info.minimum = DBL_MIN;
    return true;
}
