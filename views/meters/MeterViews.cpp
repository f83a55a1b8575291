/*
 * Answers the view and variable-selection requests of the meter models out of one constant table.
 * A request enters through a model's callback, which looks up its row by name and hands it to
 * runMeterView or runMeterSelection; these resolve the driver to the device the row works on and
 * pass that to the row's creators. Registration reads the same rows the other way round and stores
 * their callbacks under the rows' type codes, so it has to come before a request can find a
 * callback by code. GEPED and GEPEDEolico register a device-state callback as well. The table is
 * the only shared state and is constant.
 */
#include "views/meters/MeterViews.h"

#include <cwchar>
#include <initializer_list>

#include "drivers/containers/XCDriverContainerGEPEDGSM.h"
#include "drivers/containers/XCDriverContainerGEPEDRS.h"
#include "drivers/containers/XCDriverContainerGEPEDTCP.h"
#include "drivers/containers/XCDriverContainerGIECRS.h"
#include "drivers/containers/XCDriverContainerGIECTCP.h"
#include "drivers/containers/XCDriverContainerHEMUNRS.h"
#include "drivers/containers/XCDriverContainerHEMUNTCP.h"
#include "drivers/containers/XCDriverContainerKOVURS.h"
#include "drivers/containers/XCDriverContainerKOVUTCP.h"
#include "drivers/energy_meters/XCDriverDeviceHEMUN.h"
#include "drivers/energy_meters/XCDriverDeviceKOVU.h"
#include "drivers/framework/XCDriver.h"
#include "drivers/generic/XCDriverDeviceGIEC.h"
#include "drivers/quality_analysers/XCDriverDeviceGEPED.h"
#include "drivers/tcp/XCDriverTCPDeviceGEPEDEolico.h"
#include "drivers/tcp/XCDriverTCPDeviceVONOD.h"
#include "foundation/xml/XmlDocument.h"
#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionXmlCreatorMaxMinSUKUS.h"
#include "selections/XCSelectionXmlCreatorBillingMeter.h"
#include "selections/XCSelectionXmlCreatorBevux.h"
#include "selections/XCSelectionXmlCreatorMaxMinNALAS.h"
#include "selections/XCSelectionXmlCreatorMaxMinPANAD.h"
#include "selections/XCSelectionXmlCreatorMaxMinTUMUD.h"
#include "selections/XCSelectionXmlCreatorMaxMinVAGAR.h"
#include "selections/XCSelectionXmlCreatorNALAS.h"
#include "selections/XCSelectionXmlCreatorPANAD.h"
#include "selections/XCSelectionXmlCreatorSUKUS.h"
#include "selections/XCSelectionXmlCreatorTUMUD.h"
#include "selections/XCSelectionXmlCreatorVAGAR.h"
#include "selections/XCSelectionXmlCreatorVONOD.h"
#include "selections/XCSelectionXmlCreatorFABIXH.h"
#include "selections/XCSelectionXmlCreatorFABIXO.h"
#include "selections/XCSelectionXmlCreatorFABIXP.h"
#include "selections/XCSelectionXmlCreatorFABIXU.h"
#include "selections/XCSelectionXmlCreatorMaxMinFABIXP.h"
#include "selections/XCSelectionXmlCreatorMaxMinTAHIK.h"
#include "selections/XCSelectionXmlCreatorNIFIR.h"
#include "selections/XCSelectionXmlCreatorNIFIRCPM.h"
#include "selections/XCSelectionXmlCreatorTAHIK.h"
#include "selections/XCSelectionXmlCreatorTAHIKCPP.h"
#include "selections/XCSelectionXmlCreatorGEPED.h"
#include "selections/XCSelectionXmlCreatorGEPEDEolico.h"
#include "selections/XCSelectionXmlCreatorJATE.h"
#include "selections/XCSelectionXmlCreatorLG.h"
#include "selections/XCSelectionXmlCreatorMaxMinLG.h"
#include "selections/XCSelectionXmlCreatorTOREL.h"
#include "selections/XCSupportVariablesGEPED.h"
#include "selections/XCSupportVariablesGEPEDEolico.h"
#include "views/meters/XCViewXmlCreatorBevux.h"
#include "views/meters/XCViewXmlCreatorFABIXH.h"
#include "views/meters/XCViewXmlCreatorFABIXO.h"
#include "views/meters/XCViewXmlCreatorFABIXP.h"
#include "views/meters/XCViewXmlCreatorFABIXU.h"
#include "views/meters/XCViewXmlCreatorGEPED.h"
#include "views/meters/XCViewXmlCreatorGEPEDEolico.h"
#include "views/meters/XCViewXmlCreatorGIEC.h"
#include "views/meters/XCViewXmlCreatorHEMUN.h"
#include "views/meters/XCViewXmlCreatorJATE.h"
#include "views/meters/XCViewXmlCreatorKOVU.h"
#include "views/meters/XCViewXmlCreatorLG.h"
#include "views/meters/XCViewXmlCreatorNALAS.h"
#include "views/meters/XCViewXmlCreatorNIFIR.h"
#include "views/meters/XCViewXmlCreatorNIFIRCPM.h"
#include "views/meters/XCViewXmlCreatorPANAD.h"
#include "views/meters/XCViewXmlCreatorSUKUS.h"
#include "views/meters/XCViewXmlCreatorTAHIK.h"
#include "views/meters/XCViewXmlCreatorTAHIKCPP.h"
#include "views/meters/XCViewXmlCreatorTUMUD.h"
#include "views/meters/XCViewXmlCreatorVAGAR.h"
#include "views/meters/XCViewXmlCreatorVONOD.h"

