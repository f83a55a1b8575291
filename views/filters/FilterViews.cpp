/*
 * Ties the filter, sensor and regulator models to their view and selection creators through one
 * constant table, kFilterViewModels. registerViewsFilters hands its rows to the analyser registry,
 * and registerBOKOSXmlCreators hands over the BOKOS row alone. Each row holds pointers to its view
 * and selection callbacks, and each of those callbacks finds its own row again by name through
 * filterModel and passes it to the shared analyser runners with the driver and the request. The
 * creators live for one request only, so the constant table is the only state the calls share.
 */
#include "views/filters/FilterViews.h"

#include <cwchar>

#include "drivers/containers/XCDriverContainerJOFORTCP.h"
#include "drivers/filters/XCDriverDeviceJOFOR.h"
#include "drivers/framework/XCDriver.h"
#include "drivers/regulators/XCDriverDeviceBOKOS.h"
#include "drivers/regulators/XCDriverDeviceROPOD.h"
#include "drivers/regulators/XCDriverDeviceVEBOX.h"
#include "foundation/xml/XmlDocument.h"
#include "selections/SelectionTypeSet.h"
#include "selections/XCReadCapacitorsSetupXmlCreatorBOKOS.h"
#include "selections/XCSelectionCallbackContract.h"
#include "selections/XCSelectionFlatList.h"
#include "selections/XCSelectionXmlCreatorBOKOS.h"
#include "selections/XCSelectionXmlCreatorDETI.h"
#include "selections/XCSelectionXmlCreatorGASOL.h"
#include "selections/XCSelectionXmlCreatorJOFOR.h"
#include "selections/XCSelectionXmlCreatorMAMON.h"
#include "selections/XCSelectionXmlCreatorMaxMinBOKOS.h"
#include "selections/XCSelectionXmlCreatorMaxMinROPOD.h"
#include "selections/XCSelectionXmlCreatorMaxMinVEBOX.h"
#include "selections/XCSelectionXmlCreatorROPOD.h"
#include "selections/XCSelectionXmlCreatorVEBOX.h"
#include "selections/XCSelectionXmlCreatorVULIN.h"
#include "views/analysers/AnalyserViews.h"
#include "views/filters/XCViewXmlCreatorDETI.h"
#include "views/filters/XCViewXmlCreatorGASOL.h"
#include "views/filters/XCViewXmlCreatorJOFOR.h"
#include "views/filters/XCViewXmlCreatorMAMON.h"
#include "views/filters/XCViewXmlCreatorBOKOS.h"
#include "views/filters/XCViewXmlCreatorROPOD.h"
#include "views/filters/XCViewXmlCreatorVEBOX.h"
#include "views/framework/DriverTable.h"

