/*
 * Ties the type codes of the device models to their views and variable selections through one
 * constant table, kIoViewModels. A request enters through a callback registered for its type code;
 * the callbacks stamped out by the macro near the end look up their row by model name and pass it
 * to runIoView or runIoSelection, which resolve the device, apply the row's gate and run the row's
 * creator. registerViewsIo enters the callbacks of all rows, and until it or a single model's
 * register function has run, these callbacks are not entered for their codes. The FUHUS and
 * TELVARO rows point to callbacks written out in FuhusCallbacks.cpp.
 */
#include "views/io/IoViews.h"

#include <cwchar>

#include "drivers/framework/XCDriver.h"
#include "drivers/wireless/XCDriverDeviceRFManager.h"
#include "foundation/sys/logMessage.h"
#include "foundation/xml/XmlDocument.h"
#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionXmlCreatorCurrentTransducer.h"
#include "selections/XCSelectionXmlCreatorEventsVariables.h"
#include "selections/XCSelectionXmlCreatorFOLEN.h"
#include "selections/XCSelectionXmlCreatorFUHUS.h"
#include "selections/XCSelectionXmlCreatorMaxMinFOLEN.h"
#include "selections/XCSelectionXmlCreatorGUSERS.h"
#include "selections/XCSelectionXmlCreatorInputList.h"
#include "selections/XCSelectionXmlCreatorMEKES.h"
#include "selections/XCSelectionXmlCreatorRFManager.h"
#include "selections/XCSelectionXmlCreatorSOSUALARM.h"
#include "selections/XCSelectionXmlCreatorVIRTUAL.h"
#include "selections/XCSelectionXmlCreatorZM.h"
#include "selections/XCSelectionXmlCreatorZone.h"
#include "selections/XCSupportVariablesGUSERS.h"
#include "views/io/XCViewXmlCreatorChannelKinds.h"
#include "views/io/XCViewXmlCreatorConcentrator.h"
#include "views/io/XCViewXmlCreatorDiscriminator.h"
#include "views/io/XCViewXmlCreatorEvents.h"
#include "views/io/XCViewXmlCreatorFUHUS.h"
#include "views/io/FuhusCallbacks.h"
#include "views/io/XCViewXmlCreatorRFManager.h"
#include "views/io/XCViewXmlCreatorSOSUALARM.h"
#include "views/io/XCViewXmlCreatorVIRTUAL.h"
#include "views/io/XCViewXmlCreatorZone.h"
#include "views/io/XCViewXmlCreatorFOLEN.h"
#include "views/io/XCViewXmlCreatorMEKES.h"
#include "views/io/XCViewXmlCreatorPOSEL.h"
#include "views/io/XCViewXmlCreatorTAGREADER.h"
#include "views/io/XCViewXmlCreatorZM.h"
#include "views/io/XCViewXmlCreatorLINENOTU.h"