namespace {

// Every instantiation has the same signature whatever the creator class, which is what lets the
// table hold it as a plain createView pointer. A Creator needs a constructor from device and
// metrics and a createXml taking the document and the type; the object lives on the stack for one
// call, so no creator carries over to the next request.
template <class Creator>
int meterCreateView(XCDriver* device, XmlDocument& out, const XCWString& type,
                    const XCDriverLayoutMetrics* metrics) {
    Creator creator(device, metrics);
    return creator.createXml(out, type);
}

typedef XCSelectionCallbackContract Contract;

// The rows are aggregates, so their values must keep the field order of MeterViewModel. codes has
// room for ten entries, all used by GEPED; unlisted ones are zero. codeCount must equal the number
// listed: a larger count would register code 0, a smaller one would leave out the last codes.
// NIFIR, for example, pairs {118, 119, 121, 122} with 4. No code stands in two rows, so a code
// leads to one model: SUKUS skips 29, which is VAGAR's, and NIFIR skips 120, which is NIFIRCPM's.
const MeterViewModel kMeterViewModels[] = {
    {L"NALAS",
     {25},
     1,
     nullptr,
     &meterCreateView<XCViewXmlCreatorNALAS>,
     &Contract::create<XCSelectionXmlCreatorNALAS>,
     &Contract::createMaxMin<XCSelectionXmlCreatorMaxMinNALAS>,
     Contract::ExemptEventScadaReport,
     &NALASViewXmlCallback,
     &NALASVarsSelectionCallback},
    {L"KODAX",
     {26},
     1,
     nullptr,
     &meterCreateView<XCViewXmlCreatorKODAX>,
     &Contract::create<XCSelectionXmlCreatorKODAX>,
     &Contract::createMaxMin<XCSelectionXmlCreatorMaxMinKODAX>,
     Contract::ExemptEventScadaReport,
     &KODAXViewXmlCallback,
     &KODAXVarsSelectionCallback},
    {L"SUKUS",
     {27, 28, 30, 31, 32, 33, 34, 35},
     8,
     nullptr,
     &meterCreateView<XCViewXmlCreatorSUKUS>,
     &Contract::create<XCSelectionXmlCreatorSUKUS>,
     &Contract::createMaxMin<XCSelectionXmlCreatorMaxMinSUKUS>,
     Contract::ExemptEventScadaReport,
     &SUKUSViewXmlCallback,
     &SUKUSVarsSelectionCallback},
    {L"VAGAR",
     {29},
     1,
     nullptr,
     &meterCreateView<XCViewXmlCreatorVAGAR>,
     &Contract::create<XCSelectionXmlCreatorVAGAR>,
     &Contract::createMaxMin<XCSelectionXmlCreatorMaxMinVAGAR>,
     Contract::ExemptEventScadaReport,
     &VAGARViewXmlCallback,
     &VAGARVarsSelectionCallback},
    {L"GIEC",
     {150, 151, 152},
     3,
     &toGIECDevice,
     &meterCreateView<XCViewXmlCreatorGIEC>,
     &Contract::create<XCSelectionXmlCreatorGIEC>,
     nullptr,
     Contract::ExemptScadaReport,
     &GIECViewXmlCallback,
     &GIECVarsSelectionCallback},
    {L"KOVU",
     {42, 50, 51},
     3,
     &toKOVUDevice,
     &meterCreateView<XCViewXmlCreatorKOVU>,
     &Contract::create<XCSelectionXmlCreatorKOVU>,
     nullptr,
     Contract::ExemptScadaReport,
     &KOVUViewXmlCallback,
     &KOVUVarsSelectionCallback},
    {L"HEMUN",
     {44, 45, 46, 47, 48, 49},
     6,
     &toHEMUNDevice,
     &meterCreateView<XCViewXmlCreatorHEMUN>,
     &Contract::create<XCSelectionXmlCreatorHEMUN>,
     nullptr,
     Contract::ExemptScadaReport,
     &HEMUNViewXmlCallback,
     &HEMUNVarsSelectionCallback},
    {L"VONOD",
     {233, 234, 235, 236, 237, 238, 239, 240},
     8,
     &toVONODDevice,
     &meterCreateView<XCViewXmlCreatorVONOD>,
     &Contract::build<XCSelectionXmlCreatorVONOD>,
     nullptr,
     Contract::ExemptEventScadaReport,
     &VONODViewXmlCallback,
     &VONODVarsSelectionCallback},
    {L"TOREL",
     {130},
     1,
     nullptr,
     &meterCreateView<XCViewXmlCreatorTOREL>,
     &Contract::build<XCSelectionXmlCreatorTOREL>,
     nullptr,
     Contract::ExemptEventScadaReport,
     &TORELViewXmlCallback,
     &TORELVarsSelectionCallback},
    {L"LG",
     {167},
     1,
     nullptr,
     &meterCreateView<XCViewXmlCreatorLG>,
     &Contract::build<XCSelectionXmlCreatorLG>,
     &Contract::buildMaxMin<XCSelectionXmlCreatorMaxMinLG>,
     Contract::ExemptEventScadaReport,
     &LGViewXmlCallback,
     &LGVarsSelectionCallback},
    {L"JATE",
     {168},
     1,
     nullptr,
     &meterCreateView<XCViewXmlCreatorJATE>,
     &Contract::build<XCSelectionXmlCreatorJATE>,
     nullptr,
     Contract::ExemptEventScadaReport,
     &JATEViewXmlCallback,
     &JATEVarsSelectionCallback},
    {L"PANAD",
     {172},
     1,
     nullptr,
     &meterCreateView<XCViewXmlCreatorPANAD>,
     &Contract::build<XCSelectionXmlCreatorPANAD>,
     &Contract::buildMaxMin<XCSelectionXmlCreatorMaxMinPANAD>,
     Contract::ExemptEventScadaReport,
     &PANADViewXmlCallback,
     &PANADVarsSelectionCallback},
    {L"TUMUD",
     {182},
     1,
     nullptr,
     &meterCreateView<XCViewXmlCreatorTUMUD>,
     &Contract::build<XCSelectionXmlCreatorTUMUD>,
     &Contract::buildMaxMin<XCSelectionXmlCreatorMaxMinTUMUD>,
     Contract::ExemptEventScadaReport,
     &TUMUDViewXmlCallback,
     &TUMUDVarsSelectionCallback},
    {L"Bevux",
     {201},
     1,
     nullptr,
     &meterCreateView<XCViewXmlCreatorBevux>,
     &Contract::build<XCSelectionXmlCreatorBevux>,
     nullptr,
     Contract::ExemptEventScadaReport,
     &BevuxViewXmlCallback,
     &BevuxVarsSelectionCallback},
    {L"TAHIK",
     {112},
     1,
     nullptr,
     &meterCreateView<XCViewXmlCreatorTAHIK>,
     &Contract::build<XCSelectionXmlCreatorTAHIK>,
     &Contract::buildMaxMin<XCSelectionXmlCreatorMaxMinTAHIK>,
     Contract::ExemptEventScadaReport,
     &TAHIKViewXmlCallback,
     &TAHIKVarsSelectionCallback},
    {L"TAHIKCPP",
     {113},
     1,
     nullptr,
     &meterCreateView<XCViewXmlCreatorTAHIKCPP>,
     &Contract::build<XCSelectionXmlCreatorTAHIKCPP>,
     nullptr,
     Contract::ExemptEventScadaReport,
     &TAHIKCPPViewXmlCallback,
     &TAHIKCPPVarsSelectionCallback},
    {L"FABIXH",
     {114},
     1,
     nullptr,
     &meterCreateView<XCViewXmlCreatorFABIXH>,
     &Contract::build<XCSelectionXmlCreatorFABIXH>,
     nullptr,
     Contract::ExemptEventScadaReport,
     &FABIXHViewXmlCallback,
     &FABIXHVarsSelectionCallback},
    {L"FABIXO",
     {115},
     1,
     nullptr,
     &meterCreateView<XCViewXmlCreatorFABIXO>,
     &Contract::build<XCSelectionXmlCreatorFABIXO>,
     nullptr,
     Contract::ExemptEventScadaReport,
     &FABIXOViewXmlCallback,
     &FABIXOVarsSelectionCallback},
    {L"FABIXP",
     {116},
     1,
     nullptr,
     &meterCreateView<XCViewXmlCreatorFABIXP>,
     &Contract::build<XCSelectionXmlCreatorFABIXP>,
     &Contract::buildMaxMin<XCSelectionXmlCreatorMaxMinFABIXP>,
     Contract::ExemptEventScadaReport,
     &FABIXPViewXmlCallback,
     &FABIXPVarsSelectionCallback},
    {L"FABIXU",
     {117},
     1,
     nullptr,
     &meterCreateView<XCViewXmlCreatorFABIXU>,
     &Contract::build<XCSelectionXmlCreatorFABIXU>,
     nullptr,
     Contract::ExemptEventScadaReport,
     &FABIXUViewXmlCallback,
     &FABIXUVarsSelectionCallback},
    {L"NIFIR",
     {118, 119, 121, 122},
     4,
     nullptr,
     &meterCreateView<XCViewXmlCreatorNIFIR>,
     &Contract::build<XCSelectionXmlCreatorNIFIR>,
     nullptr,
     Contract::ExemptEventScadaReport,
     &NIFIRViewXmlCallback,
     &NIFIRVarsSelectionCallback},
    {L"NIFIRCPM",
     {120},
     1,
     nullptr,
     &meterCreateView<XCViewXmlCreatorNIFIRCPM>,
     &Contract::build<XCSelectionXmlCreatorNIFIRCPM>,
     nullptr,
     Contract::ExemptEventScadaReport,
     &NIFIRCPMViewXmlCallback,
     &NIFIRCPMVarsSelectionCallback},
    {L"GEPED",
     {185, 186, 187, 188, 189, 190, 191, 192, 193, 194},
     10,
     &toGEPEDDevice,
     &meterCreateView<XCViewXmlCreatorGEPED>,
     &Contract::create<XCSelectionXmlCreatorGEPED>,
     nullptr,
     Contract::ExemptEventScadaReport,
     &GEPEDViewXmlCallback,
     &GEPEDVarsSelectionCallback},
    {L"GEPEDEolico",
     {197},
     1,
     &toGEPEDEolicoDevice,
     &meterCreateView<XCViewXmlCreatorGEPEDEolico>,
     &Contract::create<XCSelectionXmlCreatorGEPEDEolico>,
     nullptr,
     Contract::ExemptEventScadaReport,
     &GEPEDEolicoViewXmlCallback,
     &GEPEDEolicoVarsSelectionCallback},
};

} // namespace

