/*
 * Binds each analyser model to its device lookup, its creators and its driver type codes through
 * one table, and registers the callbacks for those codes. A registered callback is a plain
 * function that knows only its model's name: it finds the row by that name and hands it to
 * runAnalyserView or runAnalyserSelection, which pick the device and call the row's creator. The
 * row in turn points back at the callbacks, so a new model needs a row, its callbacks and the same
 * name in both. Registration has to run before the callbacks can be reached by code.
 */
#include "views/analysers/AnalyserViews.h"

#include <cwchar>

#include "drivers/compact/XCDriverDeviceBATOL.h"
#include "drivers/compact/XCDriverDeviceGUTIL.h"
#include "drivers/compact/XCDriverDeviceJANON.h"
#include "drivers/compact/XCDriverDeviceREDOX.h"
#include "drivers/compact/XCDriverDeviceTOLOS.h"
#include "drivers/containers/XCDriverContainerBABATCP.h"
#include "drivers/containers/XCDriverContainerFIJUKTCP.h"
#include "drivers/containers/XCDriverContainerGUTILTCP.h"
#include "drivers/containers/XCDriverContainerKIGIRTCP.h"
#include "drivers/framework/XCDriver.h"
#include "drivers/panel_analysers/XCDriverDeviceBABA.h"
#include "drivers/panel_analysers/XCDriverDeviceFIJUK.h"
#include "drivers/panel_analysers/XCDriverDeviceFUDEX.h"
#include "drivers/panel_analysers/XCDriverDeviceTUJEK.h"
#include "foundation/xml/XmlDocument.h"
#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionCallbackContract.h"
#include "selections/XCSelectionXmlCreatorBABA.h"
#include "selections/XCSelectionXmlCreatorDOJAK.h"
#include "selections/XCSelectionXmlCreatorFIJUK.h"
#include "selections/XCSelectionXmlCreatorGUTIL.h"
#include "selections/XCSelectionXmlCreatorMOROD.h"
#include "selections/XCSelectionXmlCreatorMaxMinBABA.h"
#include "selections/XCSelectionXmlCreatorMaxMinDOJAK.h"
#include "selections/XCSelectionXmlCreatorMaxMinFIJUK.h"
#include "selections/XCSelectionXmlCreatorMaxMinTUJEK.h"
#include "selections/XCSelectionXmlCreatorMaxMinZADIX.h"
#include "selections/XCSelectionXmlCreatorTUJEK.h"
#include "selections/XCSelectionXmlCreatorZADIX.h"
#include "selections/XCSelectionXmlCreatorMaxMinGUTIL.h"
#include "selections/XCSelectionXmlCreatorMaxMinMunin.h"
#include "selections/XCSelectionXmlCreatorMunin.h"
#include "selections/XCSelectionXmlCreatorBATOL.h"
#include "selections/XCSelectionXmlCreatorJANON.h"
#include "selections/XCSelectionXmlCreatorMaxMinBATOL.h"
#include "selections/XCSelectionXmlCreatorMaxMinJANON.h"
#include "selections/XCSelectionXmlCreatorMaxMinREDOX.h"
#include "selections/XCSelectionXmlCreatorMaxMinTOLOS.h"
#include "selections/XCSelectionXmlCreatorREDOX.h"
#include "selections/XCSelectionXmlCreatorTOLOS.h"
#include "views/analysers/XCViewXmlCreatorBABA.h"
#include "views/analysers/XCViewXmlCreatorBATOL.h"
#include "views/analysers/XCViewXmlCreatorDOJAK.h"
#include "views/analysers/XCViewXmlCreatorFIJUK.h"
#include "views/analysers/XCViewXmlCreatorGUTIL.h"
#include "views/analysers/XCViewXmlCreatorJANON.h"
#include "views/analysers/XCViewXmlCreatorMOROD.h"
#include "views/analysers/XCViewXmlCreatorMunin.h"
#include "views/analysers/XCViewXmlCreatorREDOX.h"
#include "views/analysers/XCViewXmlCreatorTOLOS.h"
#include "views/analysers/XCViewXmlCreatorTUJEK.h"
#include "views/analysers/XCViewXmlCreatorZADIX.h"
#include "views/framework/DriverTable.h"

