#include "views/generic/GenericModbusSelection.h"

#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverTypeTable.h"
#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionCallbackContract.h"
#include "selections/XCSelectionXmlCreatorGMODBUS.h"
#include "views/framework/DriverTable.h"
#include "views/generic/GenericModbusView.h"

namespace {

int createGenericModbusSelection(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                                 const XCDriverLayoutMetrics* metrics) {
    XCSelectionXmlCreatorGMODBUS creator(driver, metrics);
    return creator.build(out, selection);
}

} // namespace

// The one selection rule of every view family: no maximum/minimum creator,
// and FORCED exempt from the graph-or-table test beside EVENT, SCADA and
// REPORT (the selection also picks forced values). Any driver of the
// registered types is its own device.
int varsSelectionCallbackGMODBUS(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                                 const XCDriverLayoutMetrics* metrics, const wchar_t*) {
    return XCSelectionCallbackContract::run(driver, driver, out, selection, metrics,
                                            &createGenericModbusSelection, nullptr,
                                            XCSelectionCallbackContract::ExemptEventForcedScadaReport);
}

void registerViewsGeneric() {
    for (const wchar_t* type : {L"GMODBUS", L"GMODBUSfromVANTREL"}) {
        const int32_t code = XCDriverTypeTable::findDriverTypeIndex(XCWString(type));
        if (code <= 0)
            continue;
        registerViewCallback(static_cast<unsigned>(code), &viewXmlCallbackGMODBUS);
        registerVarsSelectionCallback(static_cast<unsigned>(code), &varsSelectionCallbackGMODBUS);
    }
}