namespace {

// Gives every creator class the same plain function signature, so that a row can hold it as a
// pointer. The creator lives for one request only, and the result of its createXml becomes the
// result of the callback.
template <class Creator>
int ioCreateView(XCDriver* device, XmlDocument& out, const XCWString& type,
                 const XCDriverLayoutMetrics* metrics) {
    Creator creator(device, metrics);
    return creator.createXml(out, type);
}

// A module of a line of modules has no view of its own: 0 (404).
int ioViewShownByLine(XCDriver*, XmlDocument&, const XCWString&, const XCDriverLayoutMetrics*) {
    return 0;
}

typedef XCSelectionCallbackContract IoContract;

// Fills two neighbouring members of a row, the view callback and the selection callback, with
// names pasted from MODEL: FOLEN gives &FOLENViewXmlCallback and &FOLENVarsSelectionCallback. The
// rows are initialised by position, so a member can be set only if all those before it are written
// out as well; this is why some rows carry nullptr entries in the middle. Members left off at the
// end take their defaults from IoViewModel.
#define TELVARO_IO_CALLBACKS(MODEL) &MODEL##ViewXmlCallback, &MODEL##VarsSelectionCallback

// One row per model, in the order of their first type code.
const IoViewModel kIoViewModels[] = {
    {L"MEKES",
     {17},
     1,
     &ioCreateView<XCViewXmlCreatorMEKES>,
     &IoContract::create<XCSelectionXmlCreatorMEKES>,
     TELVARO_IO_CALLBACKS(MEKES)},
    {L"GOJOSEmbedded",
     {136, 137},
     2,
     &ioCreateView<XCViewXmlCreatorGOJOSEmbedded>,
     &IoContract::build<XCSelectionXmlCreatorGOJOSEmbedded>,
     TELVARO_IO_CALLBACKS(GOJOSEmbedded)},
    // The charging users have no view of their own (404); their device
    // state has no part beyond the variables.
    {L"GUSERS",
     {156},
     1,
     &ioCreateView<XCViewXmlCreatorGUSERS>,
     &IoContract::build<XCSelectionXmlCreatorGUSERS>,
     TELVARO_IO_CALLBACKS(GUSERS),
     IoGateContract,
     IoContract::ExemptEventScadaReport,
     nullptr,
     nullptr,
     L"IoViews",
     &GUSERSDeviceStateCallback},
    // MAXMIN goes to the maximum/minimum creator without further test.
    {L"FOLEN",
     {157},
     1,
     &ioCreateView<XCViewXmlCreatorFOLEN>,
     &IoContract::build<XCSelectionXmlCreatorFOLEN>,
     TELVARO_IO_CALLBACKS(FOLEN),
     IoGateContract,
     IoContract::ExemptEventScadaReport,
     &IoContract::buildMaxMin<XCSelectionXmlCreatorMaxMinFOLEN>},
    // The gateway's kit types (210, 211) get no entry.
    {L"LINENOTU",
     {159},
     1,
     &ioCreateView<XCViewXmlCreatorLINENOTU>,
     &IoContract::build<XCSelectionXmlCreatorLINENOTU>,
     TELVARO_IO_CALLBACKS(LINENOTU)},
    {L"NOBAX",
     {160},
     1,
     &ioCreateView<XCViewXmlCreatorNOBAX>,
     &IoContract::build<XCSelectionXmlCreatorNOBAX>,
     TELVARO_IO_CALLBACKS(NOBAX)},
    {L"SAKAS",
     {161},
     1,
     &ioCreateView<XCViewXmlCreatorSAKAS>,
     &IoContract::build<XCSelectionXmlCreatorSAKAS>,
     TELVARO_IO_CALLBACKS(SAKAS)},
    {L"VISAL",
     {162},
     1,
     &ioCreateView<XCViewXmlCreatorVISAL>,
     &IoContract::build<XCSelectionXmlCreatorVISAL>,
     TELVARO_IO_CALLBACKS(VISAL)},
    {L"VISALA",
     {163},
     1,
     &ioCreateView<XCViewXmlCreatorVISALA>,
     &IoContract::build<XCSelectionXmlCreatorVISALA>,
     TELVARO_IO_CALLBACKS(VISALA)},
    {L"DAFARPLUS",
     {165},
     1,
     &ioCreateView<XCViewXmlCreatorDAFARPLUS>,
     &IoContract::build<XCSelectionXmlCreatorDAFARPLUS>,
     TELVARO_IO_CALLBACKS(DAFARPLUS)},
    {L"POSEL",
     {170},
     1,
     &ioCreateView<XCViewXmlCreatorPOSEL>,
     nullptr,
     TELVARO_IO_CALLBACKS(POSEL),
     IoNoSelection},
    // Both callbacks answer only for the radio manager's driver.
    {L"RFManager",
     {205},
     1,
     &ioCreateView<XCViewXmlCreatorRFManager>,
     &IoContract::build<XCSelectionXmlCreatorRFManager>,
     TELVARO_IO_CALLBACKS(RFManager),
     IoGateContract,
     IoContract::ExemptEventScadaReport,
     nullptr,
     &toRFManagerDevice},
    // The RS-line modules are shown by their line's view (as sheets the
    // module view factory makes), never alone.
    {L"RSLINEGIMAN", {209}, 1, &ioViewShownByLine, nullptr, TELVARO_IO_CALLBACKS(RSLINEGIMAN), IoGateRefused},
    {L"RSLINEPUNUD", {212}, 1, &ioViewShownByLine, nullptr, TELVARO_IO_CALLBACKS(RSLINEPUNUD), IoGateRefused},
    {L"RSLINETEZUX", {213}, 1, &ioViewShownByLine, nullptr, TELVARO_IO_CALLBACKS(RSLINETEZUX), IoGateRefused},
    // The engine's selection: MAXMIN, EVENT, SCADA and REPORT need not meet
    // the graph-and-table kinds. Requests for the engine's remote devices
    // go to the remote engine (FuhusCallbacks.h).
    {L"FUHUS",
     {214, 215, 216, 217, 218, 219, 220, 221},
     8,
     &ioCreateView<XCViewXmlCreatorFUHUS>,
     &IoContract::build<XCSelectionXmlCreatorFUHUS>,
     TELVARO_IO_CALLBACKS(FUHUS),
     IoGateContract,
     IoContract::ExemptMaxMinEventScadaReport,
     nullptr,
     nullptr,
     L"IoViews",
     nullptr,
     &FUHUSReadSetupCallback,
     &FUHUSWriteSetupCallback},
    // The engines of this system's own servers answer only for their
    // mirrored devices, from the building server (FuhusCallbacks.h).
    {L"TELVARO",
     {183, 184},
     2,
     nullptr,
     nullptr,
     &remoteEngineViewXmlCallback,
     &remoteEngineVarsSelectionCallback,
     IoGateNone,
     XCSelectionCallbackContract::ExemptEventScadaReport,
     nullptr,
     nullptr,
     L"IoViews",
     nullptr,
     &FUHUSReadSetupCallback,
     &FUHUSWriteSetupCallback},
    {L"PEKUN",
     {228},
     1,
     &ioCreateView<XCViewXmlCreatorPEKUN>,
     &IoContract::build<XCSelectionXmlCreatorPEKUN>,
     TELVARO_IO_CALLBACKS(PEKUN)},
    {L"TAGREADER",
     {229},
     1,
     &ioCreateView<XCViewXmlCreatorTAGREADER>,
     nullptr,
     TELVARO_IO_CALLBACKS(TAGREADER),
     IoNoSelection},
    // Events and reports must meet the graph-and-table kinds too.
    {L"SOSUALARM",
     {230},
     1,
     &ioCreateView<XCViewXmlCreatorSOSUALARM>,
     &IoContract::build<XCSelectionXmlCreatorSOSUALARM>,
     TELVARO_IO_CALLBACKS(SOSUALARM),
     IoGateContract,
     IoContract::ExemptScada},
    {L"ZEFOK",
     {231},
     1,
     &ioCreateView<XCViewXmlCreatorZEFOK>,
     &IoContract::build<XCSelectionXmlCreatorZEFOK>,
     TELVARO_IO_CALLBACKS(ZEFOK)},
    {L"DOMOD",
     {232},
     1,
     &ioCreateView<XCViewXmlCreatorDOMOD>,
     &IoContract::build<XCSelectionXmlCreatorDOMOD>,
     TELVARO_IO_CALLBACKS(DOMOD)},
    {L"ZM",
     {241},
     1,
     &ioCreateView<XCViewXmlCreatorZM>,
     &IoContract::build<XCSelectionXmlCreatorZM>,
     TELVARO_IO_CALLBACKS(ZM),
     IoGateDriverTypesLogged,
     IoContract::ExemptAll,
     nullptr,
     nullptr,
     L"XCUsrZM"},
    {L"VIRTUAL",
     {246},
     1,
     &ioCreateView<XCViewXmlCreatorVIRTUAL>,
     &IoContract::build<XCSelectionXmlCreatorVIRTUAL>,
     TELVARO_IO_CALLBACKS(VIRTUAL),
     IoGateNone},
    {L"Events",
     {247},
     1,
     &ioCreateView<XCViewXmlCreatorEvents>,
     &IoContract::create<XCSelectionXmlCreatorEventsVariables>,
     TELVARO_IO_CALLBACKS(Events),
     IoGateNone},
    {L"Discriminator",
     {249},
     1,
     &ioCreateView<XCViewXmlCreatorDiscriminator>,
     nullptr,
     TELVARO_IO_CALLBACKS(Discriminator),
     IoGateRefused},
    {L"Zone",
     {250},
     1,
     &ioCreateView<XCViewXmlCreatorZone>,
     &IoContract::build<XCSelectionXmlCreatorZone>,
     TELVARO_IO_CALLBACKS(Zone),
     IoGateNone},
};

#undef TELVARO_IO_CALLBACKS

} // namespace

