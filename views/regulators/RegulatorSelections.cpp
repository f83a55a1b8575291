#include "views/regulators/RegulatorSelections.h"

#include "drivers/framework/XCDriverTypeTable.h"
#include "drivers/regulators/XCDriverDeviceBOKOS.h"
#include "selections/SelectionTypeSet.h"
#include "selections/XCReadCapacitorsSetupXmlCreatorBOKOS.h"
#include "selections/XCSelectionCallbackContract.h"
#include "selections/XCSelectionXmlCreatorBOKOS.h"
#include "selections/XCSelectionXmlCreatorMaxMinBOKOS.h"
#include "views/framework/DriverTable.h"

namespace {

unsigned regulatorCode(const wchar_t* type) {
    const int32_t code = XCDriverTypeTable::findDriverTypeIndex(XCWString(type));
    return code > 0 ? static_cast<unsigned>(code) : 0;
}

} // namespace

int varsSelectionCallbackBOKOS(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t*) {
    XCDriver* device = dynamic_cast<XCDriverDeviceBOKOS*>(driver);
    return XCSelectionCallbackContract::run(
        driver, device, out, selection, metrics,
        &XCSelectionCallbackContract::create<XCSelectionXmlCreatorBOKOS>,
        &XCSelectionCallbackContract::createMaxMin<XCSelectionXmlCreatorMaxMinBOKOS>);
}

int readSetupCallbackBOKOS(XCDriver* driver, const std::vector<XCWString>&, XCString& out,
                           const XCDriverLayoutMetrics* metrics, const XCWString&) {
    if (dynamic_cast<XCDriverDeviceBOKOS*>(driver) == nullptr)
        return 0;
    XCReadCapacitorsSetupXmlCreatorBOKOS creator(driver, metrics);
    return creator.build(out);
}

void registerViewsRegulators() {
    if (const unsigned code = regulatorCode(L"BOKOS")) {
        registerVarsSelectionCallback(code, &varsSelectionCallbackBOKOS);
        registerReadSetupCallback(code, &readSetupCallbackBOKOS);
    }
}
