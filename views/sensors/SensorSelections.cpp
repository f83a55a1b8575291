#include "views/sensors/SensorSelections.h"

#include "drivers/framework/XCDriverTypeTable.h"
#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionCallbackContract.h"
#include "selections/XCSelectionFlatList.h"
#include "selections/XCSelectionXmlCreatorDETI.h"
#include "selections/XCSelectionXmlCreatorVULIN.h"
#include "views/framework/DriverTable.h"

namespace {

template <class Creator>
int sensorCreateSelection(XCDriver* device, XmlDocument& out, const SelectionTypeSet& request,
                          const XCDriverLayoutMetrics* metrics) {
    Creator creator(device, metrics);
    return creator.createXml(out, request, XCSelectionFlatList::selectionLimitOf(request));
}

void sensorRegister(const wchar_t* type, VarsSelectionCallback callback) {
    const int32_t code = XCDriverTypeTable::findDriverTypeIndex(XCWString(type));
    if (code > 0)
        registerVarsSelectionCallback(static_cast<unsigned>(code), callback);
}

} // namespace

int varsSelectionCallbackVULIN(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t*) {
    return XCSelectionCallbackContract::run(driver, driver, out, selection, metrics,
                                            &sensorCreateSelection<XCSelectionXmlCreatorVULIN>, nullptr);
}

int varsSelectionCallbackDETI(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                              const XCDriverLayoutMetrics* metrics, const wchar_t*) {
    return XCSelectionCallbackContract::run(driver, driver, out, selection, metrics,
                                            &sensorCreateSelection<XCSelectionXmlCreatorDETI>, nullptr);
}

void registerViewsSensors() {
    sensorRegister(L"VULIN", &varsSelectionCallbackVULIN);
    sensorRegister(L"DETI", &varsSelectionCallbackDETI);
}