// Names are compared whole and with case, so TAHIK does not match TAHIKCPP, and Bevux must be
// spelled as in its row. The first match from the top wins, so a second row of the same name would
// not be reached. The result points into the static table: it stays valid for the whole run and is
// not the caller's to free.
const MeterViewModel* findMeterViewModel(const wchar_t* model) {
    // A null name is tested before wcscmp, which must not be given a null pointer; it then matches
    // no row and ends in the null result.
    for (const MeterViewModel& row : kMeterViewModels)
        if (model && std::wcscmp(row.model, model) == 0)
            return &row;
    return nullptr;
}

int runMeterView(const MeterViewModel& row, XCDriver* driver, XmlDocument& out, const XCWString& type,
                 const XCDriverLayoutMetrics* metrics) {
    // A row without deviceOf, such as NALAS, works on the driver as passed, while a TCP container
    // under the HEMUN row is replaced by its inner meter. deviceOf is called here even for a null
    // driver, so a resolver put into the table must answer null with null, as the ones below do.
    XCDriver* device = row.deviceOf ? row.deviceOf(driver) : driver;
    // The device is tested after resolving because a driver that is not null can still resolve to
    // none, for instance a driver of an unrelated class under the KOVU row. The document has not
    // been touched when 0 is returned here.
    if (!device || !metrics || !row.createView)
        return 0;
    return row.createView(device, out, type, metrics);
}