// Compares whole names with regard to case, so VISAL does not match the VISALA row. The pointer
// leads into the constant table and stays valid; a null or unknown name gives nullptr. The
// generated callbacks and fuhusRow dereference the result directly, so renaming a row means
// renaming its uses as well.
const IoViewModel* findIoViewModel(const wchar_t* model) {
    for (const IoViewModel& row : kIoViewModels)
        if (model && std::wcscmp(row.model, model) == 0)
            return &row;
    return nullptr;
}

// Returns the creator's own result, or 0 when there is no device, no metrics or no view creator in
// the row.
int runIoView(const IoViewModel& row, XCDriver* driver, XmlDocument& out, const XCWString& type,
              const XCDriverLayoutMetrics* metrics) {
    // A row with deviceOf can turn the driver down by returning null: a driver of another class
    // under the RFManager row ends as a null device and gives 0 below. deviceOf is never called
    // with a null driver.
    XCDriver* device = driver != nullptr && row.deviceOf ? row.deviceOf(driver) : driver;
    if (!device || !metrics || !row.createView)
        return 0;
    return row.createView(device, out, type, metrics);
}

// Resolves the device as runIoView does, then lets the row's gate decide whether the request
// reaches the selection creator. The gate tests look at the driver as it was passed in, while the
// creator works on the resolved device.
int runIoSelection(const IoViewModel& row, XCDriver* driver, XmlDocument& out,
                   const SelectionTypeSet& request, const XCDriverLayoutMetrics* metrics) {
    XCDriver* device = driver != nullptr && row.deviceOf ? row.deviceOf(driver) : driver;
    // Rows without a selection creator, such as POSEL or Discriminator, end here before their gate
    // is looked at.
    if (!device || !metrics || !row.createSelection)
        return 0;
    switch (row.gate) {
    // The contract runs the creator itself, so it gets both creators and the exemptions. Within
    // this switch, row.exempt and row.createMaxMinSelection count for this gate only; the FOLEN
    // row is one that names a maximum/minimum creator.
    case IoGateContract:
        return IoContract::run(driver, device, out, request, metrics, row.createSelection,
                               row.createMaxMinSelection, row.exempt);
    // Used by the ZM row. Only the driver types are tested, and a refusal is logged under the
    // row's unit name before 0 is returned.
    case IoGateDriverTypesLogged:
        if (!IoContract::meetsDriverTypes(driver, request)) {
            logMessage(LogWarning, L"ERROR: PROCESSING HTTP VAR SELECTION %ls:%d", row.unit, __LINE__);
            return 0;
        }
        return row.createSelection(device, out, request, metrics);
    // No test of the request at all: whatever selection is asked for goes straight to the creator,
    // as for VIRTUAL, Events and Zone.
    case IoGateNone:
        return row.createSelection(device, out, request, metrics);
    // Both give 0 here but differ in registerIoViewModel: a refused model still has its selection
    // callback registered, which then answers 0, while IoNoSelection registers none.
    case IoGateRefused:
    case IoNoSelection:
        break;
    }
    return 0;
}

