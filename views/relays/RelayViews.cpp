#include "views/relays/RelayViews.h"

#include <climits>
#include <cwchar>
#include <cwctype>

#include "drivers/framework/XCDriverTypeTable.h"
#include "drivers/relays/XCDriverDeviceFINID.h"
#include "selections/XCReadChannelSetupXmlCreatorBAGIK.h"
#include "selections/XCReadChannelSetupXmlCreatorHUZIX_MODOR.h"
#include "selections/XCReadChannelSetupXmlCreatorLIJIS.h"
#include "selections/XCReadChannelSetupXmlCreatorFINID.h"
#include "selections/XCReadChannelSetupXmlCreatorRALON.h"
#include "selections/XCReadChannelSetupXmlCreatorTITO.h"
#include "selections/XCSelectionCallbackContract.h"
#include "selections/XCSelectionXmlCreatorLIJIS.h"
#include "selections/XCSelectionXmlCreatorNURIL.h"
#include "selections/XCSelectionXmlCreatorRelay.h"
#include "selections/XCSelectionXmlCreatorFINID.h"
#include "selections/XCSupportVariablesBAGIK.h"
#include "selections/XCSupportVariablesHUZIX_MODOR.h"
#include "selections/XCSupportVariablesLIJIS.h"
#include "selections/XCSupportVariablesFINID.h"
#include "selections/XCSupportVariablesRALON.h"
#include "selections/XCSupportVariablesTITO.h"
#include "views/framework/DriverTable.h"
#include "views/relays/RelayChannelSetupWriter.h"
#include "views/relays/XCViewXmlCreatorHUZIX_MODOR.h"
#include "views/relays/XCViewXmlCreatorLIJIS.h"
#include "views/relays/XCViewXmlCreatorNURIL.h"
#include "views/relays/XCViewXmlCreatorFINID.h"
#include "views/relays/XCViewXmlCreatorRALON.h"
#include "views/relays/XCViewXmlCreatorTITO.h"

namespace {

typedef XCSelectionCallbackContract SC;

// One relay unit: its model and the callbacks of its slots (null: the
// slot stays empty).
struct RelayUnit {
    const wchar_t* model;
    ViewXmlCallback view;
    VarsSelectionCallback selection;
    DeviceStateCallback deviceState;
    ReadSetupCallback readSetup;
    WriteSetupCallback writeSetup;
};

const RelayUnit kRelayUnits[] = {
    {L"RALON", &viewXmlCallbackRALON, &varsSelectionCallbackRALON, &deviceStateCallbackRALON,
     &readSetupCallbackRALON, &writeSetupCallbackRALON},
    {L"TITO", &viewXmlCallbackTITO, &varsSelectionCallbackTITO, &deviceStateCallbackTITO,
     &readSetupCallbackTITO, &writeSetupCallbackTITO},
    {L"BAGIK", &viewXmlCallbackBAGIK, &varsSelectionCallbackBAGIK, &deviceStateCallbackBAGIK,
     &readSetupCallbackBAGIK, &writeSetupCallbackBAGIK},
    {L"LIJIS", &viewXmlCallbackLIJIS, &varsSelectionCallbackLIJIS, &deviceStateCallbackLIJIS,
     &readSetupCallbackLIJIS, &writeSetupCallbackLIJIS},
    // HUZIX_MODOR: both models run as the driver type HUZIX.
    {L"HUZIX", &viewXmlCallbackHUZIX_MODOR, &varsSelectionCallbackHUZIX_MODOR,
     &deviceStateCallbackHUZIX_MODOR, &readSetupCallbackHUZIX_MODOR, &writeSetupCallbackHUZIX_MODOR},
    {L"NURIL", &viewXmlCallbackNURIL, &varsSelectionCallbackNURIL, nullptr, nullptr, nullptr},
    {L"FINID", &viewXmlCallbackFINID, &varsSelectionCallbackFINID, &deviceStateCallbackFINID,
     &readSetupCallbackFINID, &writeSetupCallbackFINID},
};

int registerRelayUnit(const wchar_t* model) {
    for (const RelayUnit& unit : kRelayUnits) {
        if (std::wcscmp(unit.model, model) != 0)
            continue;
        const int32_t code = XCDriverTypeTable::findDriverTypeIndex(XCWString(unit.model));
        if (code <= 0)
            return 0;
        const unsigned c = static_cast<unsigned>(code);
        int ok = 1;
        if (unit.view)
            ok &= registerViewCallback(c, unit.view);
        if (unit.selection)
            ok &= registerVarsSelectionCallback(c, unit.selection);
        if (unit.deviceState)
            ok &= registerDeviceStateCallback(c, unit.deviceState);
        if (unit.readSetup)
            ok &= registerReadSetupCallback(c, unit.readSetup);
        if (unit.writeSetup)
            ok &= registerWriteSetupCallback(c, unit.writeSetup);
        return ok;
    }
    return 0;
}

template <class Creator>
int relayView(XCDriver* driver, XmlDocument& out, const XCWString& type,
              const XCDriverLayoutMetrics* metrics) {
    if (driver == nullptr || metrics == nullptr)
        return 0;
    Creator creator(driver, metrics);
    return creator.buildDocument(out, type);
}

template <class Creator>
int relaySelection(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                   const XCDriverLayoutMetrics* metrics, SC::Exempt exempt) {
    return SC::run(driver, driver, out, selection, metrics, &SC::create<Creator>, nullptr, exempt);
}

template <class Support> int relayDeviceState(XCDriver* driver, XCString& out) {
    Support support;
    return support.writeDeviceState(driver, out);
}

template <class Reader>
int relayReadSetup(XCDriver* driver, const std::vector<XCWString>& params, XCString& out,
                   const XCDriverLayoutMetrics* metrics) {
    int channel = 0;
    if (!relaySetupChannel(params, channel))
        return 0;
    Reader reader(driver, metrics);
    return reader.createXml(out, channel);
}

} // namespace