namespace {

// Gives each view class a function of one common signature, so that the table can hold it as a
// pointer. The class needs a constructor from device and metrics and a createXml; the creator
// lives for this call only, and its result is passed on unchanged.
template <class Creator>
int analyserCreateView(XCDriver* device, XmlDocument& out, const XCWString& type,
                       const XCDriverLayoutMetrics* metrics) {
    Creator creator(device, metrics);
    return creator.createXml(out, type);
}

// The analysers' selection creators, one on the stack for one call.
template <class Creator>
int analyserCreateSelection(XCDriver* device, XmlDocument& out, const SelectionTypeSet& request,
                            const XCDriverLayoutMetrics* metrics) {
    Creator creator(device, metrics);
    return creator.build(out, request);
}

// Takes no request, unlike the template above: the max/min creators build the same way whatever
// types were asked for.
template <class Creator>
int analyserCreateMaxMinSelection(XCDriver* device, XmlDocument& out, const XCDriverLayoutMetrics* metrics) {
    Creator creator(device, metrics);
    return creator.build(out);
}

// The driver itself when it is a Device; the inner device of a Container
// when that is a Device; else null.
template <class Device, class Container> XCDriver* analyserDeviceOf(XCDriver* driver) {
    // Callers may pass null and get null back.
    if (!driver)
        return nullptr;
    // The base pointer is returned, not the cast one: the cast serves only as a test of the class,
    // as the creators are handed an XCDriver.
    if (dynamic_cast<Device*>(driver))
        return driver;
    // A container with no inner device, or with one of another class, also ends in null, because a
    // dynamic_cast of null is null. The pointer returned still belongs to the container's side;
    // nothing here takes it over.
    if (auto* container = dynamic_cast<Container*>(driver))
        return dynamic_cast<Device*>(container->getDevice()) ? container->getDevice() : nullptr;
    return nullptr;
}

// Members are filled by position: name, codes, code count, device lookup, the three creators,
// selection rule, view and selection callbacks, then the optional ones. The name is the key the
// callbacks search by and must match to the letter. The count must equal the codes listed, since
// registration loops up to it: with 1 instead of 2 for BABA, code 74 would stay unregistered. A
// null device lookup means the driver is used without a class test.
const AnalyserViewModel kAnalyserViewModels[] = {
    {L"BABA",
     {73, 74},
     2,
     &getBABADevice,
     &analyserCreateView<XCViewXmlCreatorBABA>,
     &analyserCreateSelection<XCSelectionXmlCreatorBABA>,
     &analyserCreateMaxMinSelection<XCSelectionXmlCreatorMaxMinBABA>,
     AnalyserSelectionCommon,
     &viewXmlCallbackBABA,
     &varsSelectionCallbackBABA},
    {L"FIJUK",
     {76, 77, 89},
     3,
     &getFIJUKDevice,
     &analyserCreateView<XCViewXmlCreatorFIJUK>,
     &analyserCreateSelection<XCSelectionXmlCreatorFIJUK>,
     &analyserCreateMaxMinSelection<XCSelectionXmlCreatorMaxMinFIJUK>,
     AnalyserSelectionCommon,
     &viewXmlCallbackFIJUK,
     &varsSelectionCallbackFIJUK},
    // The callback table calls the MOROD's callbacks for its type only: the
    // driver is used as it comes.
    {L"MOROD",
     {82},
     1,
     nullptr,
     &analyserCreateView<XCViewXmlCreatorMOROD>,
     &analyserCreateSelection<XCSelectionXmlCreatorMOROD>,
     nullptr,
     AnalyserSelectionNoMaxMin,
     &viewXmlCallbackMOROD,
     &varsSelectionCallbackMOROD},
    // DILIS (98): the MOROD's sibling, used as it comes; EVENT alone is
    // refused.
    {L"DILIS",
     {98},
     1,
     nullptr,
     &analyserCreateView<XCViewXmlCreatorDILIS>,
     &analyserCreateSelection<XCSelectionXmlCreatorDILIS>,
     nullptr,
     AnalyserSelectionNoMaxMin,
     &viewCallbackDILIS,
     &varsSelectionCallbackDILIS},
    {L"BATOL",
     {94},
     1,
     &getBATOLDevice,
     &analyserCreateView<XCViewXmlCreatorBATOL>,
     &analyserCreateSelection<XCSelectionXmlCreatorBATOL>,
     &analyserCreateMaxMinSelection<XCSelectionXmlCreatorMaxMinBATOL>,
     AnalyserSelectionCommon,
     &viewXmlCallbackBATOL,
     &varsSelectionCallbackBATOL},
    {L"REDOX",
     {95},
     1,
     &getREDOXDevice,
     &analyserCreateView<XCViewXmlCreatorREDOX>,
     &analyserCreateSelection<XCSelectionXmlCreatorREDOX>,
     &analyserCreateMaxMinSelection<XCSelectionXmlCreatorMaxMinREDOX>,
     AnalyserSelectionCommon,
     &viewXmlCallbackREDOX,
     &varsSelectionCallbackREDOX},
    // TOLOSEXTENDED (93) and TOLOS (92): one device class and one view.
    {L"TOLOS",
     {93, 92},
     2,
     &getTOLOSDevice,
     &analyserCreateView<XCViewXmlCreatorTOLOS>,
     &analyserCreateSelection<XCSelectionXmlCreatorTOLOS>,
     &analyserCreateMaxMinSelection<XCSelectionXmlCreatorMaxMinTOLOS>,
     AnalyserSelectionCommon,
     &viewXmlCallbackTOLOS,
     &varsSelectionCallbackTOLOS},
    {L"DOJAK",
     {109, 102, 106, 104},
     4,
     &getDOJAKDevice,
     &analyserCreateView<XCViewXmlCreatorDOJAK>,
     &analyserCreateSelection<XCSelectionXmlCreatorDOJAK>,
     &analyserCreateMaxMinSelection<XCSelectionXmlCreatorMaxMinDOJAK>,
     AnalyserSelectionCommon,
     &viewXmlCallbackDOJAK,
     &varsSelectionCallbackDOJAK},
    // TUJEK (107) and REZI (108): one device class and one view.
    {L"TUJEK",
     {107, 108},
     2,
     &getTUJEKDevice,
     &analyserCreateView<XCViewXmlCreatorTUJEK>,
     &analyserCreateSelection<XCSelectionXmlCreatorTUJEK>,
     &analyserCreateMaxMinSelection<XCSelectionXmlCreatorMaxMinTUJEK>,
     AnalyserSelectionCommon,
     &viewCallbackTUJEK,
     &varsSelectionCallbackTUJEK},
    // ZADIX (99) and ZADIXTCP (100): the container shows its inner device.
    {L"ZADIX",
     {99, 100},
     2,
     &castToZADIXDevice,
     &analyserCreateView<XCViewXmlCreatorZADIX>,
     &analyserCreateSelection<XCSelectionXmlCreatorZADIX>,
     &analyserCreateMaxMinSelection<XCSelectionXmlCreatorMaxMinZADIX>,
     AnalyserSelectionCommon,
     &viewCallbackZADIX,
     &varsSelectionCallbackZADIX},
    // Munin (75): the view is streamed; the driver is used as it comes.
    {L"Munin",
     {75},
     1,
     nullptr,
     &analyserCreateView<XCViewXmlCreatorMunin>,
     &analyserCreateSelection<XCSelectionXmlCreatorMunin>,
     &analyserCreateMaxMinSelection<XCSelectionXmlCreatorMaxMinMunin>,
     AnalyserSelectionCommon,
     &viewCallbackMunin,
     &varsSelectionCallbackMunin,
     &viewStreamCallbackMunin},
    // GUTIL (103) and its TCP container (105): the view is made for the
    // driver as named, so that the container's Wi-Fi reset shows.
    {L"GUTIL",
     {103, 105},
     2,
     &castToGUTILDevice,
     &analyserCreateView<XCViewXmlCreatorGUTIL>,
     &analyserCreateSelection<XCSelectionXmlCreatorGUTIL>,
     &analyserCreateMaxMinSelection<XCSelectionXmlCreatorMaxMinGUTIL>,
     AnalyserSelectionCommon,
     &viewCallbackGUTIL,
     &varsSelectionCallbackGUTIL,
     nullptr,
     true},
    // JANON (97): the device itself only; as module 554 of a line it shows
    // in the line's view through the module view factory.
    {L"JANON",
     {97},
     1,
     &getJANONDevice,
     &analyserCreateView<XCViewXmlCreatorJANON>,
     &analyserCreateSelection<XCSelectionXmlCreatorJANON>,
     &analyserCreateMaxMinSelection<XCSelectionXmlCreatorMaxMinJANON>,
     AnalyserSelectionCommon,
     &viewCallbackJANON,
     &varsSelectionCallbackJANON},
};

} // namespace

