#include "views/analysers/AnalyserViews.h"

#include <cwchar>

#include "drivers/containers/XCDriverContainerBABATCP.h"
#include "drivers/framework/XCDriver.h"
#include "drivers/panel_analysers/XCDriverDeviceBABA.h"
#include "foundation/xml/XmlDocument.h"
#include "selections/SelectionTypeSet.h"
#include "selections/XCTelvaroFlags.h"
#include "views/analysers/XCViewXmlCreatorBABA.h"
#include "views/framework/DriverTable.h"

namespace {

SelectionTypeSet analyserDriverTypes(const XCDriver& driver) {
    const XCVSFlagSet* flags = driver.getSelectionFlags();
    if (!flags)
        return SelectionTypeSet();
    uint32_t low = 0;
    uint32_t high = 0;
    for (unsigned bit = 0; bit < 32; ++bit)
        if (flags->test(bit))
            low |= 1u << bit;
    for (unsigned bit = 32; bit < 34; ++bit)
        if (flags->test(bit))
            high |= 1u << (bit - 32);
    return SelectionTypeSet(low, high);
}

template <class Creator>
int analyserCreateView(XCDriver* device, XmlDocument& out, const XCWString& type,
                       const XCDriverLayoutMetrics* metrics) {
    Creator creator(device, metrics);
    return creator.createXml(out, type);
}

enum { kBitMaxMin = 0, kBitEvent = 2, kBitScada = 4, kBitReport = 5 };

const AnalyserViewModel kAnalyserViewModels[] = {
    {L"BABA",
     {73, 74},
     2,
     &getBABADevice,
     &analyserCreateView<XCViewXmlCreatorBABA>,
     &analyserSelectionNotBuilt,
     &analyserMaxMinSelectionNotBuilt,
     AnalyserSelectionCommon,
     &viewXmlCallbackBABA,
     &varsSelectionCallbackBABA},
};

} // namespace

const AnalyserViewModel* findAnalyserViewModel(const wchar_t* model) {
    for (const AnalyserViewModel& row : kAnalyserViewModels)
        if (model && std::wcscmp(row.model, model) == 0)
            return &row;
    return nullptr;
}

int runAnalyserView(const AnalyserViewModel& row, XCDriver* driver, XmlDocument& out, const XCWString& type,
                    const XCDriverLayoutMetrics* metrics) {
    XCDriver* device = row.deviceOf ? row.deviceOf(driver) : driver;
    if (!device || !metrics)
        return 0;
    return row.createView(device, out, type, metrics);
}

int runAnalyserSelection(const AnalyserViewModel& row, XCDriver* driver, XmlDocument& out,
                         const SelectionTypeSet& request, const XCDriverLayoutMetrics* metrics) {
    XCDriver* device = row.deviceOf ? row.deviceOf(driver) : driver;
    if (!device || !metrics)
        return 0;
    // The types of the driver the request named (a container's own).
    if (!analyserDriverTypes(*driver).meets(request))
        return 0;
    if (row.rule == AnalyserSelectionCommon && request.test(kBitMaxMin))
        return row.createMaxMinSelection ? row.createMaxMinSelection(device, out, metrics) : 0;
    const bool exempt = request.test(kBitScada) || request.test(kBitReport) ||
                        (row.rule == AnalyserSelectionCommon && request.test(kBitEvent));
    if (!exempt && !request.meets(XCTelvaroFlags::instance().getMask(4)))
        return 0;
    return row.createSelection ? row.createSelection(device, out, request, metrics) : 0;
}

int analyserSelectionNotBuilt(XCDriver*, XmlDocument&, const SelectionTypeSet&,
                              const XCDriverLayoutMetrics*) {
    return 0;
}

int analyserMaxMinSelectionNotBuilt(XCDriver*, XmlDocument&, const XCDriverLayoutMetrics*) {
    return 0;
}

XCDriver* getBABADevice(XCDriver* driver) {
    if (!driver)
        return nullptr;
    if (dynamic_cast<XCDriverDeviceBABA*>(driver))
        return driver;
    // The TCP container ("BABATCP") shows its inner device.
    if (auto* container = dynamic_cast<XCDriverContainerBABATCP*>(driver))
        return dynamic_cast<XCDriverDeviceBABA*>(container->getDevice()) ? container->getDevice() : nullptr;
    return nullptr;
}

int viewXmlCallbackBABA(XCDriver* driver, XmlDocument& out, const XCWString& type,
                        const XCDriverLayoutMetrics* metrics, const XCWString&, const XmlDocument&) {
    return runAnalyserView(*findAnalyserViewModel(L"BABA"), driver, out, type, metrics);
}

int varsSelectionCallbackBABA(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                              const XCDriverLayoutMetrics* metrics, const wchar_t*) {
    return runAnalyserSelection(*findAnalyserViewModel(L"BABA"), driver, out, selection, metrics);
}

int registerAnalyserViewModel(const AnalyserViewModel& row) {
    int ok = 1;
    for (int i = 0; i < row.codeCount; ++i) {
        ok &= registerViewCallback(row.codes[i], row.viewCallback);
        ok &= registerVarsSelectionCallback(row.codes[i], row.selectionCallback);
    }
    return ok & 1;
}

int registerXmlCreatorsBABA() {
    return registerAnalyserViewModel(*findAnalyserViewModel(L"BABA"));
}

void registerViewsAnalysers() {
    for (const AnalyserViewModel& row : kAnalyserViewModels)
        registerAnalyserViewModel(row);
}