namespace {

// Every view creator takes the same constructor arguments and has the same createXml, so one
// template gives each row a plain function pointer of the type the table expects.
template <class Creator>
int filterCreateView(XCDriver* device, XmlDocument& out, const XCWString& type,
                     const XCDriverLayoutMetrics* metrics) {
    // The creator lives on the stack for this one call, so whatever has to outlast it must be
    // written to out.
    Creator creator(device, metrics);
    return creator.createXml(out, type);
}

// The sensors' selections offer one variable a group for EVENT, SCADA and
// REPORT, fifty otherwise.
template <class Creator>
int sensorCreateSelection(XCDriver* device, XmlDocument& out, const SelectionTypeSet& request,
                          const XCDriverLayoutMetrics* metrics) {
    // Differs from the SC::create used by the other rows in that the limit is worked out here from
    // the request and passed on as a third argument.
    Creator creator(device, metrics);
    return creator.createXml(out, request, XCSelectionFlatList::selectionLimitOf(request));
}

// A class test rather than a conversion: the pointer returned is the one passed in, still typed as
// XCDriver, or null when the driver is null or of another class.
template <class Device> XCDriver* filterDeviceOf(XCDriver* driver) {
    return dynamic_cast<Device*>(driver) ? driver : nullptr;
}

typedef XCSelectionCallbackContract SC;

// The initialisers are positional: name, codes, number of codes, device test, view creator,
// selection creator, maximum and minimum creator, selection rule, then the two callbacks. The
// number must agree with the codes listed, as in JOFOR's {2, 3} with 2. A null in the fourth place
// means the row has no device test. Rows that stop after the callbacks leave the later members at
// their defaults; BOKOS spells out a null and a false only to reach its set-up reader and writer.
const AnalyserViewModel kFilterViewModels[] = {
    {L"MAMON",
     {1},
     1,
     nullptr,
     &filterCreateView<XCViewXmlCreatorMAMON>,
     &SC::create<XCSelectionXmlCreatorMAMON>,
     nullptr,
     AnalyserSelectionCommon,
     &viewXmlCallbackMAMON,
     &varsSelectionCallbackMAMON},
    {L"JOFOR",
     {2, 3},
     2,
     &castToJOFORDevice,
     &filterCreateView<XCViewXmlCreatorJOFOR>,
     &SC::create<XCSelectionXmlCreatorJOFOR>,
     nullptr,
     AnalyserSelectionCommon,
     &viewXmlCallbackJOFOR,
     &varsSelectionCallbackJOFOR},
    {L"VULIN",
     {4},
     1,
     nullptr,
     &filterCreateView<XCViewXmlCreatorVULIN>,
     &sensorCreateSelection<XCSelectionXmlCreatorVULIN>,
     nullptr,
     AnalyserSelectionCommon,
     &viewXmlCallbackVULIN,
     &varsSelectionCallbackVULIN},
    {L"DETI",
     {5},
     1,
     nullptr,
     &filterCreateView<XCViewXmlCreatorDETI>,
     &sensorCreateSelection<XCSelectionXmlCreatorDETI>,
     nullptr,
     AnalyserSelectionCommon,
     &viewXmlCallbackDETI,
     &varsSelectionCallbackDETI},
    // EVENT alone does not pass the GASOL's gate.
    {L"GASOL",
     {14},
     1,
     nullptr,
     &filterCreateView<XCViewXmlCreatorGASOL>,
     &SC::create<XCSelectionXmlCreatorGASOL>,
     nullptr,
     AnalyserSelectionNoMaxMin,
     &viewXmlCallbackGASOL,
     &varsSelectionCallbackGASOL},
    {L"BOKOS",
     {70},
     1,
     &castToBOKOSDevice,
     &filterCreateView<XCViewXmlCreatorBOKOS>,
     &SC::create<XCSelectionXmlCreatorBOKOS>,
     &SC::createMaxMin<XCSelectionXmlCreatorMaxMinBOKOS>,
     AnalyserSelectionCommon,
     &viewXmlCallbackBOKOS,
     &varsSelectionCallbackBOKOS,
     nullptr,
     false,
     &readSetupCallbackBOKOS,
     &writeSetupCallbackBOKOS},
    {L"VEBOX",
     {71},
     1,
     &filterDeviceOf<XCDriverDeviceVEBOX>,
     &filterCreateView<XCViewXmlCreatorVEBOX>,
     &SC::create<XCSelectionXmlCreatorVEBOX>,
     &SC::createMaxMin<XCSelectionXmlCreatorMaxMinVEBOX>,
     AnalyserSelectionCommon,
     &viewXmlCallbackVEBOX,
     &varsSelectionCallbackVEBOX},
    {L"ROPOD",
     {72},
     1,
     &filterDeviceOf<XCDriverDeviceROPOD>,
     &filterCreateView<XCViewXmlCreatorROPOD>,
     &SC::create<XCSelectionXmlCreatorROPOD>,
     &SC::createMaxMin<XCSelectionXmlCreatorMaxMinROPOD>,
     AnalyserSelectionCommon,
     &viewXmlCallbackROPOD,
     &varsSelectionCallbackROPOD},
};

// Compares the whole name, case included. The callbacks below pass literals, so renaming a row
// means changing the literal in its two callbacks as well, and for BOKOS the one in
// registerBOKOSXmlCreators.
const AnalyserViewModel& filterModel(const wchar_t* model) {
    for (const AnalyserViewModel& row : kFilterViewModels)
        if (std::wcscmp(row.model, model) == 0)
            return row;
    // The function returns a reference and so has to name some row: a name that matches none gets
    // the first one, MAMON. Reordering the table would change that answer.
    return kFilterViewModels[0];
}

// Shared tail of the selection callbacks: it turns the model's name into its row, whose rule and
// creators then serve the request.
int filterSelection(const wchar_t* model, XCDriver* driver, XmlDocument& out,
                    const SelectionTypeSet& selection, const XCDriverLayoutMetrics* metrics) {
    return runAnalyserSelection(filterModel(model), driver, out, selection, metrics);
}

} // namespace

// Three outcomes: a JOFOR comes back as it is, a JOFORTCP container gives its inner device when
// that is a JOFOR, and everything else, a null driver included, gives null.
XCDriver* castToJOFORDevice(XCDriver* driver) {
    if (dynamic_cast<XCDriverDeviceJOFOR*>(driver))
        return driver;
    // The caller receives the inner device and not the container, so the creators read the JOFOR
    // itself. A container that holds another class of device, or none, gives null.
    if (auto* container = dynamic_cast<XCDriverContainerJOFORTCP*>(driver))
        return dynamic_cast<XCDriverDeviceJOFOR*>(container->getDevice()) ? container->getDevice() : nullptr;
    return nullptr;
}

// The id and the posted parameters are left unnamed because this view does not depend on them;
// they stay in the signature so that the function fits the table's callback type. The other view
// callbacks here do the same.
int viewXmlCallbackMAMON(XCDriver* driver, XmlDocument& out, const XCWString& type,
                         const XCDriverLayoutMetrics* metrics, const XCWString&, const XmlDocument&) {
    return runAnalyserView(filterModel(L"MAMON"), driver, out, type, metrics);
}