// A linear search by exact, case-sensitive name: L"Munin" is found, L"MUNIN" is not. The row
// returned lives in the static table, so the pointer stays valid and is not to be freed.
const AnalyserViewModel* findAnalyserViewModel(const wchar_t* model) {
    for (const AnalyserViewModel& row : kAnalyserViewModels)
        if (model && std::wcscmp(row.model, model) == 0)
            return &row;
    // Reached for a null or unknown name. The callbacks dereference the result at once, so each
    // name they pass must have its row.
    return nullptr;
}

// Common path of the view callbacks. Answers 0 and leaves the document alone when the driver does
// not fit the model or there are no metrics; otherwise the creator's result comes back.
int runAnalyserView(const AnalyserViewModel& row, XCDriver* driver, XmlDocument& out, const XCWString& type,
                    const XCDriverLayoutMetrics* metrics) {
    // Without a lookup in the row, any driver that is not null passes.
    XCDriver* device = row.deviceOf ? row.deviceOf(driver) : driver;
    if (!device || !metrics)
        return 0;
    // The device found above is always the gate, but not always what is shown. For a GUTIL
    // container (105) the lookup finds the inner device, yet the creator gets the container; for a
    // BABA container the creator gets the inner device.
    return row.createView(row.viewOfNamedDriver ? driver : device, out, type, metrics);
}

