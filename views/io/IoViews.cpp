#include "views/io/IoViews.h"

#include <cwchar>

#include "drivers/framework/XCDriver.h"
#include "drivers/wireless/XCDriverDeviceRFManager.h"
#include "foundation/sys/logMessage.h"
#include "foundation/xml/XmlDocument.h"
#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionXmlCreatorEventsVariables.h"
#include "selections/XCSelectionXmlCreatorMEKES.h"
#include "views/io/XCViewXmlCreatorConcentrator.h"

namespace {

template <class Creator>
int ioCreateView(XCDriver* device, XmlDocument& out, const XCWString& type,
                 const XCDriverLayoutMetrics* metrics) {
    Creator creator(device, metrics);
    return creator.createXml(out, type);
}

int ioMaxMinSelectionNotBuilt(XCDriver*, XmlDocument&, const XCDriverLayoutMetrics*) {
    return 0;
}

typedef XCSelectionCallbackContract Contract;

const wchar_t kIoUnit[] = L"IoViews";

// One row per model, in the order of their first type code.
const IoViewModel kIoViewModels[] = {
    {L"MEKES",
     {17},
     1,
     kIoUnit,
     nullptr,
     &ioViewNotBuilt,
     &Contract::create<XCSelectionXmlCreatorMEKES>,
     nullptr,
     IoGateContract,
     Contract::ExemptEventScadaReport,
     &MEKESViewXmlCallback,
     &MEKESVarsSelectionCallback},
    {L"GOJOSEmbedded",
     {136, 137},
     2,
     kIoUnit,
     nullptr,
     &ioCreateView<XCViewXmlCreatorGOJOSEmbedded>,
     &ioSelectionNotBuilt,
     nullptr,
     IoGateContract,
     Contract::ExemptEventScadaReport,
     &GOJOSEmbeddedViewXmlCallback,
     &GOJOSEmbeddedVarsSelectionCallback},
    // The charging users have no view of their own.
    {L"GUSERS",
     {156},
     1,
     kIoUnit,
     nullptr,
     &ioViewNotBuilt,
     &ioSelectionNotBuilt,
     nullptr,
     IoGateContract,
     Contract::ExemptEventScadaReport,
     &GUSERSViewXmlCallback,
     &GUSERSVarsSelectionCallback},
    // MAXMIN goes to the maximum/minimum creator without further test.
    {L"FOLEN",
     {157},
     1,
     kIoUnit,
     nullptr,
     &ioViewNotBuilt,
     &ioSelectionNotBuilt,
     &ioMaxMinSelectionNotBuilt,
     IoGateContract,
     Contract::ExemptEventScadaReport,
     &FOLENViewXmlCallback,
     &FOLENVarsSelectionCallback},
    // The gateway's kit types (210, 211) get no entry.
    {L"LINENOTU",
     {159},
     1,
     kIoUnit,
     nullptr,
     &ioViewNotBuilt,
     &ioSelectionNotBuilt,
     nullptr,
     IoGateContract,
     Contract::ExemptEventScadaReport,
     &LINENOTUViewXmlCallback,
     &LINENOTUVarsSelectionCallback},
    {L"NOBAX",
     {160},
     1,
     kIoUnit,
     nullptr,
     &ioCreateView<XCViewXmlCreatorNOBAX>,
     &ioSelectionNotBuilt,
     nullptr,
     IoGateContract,
     Contract::ExemptEventScadaReport,
     &NOBAXViewXmlCallback,
     &NOBAXVarsSelectionCallback},
    {L"SAKAS",
     {161},
     1,
     kIoUnit,
     nullptr,
     &ioCreateView<XCViewXmlCreatorSAKAS>,
     &ioSelectionNotBuilt,
     nullptr,
     IoGateContract,
     Contract::ExemptEventScadaReport,
     &SAKASViewXmlCallback,
     &SAKASVarsSelectionCallback},
    {L"VISAL",
     {162},
     1,
     kIoUnit,
     nullptr,
     &ioCreateView<XCViewXmlCreatorVISAL>,
     &ioSelectionNotBuilt,
     nullptr,
     IoGateContract,
     Contract::ExemptEventScadaReport,
     &VISALViewXmlCallback,
     &VISALVarsSelectionCallback},
    {L"VISALA",
     {163},
     1,
     kIoUnit,
     nullptr,
     &ioCreateView<XCViewXmlCreatorVISALA>,
     &ioSelectionNotBuilt,
     nullptr,
     IoGateContract,
     Contract::ExemptEventScadaReport,
     &VISALAViewXmlCallback,
     &VISALAVarsSelectionCallback},
    {L"DAFARPLUS",
     {165},
     1,
     kIoUnit,
     nullptr,
     &ioCreateView<XCViewXmlCreatorDAFARPLUS>,
     &ioSelectionNotBuilt,
     nullptr,
     IoGateContract,
     Contract::ExemptEventScadaReport,
     &DAFARPLUSViewXmlCallback,
     &DAFARPLUSVarsSelectionCallback},
    {L"POSEL",
     {170},
     1,
     kIoUnit,
     nullptr,
     &ioViewNotBuilt,
     nullptr,
     nullptr,
     IoNoSelection,
     Contract::ExemptEventScadaReport,
     &POSELViewXmlCallback,
     &POSELVarsSelectionCallback},
    // Both callbacks answer only for the radio manager's driver.
    {L"RFManager",
     {205},
     1,
     kIoUnit,
     &toRFManagerDevice,
     &ioViewNotBuilt,
     &ioSelectionNotBuilt,
     nullptr,
     IoGateContract,
     Contract::ExemptEventScadaReport,
     &RFManagerViewXmlCallback,
     &RFManagerVarsSelectionCallback},
    // The RS-line modules are shown by their line's view, never alone.
    {L"RSLINEGIMAN",
     {209},
     1,
     kIoUnit,
     nullptr,
     &ioViewNotBuilt,
     nullptr,
     nullptr,
     IoGateRefused,
     Contract::ExemptEventScadaReport,
     &RSLINEGIMANViewXmlCallback,
     &RSLINEGIMANVarsSelectionCallback},
    {L"RSLINEPUNUD",
     {212},
     1,
     kIoUnit,
     nullptr,
     &ioViewNotBuilt,
     nullptr,
     nullptr,
     IoGateRefused,
     Contract::ExemptEventScadaReport,
     &RSLINEPUNUDViewXmlCallback,
     &RSLINEPUNUDVarsSelectionCallback},
    {L"RSLINETEZUX",
     {213},
     1,
     kIoUnit,
     nullptr,
     &ioViewNotBuilt,
     nullptr,
     nullptr,
     IoGateRefused,
     Contract::ExemptEventScadaReport,
     &RSLINETEZUXViewXmlCallback,
     &RSLINETEZUXVarsSelectionCallback},
    {L"FUHUS",
     {214, 215, 216, 217, 218, 219, 220, 221},
     8,
     kIoUnit,
     nullptr,
     &ioViewNotBuilt,
     &ioSelectionNotBuilt,
     nullptr,
     IoGateContract,
     Contract::ExemptEventScadaReport,
     &FUHUSViewXmlCallback,
     &FUHUSVarsSelectionCallback},
    {L"PEKUN",
     {228},
     1,
     kIoUnit,
     nullptr,
     &ioViewNotBuilt,
     &ioSelectionNotBuilt,
     nullptr,
     IoGateContract,
     Contract::ExemptEventScadaReport,
     &PEKUNViewXmlCallback,
     &PEKUNVarsSelectionCallback},
    {L"TAGREADER",
     {229},
     1,
     kIoUnit,
     nullptr,
     &ioViewNotBuilt,
     nullptr,
     nullptr,
     IoNoSelection,
     Contract::ExemptEventScadaReport,
     &TAGREADERViewXmlCallback,
     &TAGREADERVarsSelectionCallback},
    // Events and reports must meet the graph-and-table kinds too.
    {L"SOSUALARM",
     {230},
     1,
     kIoUnit,
     nullptr,
     &ioViewNotBuilt,
     &ioSelectionNotBuilt,
     nullptr,
     IoGateContract,
     Contract::ExemptScada,
     &SOSUALARMViewXmlCallback,
     &SOSUALARMVarsSelectionCallback},
    {L"ZEFOK",
     {231},
     1,
     kIoUnit,
     nullptr,
     &ioViewNotBuilt,
     &ioSelectionNotBuilt,
     nullptr,
     IoGateContract,
     Contract::ExemptEventScadaReport,
     &ZEFOKViewXmlCallback,
     &ZEFOKVarsSelectionCallback},
    {L"DOMOD",
     {232},
     1,
     kIoUnit,
     nullptr,
     &ioViewNotBuilt,
     &ioSelectionNotBuilt,
     nullptr,
     IoGateContract,
     Contract::ExemptEventScadaReport,
     &DOMODViewXmlCallback,
     &DOMODVarsSelectionCallback},
    {L"ZM",
     {241},
     1,
     L"XCUsrZM",
     nullptr,
     &ioViewNotBuilt,
     &ioSelectionNotBuilt,
     nullptr,
     IoGateDriverTypesLogged,
     Contract::ExemptAll,
     &ZMViewXmlCallback,
     &ZMVarsSelectionCallback},
    {L"VIRTUAL",
     {246},
     1,
     kIoUnit,
     nullptr,
     &ioViewNotBuilt,
     &ioSelectionNotBuilt,
     nullptr,
     IoGateNone,
     Contract::ExemptAll,
     &VIRTUALViewXmlCallback,
     &VIRTUALVarsSelectionCallback},
    {L"Events",
     {247},
     1,
     kIoUnit,
     nullptr,
     &ioViewNotBuilt,
     &Contract::create<XCSelectionXmlCreatorEventsVariables>,
     nullptr,
     IoGateNone,
     Contract::ExemptAll,
     &EventsViewXmlCallback,
     &EventsVarsSelectionCallback},
    {L"Discriminator",
     {249},
     1,
     kIoUnit,
     nullptr,
     &ioViewNotBuilt,
     nullptr,
     nullptr,
     IoGateRefused,
     Contract::ExemptEventScadaReport,
     &DiscriminatorViewXmlCallback,
     &DiscriminatorVarsSelectionCallback},
    {L"Zone",
     {250},
     1,
     kIoUnit,
     nullptr,
     &ioViewNotBuilt,
     &ioSelectionNotBuilt,
     nullptr,
     IoGateNone,
     Contract::ExemptAll,
     &ZoneViewXmlCallback,
     &ZoneVarsSelectionCallback},
};

} // namespace

