/*
 * Extends the standard variable table with TEVE and NEVE, then applies the display formats once
 * both have been attempted.
 */
#include "model/tables/XCDriverVarsVirtualSystemVariables.h"

#include "model/tables/BuilderParts.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"

XCDriverVarsVirtualSystemVariables::XCDriverVarsVirtualSystemVariables() = default;

XCDriverVarsVirtualSystemVariables::~XCDriverVarsVirtualSystemVariables() = default;

bool XCDriverVarsVirtualSystemVariables::createVariables() {
    // The standard variables come first; when they fail, neither TEVE nor NEVE is added.
    if (!XCDriverVarsVirtual::createVariables())
        return false;
    // TEVE: discrete, its history is an event table (bit 12).
    XCVSVariable* teve = addVariable(kTeve, L"TEVE", TextDescription().id(34250).c_str(), XCVSValue::TypeBYTE,
                                     10, 0, 0, 0, kNotStored, -1);
    if (teve != nullptr)
        teve->setFlagBits(12, -1);
    // NEVE: written by the event server only; not forceable by clients.
    XCVSVariable* neve = addVariable(kNeve, L"NEVE", TextDescription().id(32782).text("-").id(32943).c_str(),
                                     XCVSValue::TypeINT, 7, 0, 0, 0, kNotStored, -1);
    if (neve != nullptr)
        neve->setFlagBits(4, 2, -1);
    applyDisplayFormats();
    // One failed variable does not stop the other from being added, but it makes the result false,
    // on which createFilledDriverVars deletes the table.
    return teve != nullptr && neve != nullptr;
}