// There is no early return as in runMeterView: a missing device or null metrics still reaches the
// contract's run, whose result is returned unchanged.
int runMeterSelection(const MeterViewModel& row, XCDriver* driver, XmlDocument& out,
                      const SelectionTypeSet& request, const XCDriverLayoutMetrics* metrics) {
    // The condition covers both tests, so a null driver skips deviceOf and gives a null device.
    XCDriver* device = driver != nullptr && row.deviceOf ? row.deviceOf(driver) : driver;
    // Driver and device are passed side by side because they can differ: for a GEPED analyser in
    // an RS container, driver stays the container and device is the analyser inside it.
    return XCSelectionCallbackContract::run(driver, device, out, request, metrics, row.createSelection,
                                            row.createMaxMinSelection, row.exempt);
}

// Works through the codes with registerMeterViewModelCode and gathers the results in ok, which
// starts at 1, so a row with codeCount 0 would count as registered.
int registerMeterViewModel(const MeterViewModel& row) {
    int ok = 1;
    // The &= does not cut the loop short as && would. If the third of HEMUN's six codes fails, ok
    // drops to 0 and stays there, but the other three codes are still registered.
    for (int i = 0; i < row.codeCount; ++i)
        ok &= registerMeterViewModelCode(row, row.codes[i]);
    // Only the lowest bit counts: a result of 1 keeps ok at 1, whereas 0 or an even value such as
    // 2 clears it.
    return ok & 1;
}