// Common path of the selection callbacks. Unlike the view path it does not stop at a null device
// or null metrics: both go on to the contract as they are.
int runAnalyserSelection(const AnalyserViewModel& row, XCDriver* driver, XmlDocument& out,
                         const SelectionTypeSet& request, const XCDriverLayoutMetrics* metrics) {
    // The types tested are those of the driver the request named (a
    // container's own); the creators get the model's device behind it.
    XCDriver* device = driver != nullptr && row.deviceOf ? row.deviceOf(driver) : driver;
    // One rule decides two things together: whether max/min is offered and which request types are
    // exempt.
    const bool common = row.rule == AnalyserSelectionCommon;
    // Under the other rule the max/min creator is withheld even if a row names one. MOROD and
    // DILIS are the rows that take this branch.
    return XCSelectionCallbackContract::run(driver, device, out, request, metrics, row.createSelection,
                                            common ? row.createMaxMinSelection : nullptr,
                                            common ? XCSelectionCallbackContract::ExemptEventScadaReport
                                                   : XCSelectionCallbackContract::ExemptScadaReport);
}

// Named by the BABA row, so view and selection both resolve their device here.
XCDriver* getBABADevice(XCDriver* driver) {
    // The TCP container ("BABATCP") shows its inner device.
    return analyserDeviceOf<XCDriverDeviceBABA, XCDriverContainerBABATCP>(driver);
}

// Accepts the device itself or the TCP container around it, and hands on the device in both cases.
XCDriver* getFIJUKDevice(XCDriver* driver) {
    return analyserDeviceOf<XCDriverDeviceFIJUK, XCDriverContainerFIJUKTCP>(driver);
}

