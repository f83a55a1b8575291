#include "views/io/FuhusCallbacks.h"

#include <cstdint>
#include <memory>

#include "drivers/framework/DriverFactories.h"
#include "drivers/framework/XCDriverRegistry.h"
#include "drivers/remote_engines/XCDriverVirtualEngine.h"
#include "foundation/sys/logMessage.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "platform/XCClock.h"
#include "selections/SelectionTypeSet.h"
#include "selections/XCTelvaroFlags.h"
#include "views/framework/DriverTable.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/io/IoViews.h"

namespace {

// How long a temporary driver may take to report started or stopped, and
// the step between two looks.
enum : unsigned { Fuhus_kTemporaryWaitMs = 5000, Fuhus_kPollStepMs = 2 };

const IoViewModel& fuhusRow() {
    return *findIoViewModel(L"FUHUS");
}

XCDriverVirtualEngine* fuhusEngine(XCDriver* driver) {
    return dynamic_cast<XCDriverVirtualEngine*>(driver);
}

// The remote device of an id "<engine>.<device>"; false without a ".".
bool fuhusSplitId(const XCWString& id, XCWString& head, XCWString& remote) {
    const int32_t dot = id.find(L".");
    if (dot < 0)
        return false;
    head.assignLeft(id, dot);
    remote.assignTail(id, dot + 1);
    return true;
}

uint64_t fuhusMask(const SelectionTypeSet& set) {
    return uint64_t(set.lowWord()) | (uint64_t(set.highWord()) << 32);
}

// The request passes the engine's gate: the creator that stands behind it
// writes nothing.
int fuhusGatePassed(XCDriver*, XmlDocument&, const SelectionTypeSet&, const XCDriverLayoutMetrics*) {
    return 1;
}

// Waits until the driver reports started (or stopped), at most waitMs.
template <class Reported> bool fuhusWaitFor(const Reported& reported, unsigned waitMs) {
    const uint64_t end = XCClock::monotonicMs() + waitMs;
    while (!reported()) {
        if (XCClock::monotonicMs() >= end)
            return false;
        XCClock::sleepMs(Fuhus_kPollStepMs);
    }
    return true;
}

// Whether a driver is known here under the key (its name or id).
bool fuhusDriverKnown(const XCWString& key) {
    if (key.isEmpty())
        return false;
    XCDriver* found = findDriver(key);
    releaseDriver(found);
    return found != nullptr;
}

// A selection asked of the engine for one of its mirrored devices
// ("<engine>.<device>"), as the building server answers it: true with the
// answer in out; false otherwise, with remote the device's name there when
// the id names one under this engine (empty when it does not).
bool fuhusForwardSelection(XCDriverVirtualEngine& engine, const XCWString& requested, XmlDocument& out,
                           const SelectionTypeSet& selection, XCWString& remote) {
    XCWString head;
    remote = XCWString();
    if (!fuhusSplitId(requested, head, remote) || remote.isEmpty() ||
        (!(head == engine.getName()) && !(head == engine.getId()))) {
        remote = XCWString();
        return false;
    }
    const XCTelvaroFlags& flags = XCTelvaroFlags::instance();
    const SelectionCategoryMasks categories{fuhusMask(flags.getMask(2)), fuhusMask(flags.getMask(3)),
                                            fuhusMask(flags.getMask(4))};
    if (engine.forwardVarsSelection(remote, &out, fuhusMask(selection), categories))
        return true;
    out.clear();
    return false;
}

} // namespace

int FUHUSViewXmlCallback(XCDriver* driver, XmlDocument& out, const XCWString& type,
                         const XCDriverLayoutMetrics* metrics, const XCWString& id,
                         const XmlDocument& params) {
    if (id.find(L".") < 0)
        return runIoView(fuhusRow(), driver, out, type, metrics);
    XCDriverVirtualEngine* engine = fuhusEngine(driver);
    if (engine == nullptr || metrics == nullptr)
        return 0;
    bool awaited = false;
    if (engine->forwardVarsViewer(&out, type, metrics->cxDpi, metrics->cyDpi, metrics->fontHeight, id,
                                  &params, &awaited))
        return 1;
    out.clear();
    return awaited ? kViewCallbackAwaited : 0;
}

int FUHUSReadSetupCallback(XCDriver* driver, const std::vector<XCWString>& params, XCString& out,
                           const XCDriverLayoutMetrics* metrics, const XCWString& id) {
    XCDriverVirtualEngine* engine = fuhusEngine(driver);
    if (engine == nullptr || metrics == nullptr || id.find(L".") < 0)
        return 0;
    return engine->forwardReadSetup(out, params, metrics->cxDpi, metrics->cyDpi, metrics->fontHeight, id) ? 1
                                                                                                          : 0;
}