bool relaySetupChannel(const std::vector<XCWString>& params, int& channel) {
    for (const XCWString& param : params) {
        if (std::wcsncmp(param.data(), L"ch=", 3) != 0)
            continue;
        const wchar_t* p = param.data() + 3;
        while (std::iswspace(static_cast<wint_t>(*p)))
            ++p;
        bool negative = false;
        if (*p == L'+' || *p == L'-')
            negative = *p++ == L'-';
        // Saturates instead of overflowing: any such number is out of range.
        long long value = 0;
        for (; *p >= L'0' && *p <= L'9'; ++p)
            if (value < INT_MAX)
                value = value * 10 + (*p - L'0');
        if (value > INT_MAX)
            value = INT_MAX;
        channel = static_cast<int>(negative ? -value : value);
        return true;
    }
    return false;
}

int viewXmlCallbackRALON(XCDriver* driver, XmlDocument& out, const XCWString& type,
                         const XCDriverLayoutMetrics* metrics, const XCWString&, const XmlDocument&) {
    return relayView<XCViewXmlCreatorRALON>(driver, out, type, metrics);
}

int viewXmlCallbackTITO(XCDriver* driver, XmlDocument& out, const XCWString& type,
                        const XCDriverLayoutMetrics* metrics, const XCWString&, const XmlDocument&) {
    return relayView<XCViewXmlCreatorTITO>(driver, out, type, metrics);
}

int viewXmlCallbackBAGIK(XCDriver* driver, XmlDocument& out, const XCWString& type,
                         const XCDriverLayoutMetrics* metrics, const XCWString&, const XmlDocument&) {
    return relayView<XCViewXmlCreatorBAGIK>(driver, out, type, metrics);
}

int viewXmlCallbackLIJIS(XCDriver* driver, XmlDocument& out, const XCWString& type,
                         const XCDriverLayoutMetrics* metrics, const XCWString&, const XmlDocument&) {
    return relayView<XCViewXmlCreatorLIJIS>(driver, out, type, metrics);
}

int viewXmlCallbackHUZIX_MODOR(XCDriver* driver, XmlDocument& out, const XCWString& type,
                               const XCDriverLayoutMetrics* metrics, const XCWString&, const XmlDocument&) {
    return relayView<XCViewXmlCreatorHUZIX_MODOR>(driver, out, type, metrics);
}

int viewXmlCallbackNURIL(XCDriver* driver, XmlDocument& out, const XCWString& type,
                         const XCDriverLayoutMetrics* metrics, const XCWString&, const XmlDocument&) {
    return relayView<XCViewXmlCreatorNURIL>(driver, out, type, metrics);
}

// The NURIL offers its variables to SCADA screens only: a request must meet
// the driver's own types and ask for SCADA; no graph-and-table test.
int varsSelectionCallbackNURIL(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t*) {
    if (!SC::meetsDriverTypes(driver, selection) || !selection.test(SC::kScadaBit))
        return 0;
    return SC::run(driver, driver, out, selection, metrics, &SC::build<XCSelectionXmlCreatorNURIL>, nullptr,
                   SC::ExemptScada);
}

int varsSelectionCallbackLIJIS(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t*) {
    return SC::run(driver, driver, out, selection, metrics, &SC::build<XCSelectionXmlCreatorLIJIS>, nullptr,
                   SC::ExemptEventScadaReport);
}

int varsSelectionCallbackHUZIX_MODOR(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                                     const XCDriverLayoutMetrics* metrics, const wchar_t*) {
    return SC::run(driver, driver, out, selection, metrics, &SC::build<XCSelectionXmlCreatorHUZIX_MODOR>,
                   nullptr, SC::ExemptEventScadaReport);
}

int readSetupCallbackLIJIS(XCDriver* driver, const std::vector<XCWString>& params, XCString& out,
                           const XCDriverLayoutMetrics* metrics, const XCWString&) {
    return relayReadSetup<XCReadChannelSetupXmlCreatorLIJIS>(driver, params, out, metrics);
}

int readSetupCallbackHUZIX_MODOR(XCDriver* driver, const std::vector<XCWString>& params, XCString& out,
                                 const XCDriverLayoutMetrics* metrics, const XCWString&) {
    return relayReadSetup<XCReadChannelSetupXmlCreatorHUZIX_MODOR>(driver, params, out, metrics);
}