const IoViewModel* findIoViewModel(const wchar_t* model) {
    for (const IoViewModel& row : kIoViewModels)
        if (model && std::wcscmp(row.model, model) == 0)
            return &row;
    return nullptr;
}

int runIoView(const IoViewModel& row, XCDriver* driver, XmlDocument& out, const XCWString& type,
              const XCDriverLayoutMetrics* metrics) {
    XCDriver* device = driver != nullptr && row.deviceOf ? row.deviceOf(driver) : driver;
    if (!device || !metrics || !row.createView)
        return 0;
    return row.createView(device, out, type, metrics);
}

int runIoSelection(const IoViewModel& row, XCDriver* driver, XmlDocument& out,
                   const SelectionTypeSet& request, const XCDriverLayoutMetrics* metrics) {
    XCDriver* device = driver != nullptr && row.deviceOf ? row.deviceOf(driver) : driver;
    if (!device || !metrics || !row.createSelection)
        return 0;
    switch (row.gate) {
    case IoGateContract:
        return Contract::run(driver, device, out, request, metrics, row.createSelection,
                             row.createMaxMinSelection, row.exempt);
    case IoGateDriverTypesLogged:
        if (!Contract::meetsDriverTypes(driver, request)) {
            logMessage(LogWarning, L"ERROR: PROCESSING HTTP VAR SELECTION %ls:%d", row.unit, __LINE__);
            return 0;
        }
        return row.createSelection(device, out, request, metrics);
    case IoGateNone:
        return row.createSelection(device, out, request, metrics);
    case IoGateRefused:
    case IoNoSelection:
        break;
    }
    return 0;
}

