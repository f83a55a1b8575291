#include "views/generic/GenericModbusSelection.h"

#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverTypeTable.h"
#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionOffer.h"
#include "selections/XCSelectionXmlCreatorGMODBUS.h"
#include "selections/XCTelvaroFlags.h"
#include "views/framework/DriverTable.h"
#include "views/generic/GenericModbusView.h"

int varsSelectionCallbackGMODBUS(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                                 const XCDriverLayoutMetrics* metrics, const wchar_t*) {
    if (driver == nullptr)
        return 0;
    const XCVSFlagSet* own = driver->getSelectionFlags();
    if (own == nullptr || !selection.meets(XCSelectionOffer::typesOf(*own)))
        return 0;
    // EVENT, FORCED, SCADA and REPORT (bits 2 to 5), or a graph or table.
    const bool asked =
        (selection.lowWord() & 0x3Cu) != 0 || selection.meets(XCTelvaroFlags::instance().getMask(4));
    if (!asked)
        return 0;
    XCSelectionXmlCreatorGMODBUS creator(driver, metrics);
    return creator.build(out, selection);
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