// No container is looked into: a driver that only wraps such a device gives null, and the view
// then answers 0. A null driver gives null as well.
XCDriver* getBATOLDevice(XCDriver* driver) {
    return dynamic_cast<XCDriverDeviceBATOL*>(driver) ? driver : nullptr;
}

// Tests the driver's own class only, as for BATOL.
XCDriver* getREDOXDevice(XCDriver* driver) {
    return dynamic_cast<XCDriverDeviceREDOX*>(driver) ? driver : nullptr;
}

// Codes 93 and 92 pass the same class test, so the lookup does not tell the two apart.
XCDriver* getTOLOSDevice(XCDriver* driver) {
    return dynamic_cast<XCDriverDeviceTOLOS*>(driver) ? driver : nullptr;
}

// The classes tested do not bear the model's name: the device is a FUDEX and the container a
// KIGIRTCP. A further code for this model works only if its driver is one of these.
XCDriver* getDOJAKDevice(XCDriver* driver) {
    return analyserDeviceOf<XCDriverDeviceFUDEX, XCDriverContainerKIGIRTCP>(driver);
}

// Function pointers carry no data, so each model has its own callback that names its row. The two
// unnamed parameters belong to the signature the registry expects and are not used by this model;
// the other view callbacks follow the same pattern.
int viewXmlCallbackBABA(XCDriver* driver, XmlDocument& out, const XCWString& type,
                        const XCDriverLayoutMetrics* metrics, const XCWString&, const XmlDocument&) {
    return runAnalyserView(*findAnalyserViewModel(L"BABA"), driver, out, type, metrics);
}

// The trailing text parameter is there for the signature only. The request reaches the contract
// unfiltered.
int varsSelectionCallbackBABA(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                              const XCDriverLayoutMetrics* metrics, const wchar_t*) {
    return runAnalyserSelection(*findAnalyserViewModel(L"BABA"), driver, out, selection, metrics);
}

// Registers codes 73 and 74 and gives 1 only if both succeeded.
int registerXmlCreatorsBABA() {
    return registerAnalyserViewModel(*findAnalyserViewModel(L"BABA"));
}

// The creator sees the inner device when the driver is the TCP container.
int viewXmlCallbackFIJUK(XCDriver* driver, XmlDocument& out, const XCWString& type,
                         const XCDriverLayoutMetrics* metrics, const XCWString&, const XmlDocument&) {
    return runAnalyserView(*findAnalyserViewModel(L"FIJUK"), driver, out, type, metrics);
}

// Type tests use the driver as named, the creators the device behind it; for a container these are
// two objects.
int varsSelectionCallbackFIJUK(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t*) {
    return runAnalyserSelection(*findAnalyserViewModel(L"FIJUK"), driver, out, selection, metrics);
}

// Covers codes 76, 77 and 89; a failure of one does not keep the others from being registered.
int registerXmlCreatorsFIJUK() {
    return registerAnalyserViewModel(*findAnalyserViewModel(L"FIJUK"));
}

// The row has no device lookup, so the creator gets the driver untested and only null is turned
// away. The callback must therefore be registered for this model's type alone.
int viewXmlCallbackMOROD(XCDriver* driver, XmlDocument& out, const XCWString& type,
                         const XCDriverLayoutMetrics* metrics, const XCWString&, const XmlDocument&) {
    return runAnalyserView(*findAnalyserViewModel(L"MOROD"), driver, out, type, metrics);
}

// Runs without a max/min creator and with the narrower exemption, ExemptScadaReport.
int varsSelectionCallbackMOROD(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t*) {
    return runAnalyserSelection(*findAnalyserViewModel(L"MOROD"), driver, out, selection, metrics);
}

// One code, 82, with view and selection callbacks.
int registerXmlCreatorsMOROD() {
    return registerAnalyserViewModel(*findAnalyserViewModel(L"MOROD"));
}