// The last argument, the id, is ignored here and in the other selection callbacks.
int varsSelectionCallbackMAMON(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t*) {
    return filterSelection(L"MAMON", driver, out, selection, metrics);
}

// Serves both JOFOR codes, 2 and 3; the row's castToJOFORDevice is what tells the direct device
// from the container.
int viewXmlCallbackJOFOR(XCDriver* driver, XmlDocument& out, const XCWString& type,
                         const XCDriverLayoutMetrics* metrics, const XCWString&, const XmlDocument&) {
    return runAnalyserView(filterModel(L"JOFOR"), driver, out, type, metrics);
}

int varsSelectionCallbackJOFOR(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t*) {
    return filterSelection(L"JOFOR", driver, out, selection, metrics);
}

int viewXmlCallbackVULIN(XCDriver* driver, XmlDocument& out, const XCWString& type,
                         const XCDriverLayoutMetrics* metrics, const XCWString&, const XmlDocument&) {
    return runAnalyserView(filterModel(L"VULIN"), driver, out, type, metrics);
}

// Reaches sensorCreateSelection through the row, so the limit on variables follows the request
// type; DETI works the same way.
int varsSelectionCallbackVULIN(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t*) {
    return filterSelection(L"VULIN", driver, out, selection, metrics);
}

int viewXmlCallbackDETI(XCDriver* driver, XmlDocument& out, const XCWString& type,
                        const XCDriverLayoutMetrics* metrics, const XCWString&, const XmlDocument&) {
    return runAnalyserView(filterModel(L"DETI"), driver, out, type, metrics);
}

int varsSelectionCallbackDETI(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                              const XCDriverLayoutMetrics* metrics, const wchar_t*) {
    return filterSelection(L"DETI", driver, out, selection, metrics);
}

int viewXmlCallbackGASOL(XCDriver* driver, XmlDocument& out, const XCWString& type,
                         const XCDriverLayoutMetrics* metrics, const XCWString&, const XmlDocument&) {
    return runAnalyserView(filterModel(L"GASOL"), driver, out, type, metrics);
}

// The row's rule here is AnalyserSelectionNoMaxMin, where the other rows of the table use
// AnalyserSelectionCommon.
int varsSelectionCallbackGASOL(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t*) {
    return filterSelection(L"GASOL", driver, out, selection, metrics);
}

// Shared by the table row, the set-up reader below and writeSetupCallbackBOKOS, so that all of
// them accept the same drivers.
XCDriver* castToBOKOSDevice(XCDriver* driver) {
    return filterDeviceOf<XCDriverDeviceBOKOS>(driver);
}

int viewXmlCallbackBOKOS(XCDriver* driver, XmlDocument& out, const XCWString& type,
                         const XCDriverLayoutMetrics* metrics, const XCWString&, const XmlDocument&) {
    return runAnalyserView(filterModel(L"BOKOS"), driver, out, type, metrics);
}

int varsSelectionCallbackBOKOS(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t*) {
    return filterSelection(L"BOKOS", driver, out, selection, metrics);
}

// Unlike the view callbacks, this one does not go through the table: it tests the driver itself
// and writes text to an XCString instead of filling an XmlDocument.
int readSetupCallbackBOKOS(XCDriver* driver, const std::vector<XCWString>&, XCString& out,
                           const XCDriverLayoutMetrics* metrics, const XCWString&) {
    // Tested before the creator is built; 0 for a null driver or another class, with out left
    // untouched.
    if (castToBOKOSDevice(driver) == nullptr)
        return 0;
    XCReadCapacitorsSetupXmlCreatorBOKOS creator(driver, metrics);
    return creator.build(out);
}

// Registers the same row that registerViewsFilters includes in its loop, for a caller that needs
// BOKOS without the other models.
int registerBOKOSXmlCreators() {
    return registerAnalyserViewModel(filterModel(L"BOKOS"));
}

int viewXmlCallbackVEBOX(XCDriver* driver, XmlDocument& out, const XCWString& type,
                         const XCDriverLayoutMetrics* metrics, const XCWString&, const XmlDocument&) {
    return runAnalyserView(filterModel(L"VEBOX"), driver, out, type, metrics);
}

int varsSelectionCallbackVEBOX(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t*) {
    return filterSelection(L"VEBOX", driver, out, selection, metrics);
}

int viewXmlCallbackROPOD(XCDriver* driver, XmlDocument& out, const XCWString& type,
                         const XCDriverLayoutMetrics* metrics, const XCWString&, const XmlDocument&) {
    return runAnalyserView(filterModel(L"ROPOD"), driver, out, type, metrics);
}

int varsSelectionCallbackROPOD(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t*) {
    return filterSelection(L"ROPOD", driver, out, selection, metrics);
}

// Goes through the table in order. The rows have static storage, so a reference to one stays valid
// after this returns.
void registerViewsFilters() {
    for (const AnalyserViewModel& row : kFilterViewModels)
        registerAnalyserViewModel(row);
}