int deviceStateCallbackLIJIS(XCDriver* driver, XCString& out) {
    return relayDeviceState<XCSupportVariablesLIJIS>(driver, out);
}

int deviceStateCallbackHUZIX_MODOR(XCDriver* driver, XCString& out) {
    return relayDeviceState<XCSupportVariablesHUZIX_MODOR>(driver, out);
}

// Only a FINID device; the creator chooses the TEXT or the ANALOG form.
int viewXmlCallbackFINID(XCDriver* driver, XmlDocument& out, const XCWString& type,
                         const XCDriverLayoutMetrics* metrics, const XCWString&, const XmlDocument&) {
    if (dynamic_cast<XCDriverDeviceFINID*>(driver) == nullptr || metrics == nullptr)
        return 0;
    XCViewXmlCreatorFINID creator(driver, metrics);
    return creator.createXml(out, type);
}

// EVENT, SCADA and REPORT reach every relay's selection without a graph or
// table kind beside them (the event editor asks with EVENT alone).
int varsSelectionCallbackRALON(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t*) {
    return relaySelection<XCSelectionXmlCreatorRALON>(driver, out, selection, metrics,
                                                      SC::ExemptEventScadaReport);
}

int varsSelectionCallbackTITO(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                              const XCDriverLayoutMetrics* metrics, const wchar_t*) {
    return relaySelection<XCSelectionXmlCreatorTITO>(driver, out, selection, metrics,
                                                     SC::ExemptEventScadaReport);
}

int varsSelectionCallbackBAGIK(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t*) {
    return relaySelection<XCSelectionXmlCreatorBAGIK>(driver, out, selection, metrics,
                                                      SC::ExemptEventScadaReport);
}

// Only a FINID device; MAXMIN gets the maximum/minimum document whatever
// else is asked.
int varsSelectionCallbackFINID(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t*) {
    XCDriver* device = dynamic_cast<XCDriverDeviceFINID*>(driver);
    return SC::run(driver, device, out, selection, metrics, &SC::build<XCSelectionXmlCreatorFINID>,
                   &SC::buildMaxMin<XCSelectionXmlCreatorMaxMinFINID>, SC::ExemptEventScadaReport);
}

int readSetupCallbackRALON(XCDriver* driver, const std::vector<XCWString>& params, XCString& out,
                           const XCDriverLayoutMetrics* metrics, const XCWString&) {
    return relayReadSetup<XCReadChannelSetupXmlCreatorRALON>(driver, params, out, metrics);
}

int readSetupCallbackTITO(XCDriver* driver, const std::vector<XCWString>& params, XCString& out,
                          const XCDriverLayoutMetrics* metrics, const XCWString&) {
    return relayReadSetup<XCReadChannelSetupXmlCreatorTITO>(driver, params, out, metrics);
}

int readSetupCallbackBAGIK(XCDriver* driver, const std::vector<XCWString>& params, XCString& out,
                           const XCDriverLayoutMetrics* metrics, const XCWString&) {
    return relayReadSetup<XCReadChannelSetupXmlCreatorBAGIK>(driver, params, out, metrics);
}

int readSetupCallbackFINID(XCDriver* driver, const std::vector<XCWString>& params, XCString& out,
                           const XCDriverLayoutMetrics* metrics, const XCWString&) {
    return relayReadSetup<XCReadChannelSetupXmlCreatorFINID>(driver, params, out, metrics);
}

int deviceStateCallbackRALON(XCDriver* driver, XCString& out) {
    return relayDeviceState<XCSupportVariablesRALON>(driver, out);
}

int deviceStateCallbackTITO(XCDriver* driver, XCString& out) {
    return relayDeviceState<XCSupportVariablesTITO>(driver, out);
}

int deviceStateCallbackBAGIK(XCDriver* driver, XCString& out) {
    return relayDeviceState<XCSupportVariablesBAGIK>(driver, out);
}

int deviceStateCallbackFINID(XCDriver* driver, XCString& out) {
    return relayDeviceState<XCSupportVariablesFINID>(driver, out);
}

int registerRALONXmlCreators() {
    return registerRelayUnit(L"RALON");
}

int registerTITOXmlCreators() {
    return registerRelayUnit(L"TITO");
}

int registerBAGIKXmlCreators() {
    return registerRelayUnit(L"BAGIK");
}

int registerLIJISXmlCreators() {
    return registerRelayUnit(L"LIJIS");
}

int registerHUZIX_MODORXmlCreators() {
    return registerRelayUnit(L"HUZIX");
}

int registerNURILXmlCreators() {
    return registerRelayUnit(L"NURIL");
}

int registerFINIDXmlCreators() {
    return registerRelayUnit(L"FINID");
}

void registerViewsRelays() {
    registerRALONXmlCreators();
    registerTITOXmlCreators();
    registerBAGIKXmlCreators();
    registerLIJISXmlCreators();
    registerHUZIX_MODORXmlCreators();
    registerNURILXmlCreators();
    registerFINIDXmlCreators();
}