// Has a row and a view class of its own, though it follows the MOROD row in taking the driver
// without a class test.
int viewCallbackDILIS(XCDriver* driver, XmlDocument& out, const XCWString& type,
                      const XCDriverLayoutMetrics* metrics, const XCWString&, const XmlDocument&) {
    return runAnalyserView(*findAnalyserViewModel(L"DILIS"), driver, out, type, metrics);
}

// Same selection rule as MOROD: no max/min creator is handed to the contract.
int varsSelectionCallbackDILIS(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t*) {
    return runAnalyserSelection(*findAnalyserViewModel(L"DILIS"), driver, out, selection, metrics);
}

// Registers the single code 98.
int registerViewCallbacksDILIS() {
    return registerAnalyserViewModel(*findAnalyserViewModel(L"DILIS"));
}

// A driver of another class gives 0 through getBATOLDevice.
int viewXmlCallbackBATOL(XCDriver* driver, XmlDocument& out, const XCWString& type,
                         const XCDriverLayoutMetrics* metrics, const XCWString&, const XmlDocument&) {
    return runAnalyserView(*findAnalyserViewModel(L"BATOL"), driver, out, type, metrics);
}

// Uses the common rule, so the max/min creator goes along with the ordinary one.
int varsSelectionCallbackBATOL(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t*) {
    return runAnalyserSelection(*findAnalyserViewModel(L"BATOL"), driver, out, selection, metrics);
}

// Registers the single code 94.
int registerXmlCreatorsBATOL() {
    return registerAnalyserViewModel(*findAnalyserViewModel(L"BATOL"));
}

// The class test sits in the row's lookup, so nothing needs checking here.
int viewXmlCallbackREDOX(XCDriver* driver, XmlDocument& out, const XCWString& type,
                         const XCDriverLayoutMetrics* metrics, const XCWString&, const XmlDocument&) {
    return runAnalyserView(*findAnalyserViewModel(L"REDOX"), driver, out, type, metrics);
}

// Driver and device are the same object for this model, as no container is opened.
int varsSelectionCallbackREDOX(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t*) {
    return runAnalyserSelection(*findAnalyserViewModel(L"REDOX"), driver, out, selection, metrics);
}

// Registers the single code 95.
int registerXmlCreatorsREDOX() {
    return registerAnalyserViewModel(*findAnalyserViewModel(L"REDOX"));
}

// Serves both codes; any difference between them has to be made by the view class from the driver.
int viewXmlCallbackTOLOS(XCDriver* driver, XmlDocument& out, const XCWString& type,
                         const XCDriverLayoutMetrics* metrics, const XCWString&, const XmlDocument&) {
    return runAnalyserView(*findAnalyserViewModel(L"TOLOS"), driver, out, type, metrics);
}

// Both codes share the selection and the max/min creators.
int varsSelectionCallbackTOLOS(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t*) {
    return runAnalyserSelection(*findAnalyserViewModel(L"TOLOS"), driver, out, selection, metrics);
}

// Gives 0 if either of the codes 93 and 92 could not be registered.
int registerXmlCreatorsTOLOS() {
    return registerAnalyserViewModel(*findAnalyserViewModel(L"TOLOS"));
}

// Serves four codes; a KIGIRTCP container is replaced by its inner FUDEX device before the view is
// made.
int viewXmlCallbackDOJAK(XCDriver* driver, XmlDocument& out, const XCWString& type,
                         const XCDriverLayoutMetrics* metrics, const XCWString&, const XmlDocument&) {
    return runAnalyserView(*findAnalyserViewModel(L"DOJAK"), driver, out, type, metrics);
}

// For a container the contract gets two different drivers: the container for the type tests and
// the FUDEX device for the creators.
int varsSelectionCallbackDOJAK(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t*) {
    return runAnalyserSelection(*findAnalyserViewModel(L"DOJAK"), driver, out, selection, metrics);
}

// Registers 109, 102, 106 and 104; the order in the row does not affect the result.
int registerXmlCreatorsDOJAK() {
    return registerAnalyserViewModel(*findAnalyserViewModel(L"DOJAK"));
}