// Registers the row's callbacks for each of its type codes and returns 1 only if every
// registration succeeded. A failure does not stop the loop, so the remaining codes and callbacks
// are still entered.
int registerIoViewModel(const IoViewModel& row) {
    // Gathers the results in its lowest bit: a result of 1 keeps it, a 0 clears it, and once
    // cleared it stays so.
    int ok = 1;
    // codeCount is written by hand beside the codes and has to match them. The FUHUS row has 8
    // codes and four callbacks, which makes 32 registrations.
    for (int i = 0; i < row.codeCount; ++i) {
        ok &= registerViewCallback(row.codes[i], row.viewCallback);
        // Decided by the gate and not by a null test, because rows such as POSEL and TAGREADER do
        // carry a generated selection callback.
        if (row.gate != IoNoSelection)
            ok &= registerVarsSelectionCallback(row.codes[i], row.selectionCallback);
        // The device state and set-up callbacks are optional, and a null one is not registered, so
        // it cannot replace an entry with null.
        if (row.deviceStateCallback)
            ok &= registerDeviceStateCallback(row.codes[i], row.deviceStateCallback);
        if (row.readSetupCallback)
            ok &= registerReadSetupCallback(row.codes[i], row.readSetupCallback);
        if (row.writeSetupCallback)
            ok &= registerWriteSetupCallback(row.codes[i], row.writeSetupCallback);
    }
    // Logged once per row, however many of its registrations failed; the unit tells which rows'
    // module it was, not which code.
    if ((ok & 1) == 0)
        logMessage(LogWarning, L"ERROR: INITIALIZING DRIVER %ls:%d", row.unit, __LINE__);
    return ok & 1;
}

// The support object is made anew for each call and holds nothing between calls; its result is
// returned unchanged. The GUSERS row enters this function as its device state callback.
int GUSERSDeviceStateCallback(XCDriver* driver, XCString& out) {
    XCSupportVariablesGUSERS support;
    return support.writeDeviceState(driver, out);
}