int registerIoViewModel(const IoViewModel& row) {
    int ok = 1;
    for (int i = 0; i < row.codeCount; ++i) {
        ok &= registerViewCallback(row.codes[i], row.viewCallback);
        if (row.gate != IoNoSelection)
            ok &= registerVarsSelectionCallback(row.codes[i], row.selectionCallback);
    }
    if ((ok & 1) == 0)
        logMessage(LogWarning, L"ERROR: INITIALIZING DRIVER %ls:%d", row.unit, __LINE__);
    return ok & 1;
}

int ioViewNotBuilt(XCDriver*, XmlDocument&, const XCWString&, const XCDriverLayoutMetrics*) {
    return 0;
}

int ioSelectionNotBuilt(XCDriver*, XmlDocument&, const SelectionTypeSet&, const XCDriverLayoutMetrics*) {
    return 0;
}

XCDriver* toRFManagerDevice(XCDriver* driver) {
    return dynamic_cast<XCDriverDeviceRFManager*>(driver);
}

#define TELVARO_IO_WIDE2(text) L##text
#define TELVARO_IO_WIDE(text) TELVARO_IO_WIDE2(text)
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
TELVARO_IO_VIEW_CALLBACKS(FUHUS)
TELVARO_IO_VIEW_CALLBACKS(ZM)
TELVARO_IO_VIEW_CALLBACKS(VIRTUAL)
TELVARO_IO_VIEW_CALLBACKS(Events)
TELVARO_IO_VIEW_CALLBACKS(Discriminator)
TELVARO_IO_VIEW_CALLBACKS(Zone)
#undef TELVARO_IO_VIEW_CALLBACKS
#undef TELVARO_IO_WIDE
#undef TELVARO_IO_WIDE2

void registerViewsIo() {
    for (const IoViewModel& row : kIoViewModels)
        registerIoViewModel(row);
}