// Both codes of the row, 107 and 108, must come as this one device class.
XCDriver* getTUJEKDevice(XCDriver* driver) {
    return dynamic_cast<XCDriverDeviceTUJEK*>(driver) ? driver : nullptr;
}

// The same view class is used whether the driver was registered as 107 or 108.
int viewCallbackTUJEK(XCDriver* driver, XmlDocument& out, const XCWString& type,
                      const XCDriverLayoutMetrics* metrics, const XCWString&, const XmlDocument&) {
    return runAnalyserView(*findAnalyserViewModel(L"TUJEK"), driver, out, type, metrics);
}

// Follows the common rule, with max/min on offer.
int varsSelectionCallbackTUJEK(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t*) {
    return runAnalyserSelection(*findAnalyserViewModel(L"TUJEK"), driver, out, selection, metrics);
}

// Gives 1 only if both codes were registered.
int registerViewCallbacksTUJEK() {
    return registerAnalyserViewModel(*findAnalyserViewModel(L"TUJEK"));
}

// The row's castToZADIXDevice picks the device to show; if it finds none, the answer is 0.
int viewCallbackZADIX(XCDriver* driver, XmlDocument& out, const XCWString& type,
                      const XCDriverLayoutMetrics* metrics, const XCWString&, const XmlDocument&) {
    return runAnalyserView(*findAnalyserViewModel(L"ZADIX"), driver, out, type, metrics);
}

// The container's own types are tested, while the creators work on the device the lookup gives.
int varsSelectionCallbackZADIX(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t*) {
    return runAnalyserSelection(*findAnalyserViewModel(L"ZADIX"), driver, out, selection, metrics);
}

// Registers the device code 99 and the container code 100 together.
int registerViewCallbacksZADIX() {
    return registerAnalyserViewModel(*findAnalyserViewModel(L"ZADIX"));
}

// Builds the view as a document. It is registered beside viewStreamCallbackMunin for the same
// code, and both use the same creator class.
int viewCallbackMunin(XCDriver* driver, XmlDocument& out, const XCWString& type,
                      const XCDriverLayoutMetrics* metrics, const XCWString&, const XmlDocument&) {
    return runAnalyserView(*findAnalyserViewModel(L"Munin"), driver, out, type, metrics);
}

// Writes the view straight to the response. It cannot go through runAnalyserView, which needs a
// document to fill, and so it makes the creator itself.
int viewStreamCallbackMunin(XCHttpResponse& response, const XCHttpRequestHeader& head, XCDriver* driver,
                            const XCWString& type, const XCDriverLayoutMetrics* metrics, const XCWString&,
                            const XmlDocument&) {
    // Repeats the checks of runAnalyserView; on 0 the response has not been touched.
    if (!driver || !metrics)
        return 0;
    // Takes the driver as it is, which agrees with the row's null device lookup. If the row were
    // given a lookup, it would have to be applied here as well.
    XCViewXmlCreatorMunin creator(driver, metrics);
    return creator.createXmlStream(response, head, type);
}

// Takes the driver untested like MOROD, but follows the common rule and so has max/min.
int varsSelectionCallbackMunin(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t*) {
    return runAnalyserSelection(*findAnalyserViewModel(L"Munin"), driver, out, selection, metrics);
}

// Besides view and selection, this row also brings a stream callback for code 75.
int registerViewCallbacksMunin() {
    return registerAnalyserViewModel(*findAnalyserViewModel(L"Munin"));
}

// The view uses the result only to test the driver, while the selection creators work on the
// device it returns.
XCDriver* castToGUTILDevice(XCDriver* driver) {
    return analyserDeviceOf<XCDriverDeviceGUTIL, XCDriverContainerGUTILTCP>(driver);
}

// Through viewOfNamedDriver the creator gets the container itself for code 105, once its inner
// device has passed the test.
int viewCallbackGUTIL(XCDriver* driver, XmlDocument& out, const XCWString& type,
                      const XCDriverLayoutMetrics* metrics, const XCWString&, const XmlDocument&) {
    return runAnalyserView(*findAnalyserViewModel(L"GUTIL"), driver, out, type, metrics);
}