int FUHUSWriteSetupCallback(XCDriver* driver, const std::vector<XCWString>& params, XmlDocument& posted,
                            const XCWString& id) {
    XCDriverVirtualEngine* engine = fuhusEngine(driver);
    if (engine == nullptr || id.find(L".") < 0)
        return 0;
    // The remote answer's status: only a success is reported as one.
    const int status = engine->forwardWriteSetup(params, &posted, id);
    return status >= 200 && status < 300 ? 1 : 0;
}

int FUHUSVarsSelectionCallback(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t* id) {
    const IoViewModel& row = fuhusRow();
    XCDriverVirtualEngine* engine = fuhusEngine(driver);
    const XCWString requested(id);
    if (engine == nullptr || !engine->isAutomaticVars() || requested.isEmpty() ||
        requested == engine->getName())
        return runIoSelection(row, driver, out, selection, metrics);
    XmlDocument gate;
    if (XCSelectionCallbackContract::run(driver, driver, gate, selection, metrics, &fuhusGatePassed, nullptr,
                                         row.exempt) == 0)
        return 0;
    XCWString remote;
    if (fuhusForwardSelection(*engine, requested, out, selection, remote))
        return 1;
    if (remote.isEmpty())
        return 0;
    return fuhusTemporaryDriverSelection(engine, remote, out, selection, metrics, id, Fuhus_kTemporaryWaitMs);
}

int fuhusTemporaryDriverSelection(XCDriver* engine, const XCWString& remoteName, XmlDocument& out,
                                  const SelectionTypeSet& selection, const XCDriverLayoutMetrics* metrics,
                                  const wchar_t* id, unsigned waitMs) {
    XmlDocument description;
    if (engine == nullptr || !engine->writeRemoteDeviceXml(remoteName, description) ||
        description.getRoot() == nullptr)
        return 0;
    XCWString type;
    description.getRoot()->getChildText(type, L"driver", L"");
    if (type.isEmpty())
        return 0;
    // A device model only: a description never makes this server open a
    // line, a container or another engine.
    std::unique_ptr<XCDriver> temporary(createDeviceDriver(type.data()));
    if (!temporary || temporary->loadConfig(description.getRoot()) == 0)
        return 0;
    if (fuhusDriverKnown(temporary->getName()) || fuhusDriverKnown(temporary->getId()))
        return 0;
    int result = 0;
    const bool started =
        temporary->start() != 0 && fuhusWaitFor([&] { return temporary->isStarted(); }, waitMs);
    if (started) {
        temporary->registerName();
        result = callVarsSelectionCallback(temporary.get(), out, selection, metrics, id);
        // Out of the registry before it stops: no look-up finds it any more.
        XCDriverRegistry::withdraw(temporary.get(), waitMs);
    }
    temporary->stop();
    if (!fuhusWaitFor([&] { return temporary->isStopped(); }, waitMs)) {
        // Deleting a driver that still runs would pull its state from under
        // its thread: it is left to run out, and the request gets nothing.
        logMessage(LogErr, L"Temporary driver '%ls' did not stop in time", temporary->getName().data());
        temporary.release();
        out.clear();
        return 0;
    }
    if (!started || result <= 0) {
        out.clear();
        return 0;
    }
    return result;
}

int remoteEngineViewXmlCallback(XCDriver* driver, XmlDocument& out, const XCWString& type,
                                const XCDriverLayoutMetrics* metrics, const XCWString& id,
                                const XmlDocument& params) {
    XCDriverVirtualEngine* engine = fuhusEngine(driver);
    if (engine == nullptr || metrics == nullptr || id.find(L".") < 0)
        return 0;
    bool awaited = false;
    if (engine->forwardVarsViewer(&out, type, metrics->cxDpi, metrics->cyDpi, metrics->fontHeight, id,
                                  &params, &awaited))
        return 1;
    out.clear();
    return awaited ? kViewCallbackAwaited : 0;
}

int remoteEngineVarsSelectionCallback(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                                      const XCDriverLayoutMetrics* metrics, const wchar_t* id) {
    XCDriverVirtualEngine* engine = fuhusEngine(driver);
    XCWString remote;
    return engine != nullptr &&
                   fuhusForwardSelection(*engine, XCWString(id != nullptr ? id : L""), out, selection, remote)
               ? 1
               : 0;
}

int registerFUHUSCallbacks() {
    return registerIoViewModel(fuhusRow());
}
