#include "views/regulators/RegulatorSelections.h"

#include "drivers/framework/XCDriverTypeTable.h"
#include "drivers/regulators/XCDriverDeviceBOKOS.h"
#include "drivers/regulators/XCDriverDeviceROPOD.h"
#include "drivers/regulators/XCDriverDeviceVEBOX.h"
#include "selections/SelectionTypeSet.h"
#include "selections/XCReadCapacitorsSetupXmlCreatorBOKOS.h"
#include "selections/XCSelectionCallbackContract.h"
#include "selections/XCSelectionXmlCreatorBOKOS.h"
#include "selections/XCSelectionXmlCreatorMaxMinBOKOS.h"
#include "selections/XCSelectionXmlCreatorMaxMinROPOD.h"
#include "selections/XCSelectionXmlCreatorMaxMinVEBOX.h"
#include "selections/XCSelectionXmlCreatorROPOD.h"
#include "selections/XCSelectionXmlCreatorVEBOX.h"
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

int varsSelectionCallbackVEBOX(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t*) {
    XCDriver* device = dynamic_cast<XCDriverDeviceVEBOX*>(driver);
    return XCSelectionCallbackContract::run(
        driver, device, out, selection, metrics,
        &XCSelectionCallbackContract::create<XCSelectionXmlCreatorVEBOX>,
        &XCSelectionCallbackContract::createMaxMin<XCSelectionXmlCreatorMaxMinVEBOX>);
}

int varsSelectionCallbackROPOD(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t*) {
    XCDriver* device = dynamic_cast<XCDriverDeviceROPOD*>(driver);
    return XCSelectionCallbackContract::run(
        driver, device, out, selection, metrics,
        &XCSelectionCallbackContract::create<XCSelectionXmlCreatorROPOD>,
        &XCSelectionCallbackContract::createMaxMin<XCSelectionXmlCreatorMaxMinROPOD>);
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
    if (const unsigned code = regulatorCode(L"VEBOX"))
        registerVarsSelectionCallback(code, &varsSelectionCallbackVEBOX);
    if (const unsigned code = regulatorCode(L"ROPOD"))
        registerVarsSelectionCallback(code, &varsSelectionCallbackROPOD);
}