// The code is not checked against row.codes, so the caller must pass one that the row lists.
int registerMeterViewModelCode(const MeterViewModel& row, unsigned code) {
    int ok = 1;
    // The view callback is optional: a row without one registers its selection callback alone and
    // can still return 1.
    if (row.viewCallback != nullptr)
        ok &= registerViewCallback(code, row.viewCallback);
    ok &= registerVarsSelectionCallback(code, row.selectionCallback);
    return ok & 1;
}

namespace {

// The meter itself, or the inner meter of one of its containers.
template <class Device, class RsContainer, class TcpContainer> XCDriver* meterDeviceOf(XCDriver* driver) {
    // Stops a null driver at once; the casts below would also give null for it, with the same
    // result.
    if (!driver)
        return nullptr;
    // The cast serves as a test only and the pointer is returned as it came. It also accepts
    // classes derived from Device, which therefore count as the meter itself.
    if (dynamic_cast<Device*>(driver))
        return driver;
    // A container is answered with whatever its getDevice returns, without a further test, so a
    // null from there also means that no device was found.
    if (auto* rs = dynamic_cast<RsContainer*>(driver))
        return rs->getDevice();
    if (auto* tcp = dynamic_cast<TcpContainer*>(driver))
        return tcp->getDevice();
    // A driver of any other class has no device for this model; runMeterView turns this null into
    // its result 0.
    return nullptr;
}

} // namespace

// The template arguments must keep the order meter, RS container, TCP container, although both
// containers are used in the same way.
XCDriver* toGIECDevice(XCDriver* driver) {
    return meterDeviceOf<XCDriverDeviceGIEC, XCDriverContainerGIECRS, XCDriverContainerGIECTCP>(driver);
}

XCDriver* toKOVUDevice(XCDriver* driver) {
    return meterDeviceOf<XCDriverDeviceKOVU, XCDriverContainerKOVURS, XCDriverContainerKOVUTCP>(driver);
}

// One cast is enough because no container is unwrapped. dynamic_cast gives null for a null driver
// as well as for a driver of another class, so no separate test is needed.
XCDriver* toVONODDevice(XCDriver* driver) {
    return dynamic_cast<XCDriverTCPDeviceVONOD*>(driver);
}

XCDriver* toHEMUNDevice(XCDriver* driver) {
    return meterDeviceOf<XCDriverDeviceHEMUN, XCDriverContainerHEMUNRS, XCDriverContainerHEMUNTCP>(driver);
}

