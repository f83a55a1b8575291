/*
 * Extends the base table with two text variables, built from a small array of code, name and text
 * id. The base must succeed first, and display formats are applied after the additions.
 */
#include "model/tables/XCDriverVarsVirtualDiscriminator.h"

#include "model/tables/BuilderParts.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"

XCDriverVarsVirtualDiscriminator::XCDriverVarsVirtualDiscriminator() = default;

XCDriverVarsVirtualDiscriminator::~XCDriverVarsVirtualDiscriminator() = default;

bool XCDriverVarsVirtualDiscriminator::createVariables() {
    if (!XCDriverVarsVirtual::createVariables())
        return false;
    bool added = true;
    const struct {
        uint32_t code;
        const wchar_t* name;
        int32_t textId;
    } rows[] = {{kActiveHourName, L"NAME_ACTIVED_HOUR", 355}, {kActiveDayName, L"NAME_ACTIVED_DAY", 37106}};
    for (const auto& row : rows) {
        XCVSVariable* variable = addVariable(row.code, row.name, TextDescription().id(row.textId).c_str(),
                                             XCVSValue::TypeWCHAR, 7, 0, 0, 0, kNotStored, -1);
        // A row that cannot be added makes the result false, but the other row and the display
        // formats are still handled.
        if (variable == nullptr) {
            added = false;
            continue;
        }
        variable->setFlagBits(2, 4, -1);
        variable->setValueWChars(L"");
    }
    applyDisplayFormats();
    return added;
}