// Serves as deviceOf of the RFManager row. The cast gives null for a driver of any other class,
// which both runners turn into 0.
XCDriver* toRFManagerDevice(XCDriver* driver) {
    return dynamic_cast<XCDriverDeviceRFManager*>(driver);
}

// Pastes the L prefix onto a string literal. Together with the next macro, which expands its
// argument first, the model FOLEN becomes "FOLEN" and then L"FOLEN", the form findIoViewModel
// compares.
#define TELVARO_IO_WIDE2(text) L##text
#define TELVARO_IO_WIDE(text) TELVARO_IO_WIDE2(text)
// Defines three functions for a model: the view callback, the selection callback and a register
// function for that row alone. The device id and the parameters are unnamed because these models
// answer for the driver itself and ignore both. MODEL must be spelled exactly as in the table,
// since the look-up result is dereferenced without a test; a new model therefore needs its row as
// well as a line below.
#define TELVARO_IO_VIEW_CALLBACKS(MODEL)                                                                     \
    int MODEL##ViewXmlCallback(XCDriver* driver, XmlDocument& out, const XCWString& type,                    \
                               const XCDriverLayoutMetrics* metrics, const XCWString&, const XmlDocument&) { \
        return runIoView(*findIoViewModel(TELVARO_IO_WIDE(#MODEL)), driver, out, type, metrics);             \
    }                                                                                                        \
    int MODEL##VarsSelectionCallback(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,  \
                                     const XCDriverLayoutMetrics* metrics, const wchar_t*) {                 \
        return runIoSelection(*findIoViewModel(TELVARO_IO_WIDE(#MODEL)), driver, out, selection, metrics);   \
    }                                                                                                        \
    int register##MODEL##Callbacks() {                                                                       \
        return registerIoViewModel(*findIoViewModel(TELVARO_IO_WIDE(#MODEL)));                               \
    }
// The order of these lines has no effect, as each function finds its row by name. FUHUS and
// TELVARO are left out because their callbacks also look at the device id and are defined in
// FuhusCallbacks.cpp; a line for FUHUS here would define the same functions twice.
TELVARO_IO_VIEW_CALLBACKS(GOJOSEmbedded)
TELVARO_IO_VIEW_CALLBACKS(FOLEN)
TELVARO_IO_VIEW_CALLBACKS(LINENOTU)
TELVARO_IO_VIEW_CALLBACKS(NOBAX)
TELVARO_IO_VIEW_CALLBACKS(SAKAS)
TELVARO_IO_VIEW_CALLBACKS(VISAL)
TELVARO_IO_VIEW_CALLBACKS(VISALA)
TELVARO_IO_VIEW_CALLBACKS(DAFARPLUS)
TELVARO_IO_VIEW_CALLBACKS(RFManager)
TELVARO_IO_VIEW_CALLBACKS(RSLINEGIMAN)
TELVARO_IO_VIEW_CALLBACKS(RSLINEPUNUD)
TELVARO_IO_VIEW_CALLBACKS(RSLINETEZUX)
TELVARO_IO_VIEW_CALLBACKS(PEKUN)
TELVARO_IO_VIEW_CALLBACKS(TAGREADER)
TELVARO_IO_VIEW_CALLBACKS(SOSUALARM)
TELVARO_IO_VIEW_CALLBACKS(ZEFOK)
TELVARO_IO_VIEW_CALLBACKS(DOMOD)
TELVARO_IO_VIEW_CALLBACKS(MEKES)
TELVARO_IO_VIEW_CALLBACKS(GUSERS)
TELVARO_IO_VIEW_CALLBACKS(POSEL)
TELVARO_IO_VIEW_CALLBACKS(ZM)
TELVARO_IO_VIEW_CALLBACKS(VIRTUAL)
TELVARO_IO_VIEW_CALLBACKS(Events)
TELVARO_IO_VIEW_CALLBACKS(Discriminator)
TELVARO_IO_VIEW_CALLBACKS(Zone)
#undef TELVARO_IO_VIEW_CALLBACKS
#undef TELVARO_IO_WIDE
#undef TELVARO_IO_WIDE2

void registerViewsIo() {
    // The result is not used: a row that fails has already logged its warning, and the rows after
    // it are registered all the same.
    for (const IoViewModel& row : kIoViewModels)
        registerIoViewModel(row);
}