// Written out instead of using meterDeviceOf because that template knows two kinds of container
// and this model has three.
XCDriver* toGEPEDDevice(XCDriver* driver) {
    if (driver == nullptr)
        return nullptr;
    // The analyser itself comes first and is returned unchanged, so a driver that already is an
    // XCDriverDeviceGEPED is never searched for an inner device.
    if (dynamic_cast<XCDriverDeviceGEPED*>(driver) != nullptr)
        return driver;
    if (auto* tcp = dynamic_cast<XCDriverContainerGEPEDTCP*>(driver))
        return tcp->getDevice();
    if (auto* rs = dynamic_cast<XCDriverContainerGEPEDRS*>(driver))
        return rs->getDevice();
    if (auto* gsm = dynamic_cast<XCDriverContainerGEPEDGSM*>(driver))
        return gsm->getDevice();
    return nullptr;
}

XCDriver* toGEPEDEolicoDevice(XCDriver* driver) {
    return dynamic_cast<XCDriverTCPDeviceGEPEDEolico*>(driver);
}

namespace {

// The support variables of the model's device behind the driver.
template <class Support> int meterDeviceState(XCDriver* device, XCString& out) {
    // Returns before the support object exists and leaves out as it was. This is the path for a
    // null driver and for one that the model's resolver does not accept.
    if (device == nullptr)
        return 0;
    Support support;
    return support.writeDeviceState(device, out);
}

// The row's callbacks and the device-state callback for every code of the
// rows.
int registerWithDeviceState(std::initializer_list<const wchar_t*> models, DeviceStateCallback state) {
    // Gathers the results as registerMeterViewModel does: a failure is remembered, but the
    // remaining codes and models are still registered.
    int ok = 1;
    for (const wchar_t* model : models) {
        // Each name passed in must have a row in the table, because the lookup result is
        // dereferenced without a test.
        const MeterViewModel& row = *findMeterViewModel(model);
        ok &= registerMeterViewModel(row);
        // The device-state callback goes under the same codes as the row's other callbacks. GEPED
        // with its ten codes thus makes thirty setter calls: ten for views, ten for selections and
        // ten for device states.
        for (int i = 0; i < row.codeCount; ++i)
            ok &= registerDeviceStateCallback(row.codes[i], state);
    }
    return ok & 1;
}

} // namespace

// Resolves the driver with the same function as the GEPED row, so the state comes from the same
// analyser that the views and selections are built on, also when the driver is a container.
int GEPEDDeviceStateCallback(XCDriver* driver, XCString& out) {
    return meterDeviceState<XCSupportVariablesGEPED>(toGEPEDDevice(driver), out);
}

int GEPEDEolicoDeviceStateCallback(XCDriver* driver, XCString& out) {
    return meterDeviceState<XCSupportVariablesGEPEDEolico>(toGEPEDEolicoDevice(driver), out);
}

// The last two parameters belong to the ViewXmlCallback type and are unnamed because this model
// does not use them. The row is looked up by name on each call, since the callback's signature has
// no place to pass it in.
int GEPEDViewXmlCallback(XCDriver* driver, XmlDocument& out, const XCWString& type,
                         const XCDriverLayoutMetrics* metrics, const XCWString&, const XmlDocument&) {
    return runMeterView(*findMeterViewModel(L"GEPED"), driver, out, type, metrics);
}

int GEPEDEolicoViewXmlCallback(XCDriver* driver, XmlDocument& out, const XCWString& type,
                               const XCDriverLayoutMetrics* metrics, const XCWString&, const XmlDocument&) {
    return runMeterView(*findMeterViewModel(L"GEPEDEolico"), driver, out, type, metrics);
}

// Passes the driver on unresolved; runMeterSelection needs it as it came and finds the analyser
// itself.
int GEPEDVarsSelectionCallback(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t*) {
    return runMeterSelection(*findMeterViewModel(L"GEPED"), driver, out, selection, metrics);
}

int GEPEDEolicoVarsSelectionCallback(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                                     const XCDriverLayoutMetrics* metrics, const wchar_t*) {
    return runMeterSelection(*findMeterViewModel(L"GEPEDEolico"), driver, out, selection, metrics);
}

// GEPED and GEPEDEolico stay outside the macro below because their registration adds a
// device-state callback, which the generated functions do not do.
int registerGEPEDViews() {
    return registerWithDeviceState({L"GEPED"}, &GEPEDDeviceStateCallback);
}

int registerGEPEDEolicoViews() {
    return registerWithDeviceState({L"GEPEDEolico"}, &GEPEDEolicoDeviceStateCallback);
}