// Here the creators get the inner device, not the container as in the view; only the type tests
// see the container.
int varsSelectionCallbackGUTIL(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t*) {
    return runAnalyserSelection(*findAnalyserViewModel(L"GUTIL"), driver, out, selection, metrics);
}

// Registers 103 alone, so that device and container can be registered apart;
// registerAnalyserViewModel would take both codes of the row.
int registerViewCallbacksGUTIL() {
    return registerAnalyserViewModelCode(*findAnalyserViewModel(L"GUTIL"), 103);
}

// The container's half of the same row: same callbacks, code 105.
int registerViewCallbacksGUTILTCP() {
    return registerAnalyserViewModelCode(*findAnalyserViewModel(L"GUTIL"), 105);
}

// A driver that merely contains such a device is not accepted here.
XCDriver* getJANONDevice(XCDriver* driver) {
    return dynamic_cast<XCDriverDeviceJANON*>(driver) ? driver : nullptr;
}

// Serves the device as a driver of its own under code 97.
int viewCallbackJANON(XCDriver* driver, XmlDocument& out, const XCWString& type,
                      const XCDriverLayoutMetrics* metrics, const XCWString&, const XmlDocument&) {
    return runAnalyserView(*findAnalyserViewModel(L"JANON"), driver, out, type, metrics);
}

// Follows the common rule; the types tested and the creators refer to one and the same driver.
int varsSelectionCallbackJANON(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t*) {
    return runAnalyserSelection(*findAnalyserViewModel(L"JANON"), driver, out, selection, metrics);
}

// Registers code 97 only.
int registerViewCallbacksJANON() {
    return registerAnalyserViewModel(*findAnalyserViewModel(L"JANON"));
}

// Registers whatever callbacks the row has for one of its codes. Gives 1 if each registration
// succeeded and 0 if one failed or the code is not in the row.
int registerAnalyserViewModelCode(const AnalyserViewModel& row, unsigned code) {
    for (int i = 0; i < row.codeCount; ++i)
        if (row.codes[i] == code) {
            // Results are gathered with a bitwise and, so a failure is remembered but the
            // remaining callbacks are still registered.
            int ok = 1;
            // A model whose view is not built yet has its selection only.
            if (row.viewCallback)
                ok &= registerViewCallback(code, row.viewCallback);
            // Done without a test: each row must have a selection callback, whereas the others may
            // be null.
            ok &= registerVarsSelectionCallback(code, row.selectionCallback);
            if (row.streamCallback)
                ok &= registerViewStreamCallback(code, row.streamCallback);
            // The setup callbacks are optional, and a row without them leaves the code's setup
            // registration alone.
            if (row.readSetupCallback)
                ok &= registerReadSetupCallback(code, row.readSetupCallback);
            if (row.writeSetupCallback)
                ok &= registerWriteSetupCallback(code, row.writeSetupCallback);
            // Only the lowest bit counts as success: a registration giving 1 keeps ok at 1, while
            // 0 or 2 would clear it, since 1 & 2 is 0.
            return ok & 1;
        }
    // The code is not among the first codeCount codes of the row, and nothing was registered.
    return 0;
}

// Goes through all codes of the row even after a failure; one failed code makes the result 0. A
// row with no codes would give 1.
int registerAnalyserViewModel(const AnalyserViewModel& row) {
    int ok = 1;
    for (int i = 0; i < row.codeCount; ++i)
        ok &= registerAnalyserViewModelCode(row, row.codes[i]);
    return ok & 1;
}

// Registers the whole table in row order, both GUTIL codes included, so a new row needs no change
// here. The results are dropped; a caller that has to know whether a model was registered uses
// that model's own function.
void registerViewsAnalysers() {
    for (const AnalyserViewModel& row : kAnalyserViewModels)
        registerAnalyserViewModel(row);
}
