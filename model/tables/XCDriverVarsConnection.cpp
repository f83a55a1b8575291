/*
 * Adds the PTIME variable to the line's table, then lets the base add the standard variables;
 * rebuild works too, since clear(false) removes PTIME and the code check then finds it absent.
 */
#include "model/tables/XCDriverVarsConnection.h"

#include "foundation/xml/TextXml.h"
#include "model/tables/BuilderParts.h"
#include "model/tables/packVariableCode.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"

XCDriverVarsConnection::XCDriverVarsConnection() = default;

XCDriverVarsConnection::~XCDriverVarsConnection() = default;

bool XCDriverVarsConnection::createVariables() {
    if (!containsCode(kCodeLinePollingTime)) {
        XCString description;
        makeTextXml(description, "Pooling time", static_cast<const char*>(nullptr));
        // Seconds with units factor -3: the value counts milliseconds.
        XCVSVariable* pollingTime =
            addVariable(kCodeLinePollingTime, L"PTIME", description.data(), XCVSValue::TypeUINT,
                        AggregationLast, kBuiltUnitSeconds, -3, 0, kNotStored, -1);
        // Null means the name PTIME is taken under another code; the standard variables are still
        // added and alone decide the result.
        if (pollingTime) {
            pollingTime->setDisplayFormat(0, 0);
            setFlagList(*pollingTime, {2, 4});
        }
    }
    return XCDriverVars::createVariables();
}