// Defines a model's two callbacks and its registration function. MODEL is used both as a token,
// pasted into the function names, and as text: NALAS gives NALASViewXmlCallback and the lookup
// name L"NALAS". The argument must therefore match the row's name exactly, case included; a wrong
// spelling would only show at run time, when the lookup yields null and is dereferenced.
#define TELVARO_METER_CALLBACKS(MODEL)                                                                       \
    int MODEL##ViewXmlCallback(XCDriver* driver, XmlDocument& out, const XCWString& type,                    \
                               const XCDriverLayoutMetrics* metrics, const XCWString&, const XmlDocument&) { \
        return runMeterView(*findMeterViewModel(L## #MODEL), driver, out, type, metrics);                    \
    }                                                                                                        \
    int MODEL##VarsSelectionCallback(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,  \
                                     const XCDriverLayoutMetrics* metrics, const wchar_t*) {                 \
        return runMeterSelection(*findMeterViewModel(L## #MODEL), driver, out, selection, metrics);          \
    }                                                                                                        \
    int register##MODEL##Views() {                                                                           \
        return registerMeterViewModel(*findMeterViewModel(L## #MODEL));                                      \
    }

// A model listed here needs its row in the table and its declarations in the header. The order of
// these lines has no effect, as they only define functions.
TELVARO_METER_CALLBACKS(NALAS)
TELVARO_METER_CALLBACKS(KODAX)
TELVARO_METER_CALLBACKS(SUKUS)
TELVARO_METER_CALLBACKS(VAGAR)
TELVARO_METER_CALLBACKS(GIEC)
TELVARO_METER_CALLBACKS(KOVU)
TELVARO_METER_CALLBACKS(HEMUN)
TELVARO_METER_CALLBACKS(VONOD)
TELVARO_METER_CALLBACKS(LG)
TELVARO_METER_CALLBACKS(JATE)
TELVARO_METER_CALLBACKS(TOREL)
TELVARO_METER_CALLBACKS(PANAD)
TELVARO_METER_CALLBACKS(TUMUD)
TELVARO_METER_CALLBACKS(Bevux)
TELVARO_METER_CALLBACKS(TAHIK)
TELVARO_METER_CALLBACKS(TAHIKCPP)
TELVARO_METER_CALLBACKS(NIFIR)
TELVARO_METER_CALLBACKS(NIFIRCPM)
TELVARO_METER_CALLBACKS(FABIXH)
TELVARO_METER_CALLBACKS(FABIXO)
TELVARO_METER_CALLBACKS(FABIXP)
TELVARO_METER_CALLBACKS(FABIXU)

#undef TELVARO_METER_CALLBACKS

int registerNIFIRAACViews() {
    // Registers a single code of the NIFIR row. The number must be one of the row's codes, and the
    // callbacks stored are the same for all four codes, so the four functions differ only in that
    // number.
    return registerMeterViewModelCode(*findMeterViewModel(L"NIFIR"), 118);
}

int registerNIFIRADCViews() {
    return registerMeterViewModelCode(*findMeterViewModel(L"NIFIR"), 119);
}

int registerNIFIRVACViews() {
    return registerMeterViewModelCode(*findMeterViewModel(L"NIFIR"), 121);
}

int registerNIFIRVDCViews() {
    return registerMeterViewModelCode(*findMeterViewModel(L"NIFIR"), 122);
}

// A new row takes effect through this list only once its register function is called here. The
// results are dropped, so a failed setter neither stops the models after it nor reaches the
// caller.
void registerViewsMeters() {
    registerNALASViews();
    registerKODAXViews();
    registerSUKUSViews();
    registerVAGARViews();
    registerKOVUViews();
    registerHEMUNViews();
    registerGIECViews();
    registerVONODViews();
    registerTORELViews();
    registerLGViews();
    registerJATEViews();
    registerPANADViews();
    registerTUMUDViews();
    registerBevuxViews();
    registerTAHIKViews();
    registerTAHIKCPPViews();
    registerFABIXHViews();
    registerFABIXOViews();
    registerFABIXPViews();
    registerFABIXUViews();
    // The four calls together cover the codes 118, 119, 121 and 122 of the NIFIR row, so
    // registerNIFIRViews, which would store the same callbacks in one go, is not called as well.
    registerNIFIRAACViews();
    registerNIFIRADCViews();
    registerNIFIRVACViews();
    registerNIFIRVDCViews();
    registerNIFIRCPMViews();
    registerGEPEDViews();
    registerGEPEDEolicoViews();
}
