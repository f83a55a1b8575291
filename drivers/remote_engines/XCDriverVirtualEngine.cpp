#include "drivers/remote_engines/XCDriverVirtualEngine.h"

#include <cstdlib>
#include <thread>

#include "drivers/framework/RemoteListenerRenewal.h"
#include "drivers/framework/DriverApplicationHooks.h"
#include "drivers/framework/DriverSettings.h"
#include "events/system/SystemEventDriverListener.h"
#include "events/system/XCSystemEventsServer.h"
#include "foundation/codec/EventsDeliveryProof.h"
#include "foundation/codec/SecretToken.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/DataStopReport.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/text/XCSafeFormat.h"
#include "foundation/xml/SmallDocuments.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpClientManager.h"
#include "model/variables/XCVSVariable.h"

namespace {

// The text of a child, "" when it is missing.
XCWString engineChildText(const XmlNode* node, const wchar_t* name, const wchar_t* fallback = L"") {
    XCWString out;
    node->getChildText(out, name, fallback);
    return out;
}

XCString engineUtf8(const XCWString& text) {
    XCString out;
    wideToUtf8(out, text);
    return out;
}

bool engineIsTrue(const XmlNode* node, const wchar_t* name) {
    return engineChildText(node, name).equals(L"T");
}

int engineDecimal(const XCWString& text) {
    return text.data() == nullptr ? 0 : static_cast<int>(std::wcstol(text.data(), nullptr, 10));
}

void* engineStartEntry(void* argument) {
    try {
        static_cast<XCDriverVirtualEngine*>(argument)->runStart();
    } catch (const std::exception& e) {
        logMessage(LogErr, L"Remote engine start failed: %s", e.what());
    } catch (...) {
        logMessage(LogErr, L"Remote engine start failed");
    }
    return nullptr;
}

bool engineSuccess(int status) {
    return status >= 200 && status < 300;
}

} // namespace

XCDriverVirtualEngine::XCDriverVirtualEngine(XCDriverVars* table)
    : XCDriverDeviceBaseHttp(table), threadState(ThreadStopped), lastStatusPollTick(getTickCountMs()),
      lastActivityTick(getTickCountMs()), port(80), automaticVars(false), nextDownloadIndex(0),
      configCheckDue(true), configCheckPeriod(), statusTreeReloadNeeded(false),
      selectionInfoReloadNeeded(true), reportsReloadNeeded(false), eventsReloadNeeded(false),
      devicesReloadNeeded(true), listenerState(0), listenerEnabled(false), listenerActived(false),
      listenerNotified(false), listenerClientActions(false), listenerFailures(0), daysBackToDownload(60),
      maxDownloadRegisters(10), inactivityDownloadTime(0), downloadPeriod(3600), listenerPort(0),
      authorizationEnabled(false), authorizationAddress(L"127.0.0.1"), authorizationPort(0),
      authorizationRegistered(false), statusTreeType(L"BYCONNECTION"), fullStatusTreeNeeded(false) {
    pollCursor = remoteVariables.end();
    pacingCount.store(10);
    pacingPeriodMs.store(500);
    nextConfigCheck.setToNowUtc();
    nextStatusTreeRefresh.setToNowUtc();
    setSavePeriod(XCTimeSpan(0, 0, 0, 60, 0, 0));
    XCVSFlagSet flags = getSelectionFlags();
    flags.set(0);
    flags.set(23);
    setSelectionFlags(flags);
    // Ids go into the request targets percent-encoded by this driver.
    setTargetEncoding(false);
}

XCDriverVirtualEngine::~XCDriverVirtualEngine() {
    // The worker writes the driver's documents and stamps as it ends: it is
    // joined before any of them goes.
    joinStop();
}

// ------------------------------------------------------------------ requests

void XCDriverVirtualEngine::appendEncoded(XCString& path, const XCWString& text) {
    static const char* const kHex = "0123456789ABCDEF";
    const XCString utf8 = engineUtf8(text);
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8.data()); p && *p; ++p) {
        const unsigned char c = *p;
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            path.appendChar(static_cast<char>(c));
        } else {
            path.appendChar('%');
            path.appendChar(kHex[c >> 4]);
            path.appendChar(kHex[c & 15]);
        }
    }
}

int XCDriverVirtualEngine::getXml(const XCString& path, XmlDocument* answer, int readMs,
                                  const XmlDocument::KeepElement* keep) {
    if (answer == nullptr)
        return 0;
    XCString body;
    const int status = httpGetWithin(address, port, path, user, password, body, readMs);
    if (status <= 0) {
        noteUnanswered();
        // A server not yet reached since the start that leaves an exchange
        // unanswered (the worker's or a client's) is out of reach from then
        // on, its kept devices marked so, not after the error limit's
        // further tries: nothing it answered in this run vouches for it.
        if (lastCallWentUnanswered() && getStatus() == STATUS_NOINIT)
            setStatus(STATUS_TIMEOUT);
        return 0;
    }
    if (status == 200 && !answer->parse(body.data() ? body.data() : "", keep))
        return 0;
    if (status == 401 || status == 403)
        lastReadRefusal.store(status);
    return status;
}

int XCDriverVirtualEngine::getXmlUntil(const XCString& path, XmlDocument* answer,
                                       const XmlDocument::KeepElement* keep,
                                       const std::function<bool()>& enough, bool& cut) {
    cut = false;
    if (answer == nullptr)
        return 0;
    bool parsed = false;
    const int status = getInPiecesAs(user, password, path, *answer, keep, enough, cut, parsed);
    if (status <= 0) {
        noteUnanswered();
        if (lastCallWentUnanswered() && getStatus() == STATUS_NOINIT)
            setStatus(STATUS_TIMEOUT);
        return 0;
    }
    if (status == 200 && !parsed)
        return 0;
    if (status == 401 || status == 403)
        lastReadRefusal.store(status);
    return status;
}

int XCDriverVirtualEngine::getInPiecesAs(const XCString& login, const XCString& secret, const XCString& path,
                                         XmlDocument& answer, const XmlDocument::KeepElement* keep,
                                         const std::function<bool()>& enough, bool& cut, bool& parsed) {
    cut = false;
    parsed = false;
    XmlDocument::PieceParse parse(answer, keep);
    bool refused = false;
    const int status = httpGetInPieces(
        address, port, path, login, secret,
        [&](const char* piece, size_t length) {
            if (!parse.feed(piece, length)) {
                refused = true;
                return false;
            }
            return !enough();
        },
        0, cut);
    parsed = status == 200 && !refused && (cut ? parse.endCut() : parse.end());
    return status;
}

int XCDriverVirtualEngine::putXml(const XCString& path, XmlDocument* body) {
    if (body == nullptr)
        return 0;
    XCString text;
    body->toString(text, true);
    const int status = httpPutStatus(address, port, path, user, password, text.data(), text.length());
    if (status == kCallNotSent || status == kCallUnanswered)
        noteUnanswered();
    return status > 0 ? status : 0;
}

int XCDriverVirtualEngine::forwardOutcome(int callStatus) {
    if (callStatus > 0)
        return callStatus;
    if (callStatus == kCallUnanswered) {
        noteUnanswered();
        return kForwardUnknown;
    }
    if (callStatus == kCallBusy)
        return kForwardBusy;
    if (callStatus == kCallHeld)
        return kForwardHeld;
    if (callStatus == kCallNotSent)
        noteUnanswered();
    return kForwardUnanswered;
}

// ------------------------------------------------------------- configuration

bool XCDriverVirtualEngine::LoadCfg(const XmlNode* element) {
    if (!XCDriverDeviceBaseHttp::loadConfig(element))
        return false;
    // The record period is this driver's own, whatever "savePeriod" says.
    setSavePeriod(XCTimeSpan(0, 0, 0, 60, 0, 0));
    CSyncLock lock(&driverMutex);
    if (!lock.lock(kLockWaitMs)) {
        logMessage(LogErr, L"Not served concurrent call in XCDriverVirtualEngine::LoadCfg()!");
        return false;
    }
    address = engineUtf8(engineChildText(element, L"address"));
    port = engineDecimal(engineChildText(element, L"socket", L"0"));
    user = engineUtf8(engineChildText(element, L"user"));
    password = engineUtf8(engineChildText(element, L"password"));
    if (engineChildText(element, L"anonymous", L"F").equals(L"T")) {
        // The password of the anonymous user is this engine's setting, the
        // same for the servers of one installation.
        user = XCString("anonymous");
        const DriverApplicationHooks* hooks = driverApplicationHooks();
        password = hooks != nullptr ? engineUtf8(hooks->anonymousPassword()) : XCString();
    }
    automaticVars = engineIsTrue(element, L"automaticVars");
    listenerEnabled = engineIsTrue(element, L"listener");
    listenerActived = engineIsTrue(element, L"actived");
    listenerNotified = engineIsTrue(element, L"notified");
    listenerClientActions = engineIsTrue(element, L"clientActions");
    if (element->findNode(L"daysBackToDownload") != nullptr) {
        const XCWString days = engineChildText(element, L"daysBackToDownload");
        if (!days.isEmpty())
            daysBackToDownload = engineDecimal(days);
    }
    maxDownloadRegisters = element->getChildInt(L"maxDownloadRegisters", defaultMaxDownloadRegisters());
    inactivityDownloadTime = element->getChildInt(L"inactivityDownloadTime", defaultInactivityDownloadTime());
    downloadPeriod = element->getChildInt(L"downloadPeriod", defaultDownloadPeriod());
    authorizationEnabled = engineChildText(element, L"authorization", L"F").equals(L"T");

    const DriverApplicationHooks* hooks = driverApplicationHooks();
    XCWString publicAddress, publicSocket;
    const bool hasPublic = hooks != nullptr && hooks->readPublicAddress(publicAddress, publicSocket);
    if (listenerEnabled && hasPublic) {
        listenerAddress = engineUtf8(publicAddress);
        listenerPort = engineDecimal(publicSocket);
    }
    if (authorizationEnabled && hasPublic) {
        authorizationAddress = publicAddress.isEmpty() ? XCWString(L"127.0.0.1") : publicAddress;
        authorizationPort = engineDecimal(publicSocket);
    }

    endDownloadFailures();
    downloadItems.clear();
    historyBehind.clear();
    historyDevices.clear();
    remoteVariables.clear();
    mirroredRanges.clear();
    pollCursor = remoteVariables.end();
    remoteRecordPeriods.clear();
    clearVariables();
    getVariables()->createVariables();

    if (automaticVars) {
        const DriverSettings* settings = DriverSettings::getInstance();
        XCWString path = settings != nullptr ? settings->getCfgPath() : XCWString();
        path += getId();
        path += L".xaux";
        auxDoc.load(path.data());
        if (const XmlNode* root = auxDoc.getRoot()) {
            root->getChildText(engineStateId, L"engineStateId", L"");
            root->getChildText(deviceEmbedded, L"deviceEmbedded", L"");
        }
        importAutomaticVariables();
        restoreCachedDocuments();
        restoreLastReadingsLocked();
    } else if (const XmlNode* list = element->findNode(L"variables")) {
        for (auto it = list->childrenBegin(); it != list->childrenEnd(); ++it)
            importVariable(*it);
    }
    applyMirroredDisplayFormats();
    lock.unlock();

    const XCWString name = getName();
    for (DownloadItem& item : downloadItems)
        if (item.local)
            item.device = name;
    return true;
}

void XCDriverVirtualEngine::importAutomaticVariables() {
    const XmlNode* root = auxDoc.getRoot();
    if (root == nullptr)
        return;
    for (auto device = root->childrenBegin(); device != root->childrenEnd(); ++device) {
        if (!(*device)->getName().equals(L"device"))
            continue;
        const XmlNode* list = (*device)->findNode(L"variables");
        if (list == nullptr)
            continue;
        for (auto it = list->childrenBegin(); it != list->childrenEnd(); ++it)
            importVariable(*it);
    }
}

void XCDriverVirtualEngine::restoreCachedDocuments() {
    if (!auxDoc.hasRoot()) {
        const DriverSettings* settings = DriverSettings::getInstance();
        XCWString path = settings != nullptr ? settings->getCfgPath() : XCWString();
        path += getId();
        path += L".xaux";
        auxDoc.load(path.data());
        if (const XmlNode* root = auxDoc.getRoot())
            root->getChildText(engineStateId, L"engineStateId", L"");
    }
    const XmlNode* tree = nullptr;
    if (const XmlNode* root = auxDoc.getRoot()) {
        if (const XmlNode* events = root->findNode(L"systemEvents")) {
            CSyncLock hold(&eventsMutex);
            hold.lock(CSyncObject::WAIT_FOREVER);
            eventsDoc.createRoot(L"systemEvents")->copyFrom(*events);
        }
        tree = root->findNode(L"selectionTree");
        restoreKeptViews(*root);
        // The building's devices and their information as it last gave
        // them: device information, values by device and the device pages
        // are served from them until it answers again.
        {
            const XmlNode* list = root->findNode(L"devicesList");
            const XmlNode* info = root->findNode(L"devicesInfo");
            CSyncLock kept(&devicesMutex);
            kept.lock(CSyncObject::WAIT_FOREVER);
            if (list != nullptr && info != nullptr && !deviceInfoDoc.hasRoot()) {
                devicesDoc.createRoot(L"devices")->copyFrom(*list);
                deviceInfoDoc.createRoot(L"devices")->copyFrom(*info);
                deviceInfoWhole.store(true);
            }
        }
        // The building's status tree as last read: its devices are listed
        // at once, marked not initialised or out of reach until it is read
        // again.
        if (const XmlNode* status = root->findNode(L"statusTree")) {
            CSyncLock kept(&statusTreeMutex);
            kept.lock(CSyncObject::WAIT_FOREVER);
            const XmlNode* held = statusTreeDoc.getRoot();
            if (held == nullptr || !held->hasChildren()) {
                statusTreeDoc.createRoot(L"statusTree")->copyFrom(*status);
                statusTreeRead = false;
            }
        }
    }
    CSyncLock hold(&selectionTreeMutex);
    hold.lock(CSyncObject::WAIT_FOREVER);
    if (tree != nullptr) {
        selectionTreeDoc.createRoot(L"selectionTree")->copyFrom(*tree);
        return;
    }
    XCWString name(L"...");
    name += getName();
    const XCWString type(getType());
    XmlNode* root = selectionTreeDoc.createRoot(L"selectionTree");
    XmlNode* device = root->addChild(L"devices")->addChild(L"device");
    device->setChildText(L"id", name);
    device->setChildText(L"type", type);
    device->setChildText(L"visible", L"T");
    device->setChildText(L"enabled", L"T");
    device->setChildText(L"canSelect", L"F");
    device->addChild(L"image")->setChildText(L"imageId", type);
    device->addChild(L"text")->setChildText(L"textStr", L"...");
    root->addChild(L"root")->addChild(L"device")->setChildText(L"id", name);
}

bool XCDriverVirtualEngine::matchesConfig(const XmlNode* element, bool compareType) const {
    if (element == nullptr || !XCDriverDeviceBaseHttp::matchesConfig(element, compareType))
        return false;
    return engineUtf8(engineChildText(element, L"address")) == address &&
           engineDecimal(engineChildText(element, L"socket", L"0")) == port;
}

bool XCDriverVirtualEngine::setPacing(int count, int periodMs) {
    pacingCount.store(count);
    pacingPeriodMs.store(periodMs);
    return true;
}

// ---------------------------------------------------------------- life cycle

int XCDriverVirtualEngine::start() {
    if (threadState.load() == ThreadRunning)
        return 1;
    configCheckPeriod = XCTimeSpan(0, 0, configCheckPeriodMinutes(), 0, 0, 0);
    threadState.store(ThreadStarting);
    abandonCalls(false);
    if (startThreadHandle.start(&engineStartEntry, this))
        return 1;
    // Nobody would ever end the start: the driver stays stopped.
    threadState.store(ThreadStopped);
    return 0;
}

XCDriverDeviceBaseHttp::CallBound XCDriverVirtualEngine::callBound() const {
    if (std::this_thread::get_id() == workerThreadId.load())
        return CallBound{kWorkerCallWaitMs, 0, 0, false};
    return CallBound{kRequestCallWaitMs, kRequestCallQueue, kSlowCallMs, true};
}

void* XCDriverVirtualEngine::workerEntry(void* self) {
    static_cast<XCDriverVirtualEngine*>(self)->workerThread();
    return nullptr;
}

bool XCDriverVirtualEngine::startWorkerThread() {
    return workerThreadHandle.start(&XCDriverVirtualEngine::workerEntry, this);
}

int XCDriverVirtualEngine::runStart() {
    if (threadState.load() != ThreadStarting)
        return 1;
    {
        // A remote server that takes connections but answers nothing (a
        // stopped daemon, a hung box), or answers a head and then drips its
        // body, is out of reach after two requests of an active status
        // period each, not after minutes: the period bounds an answer's
        // head, and its whole body after it.
        CSyncLock hold(&callMutex);
        if (hold.lock(kLockWaitMs)) {
            httpClient.setTimeouts(kRemoteConnectTimeoutMs, activeStatusPeriodMs());
            httpClient.setWholeExchangeBound(true);
        }
    }
    errorCount = 0;
    {
        CSyncLock lock(&driverMutex);
        if (lockOrReport(lock, L"variable")) {
            for (auto& entry : *getVariables())
                entry.second->reset();
            if (automaticVars)
                restoreLastReadingsLocked();
        }
    }
    lastReadingsAnswering = false;
    lastReadingsKeptTick = getTickCountMs();
    pollStepIndex = 0;
    storeEnabled = true;
    setStatus(STATUS_NOINIT);
    setSavePeriod(XCTimeSpan(0, 0, 0, 60, 0, 0));
    configCheckDue = true;
    configurationGiven.store(false);
    nextStatusTreeRefresh.setToNowUtc();
    nextListenerRegistration.setToNowUtc();
    listenerFailures = 0;
    nextAuthorizationRegistration.setToNowUtc();
    if (automaticVars)
        restoreCachedDocuments();
    {
        // A restart (a reload that left this driver's element as it was)
        // keeps the status tree it held: the remote devices stay listed,
        // marked not initialised, until the remote server's tree is read
        // again, which then replaces it. A first start has none.
        CSyncLock hold(&statusTreeMutex);
        hold.lock(CSyncObject::WAIT_FOREVER);
        if (!statusTreeDoc.hasRoot())
            statusTreeDoc.createRoot(L"statusTree");
        statusTreeRead = false;
        firstTreeLookDone = false;
    }
    {
        CSyncLock lock(&driverMutex);
        if (lockOrReport(lock, L"variable"))
            pollCursor = remoteVariables.begin();
    }
    if (!startWorkerThread()) {
        logMessage(LogErr, L"Driver '%ls': its worker thread could not be started", getName().data());
        threadState.store(ThreadStopped);
        return 0;
    }
    // The worker leaves the starting state at once; a worker that never
    // runs must not hold the communication system's start for ever.
    const uint32_t began = getTickCountMs();
    while (threadState.load() == ThreadStarting) {
        if (tickDiffMs(getTickCountMs(), began) > kWorkerStartWaitMs) {
            int expected = ThreadStarting;
            if (threadState.compare_exchange_strong(expected, ThreadStopped)) {
                logMessage(LogErr, L"Driver '%ls': its worker thread did not run", getName().data());
                return 0;
            }
            break;
        }
        std::this_thread::yield();
    }
    return 1;
}

void XCDriverVirtualEngine::stop() {
    int expected = ThreadRunning;
    threadState.compare_exchange_strong(expected, ThreadStopAsked);
    // The exchange the worker waits in (a building that hangs) ends at
    // once: the stop takes no exchange's bound.
    if (threadState.load() == ThreadStopAsked)
        abandonCalls(true);
}

bool XCDriverVirtualEngine::isStopped() {
    if (threadState.load() != ThreadStopped)
        return false;
    // Stopped was the last touch of either thread: they end at once.
    startThreadHandle.join();
    workerThreadHandle.join();
    return true;
}

bool XCDriverVirtualEngine::joinStop() {
    // A start still waiting for its worker hands over first, so the stop
    // finds the worker running.
    startThreadHandle.join();
    stop();
    workerThreadHandle.join();
    return isStopped();
}

bool XCDriverVirtualEngine::pause(int periodMs, bool wakeOnDemand) {
    // Slices of at most 100 ms, so a stop (or a reader's demand) ends the
    // wait soon.
    int left = periodMs;
    while (left > 0) {
        if (threadState.load() == ThreadStopAsked)
            return false;
        if (wakeOnDemand && demandPending.load())
            break;
        const int slice = left > 100 ? 100 : left;
        sleepMs(static_cast<uint32_t>(slice));
        left -= slice;
    }
    return threadState.load() != ThreadStopAsked;
}

void XCDriverVirtualEngine::workerThread() {
    int expected = ThreadStarting;
    if (!threadState.compare_exchange_strong(expected, ThreadRunning))
        return; // the starter gave up on this worker
    workerThreadId.store(std::this_thread::get_id());
    try {
        bool stopping = false;
        while (!stopping && isCommEnabled()) {
            const int result = queryDeviceId(user, password);
            if (result == IdentifyOk)
                break;
            if (result == IdentifyNoAnswer)
                setStatus(STATUS_TIMEOUT);
            else if (result == IdentifyUnreadable)
                setStatus(STATUS_BADCONNECTION);
            else if (result == IdentifyOtherDevice)
                setStatus(STATUS_OTHER_MODEL);
            reportReach();
            for (int i = 0, n = pacingCount.load(); i < n && !stopping; ++i)
                stopping = !pause(pacingPeriodMs.load());
        }
        while (!stopping && threadState.load() != ThreadStopAsked) {
            if (isCommEnabled())
                refreshRemoteState();
            else
                setStatus(STATUS_COMM_DISABLED);
            reportReach();
            keepLastReadingsWhenDue();
            for (int i = 0, n = pacingCount.load(); i < n; ++i) {
                if (threadState.load() == ThreadStopAsked)
                    break;
                if (isWritePending() && getStatus() == STATUS_OK)
                    sendForcedVariables();
                if (demandPending.load() || !pause(pacingPeriodMs.load(), true))
                    break;
            }
        }
    } catch (const std::exception& e) {
        logMessage(LogErr, L"Driver '%ls': its worker ended on an error: %s", getName().data(), e.what());
    } catch (...) {
        logMessage(LogErr, L"Driver '%ls': its worker ended on an error", getName().data());
    }
    try {
        dropHttpClients(address.data());
        closeHttpConnection();
        keepViewsInAux();
        keepLastReadingsInAux();
        if (XmlNode* root = auxDoc.getRoot()) {
            if (!engineChildText(root, L"engineStateId").equals(engineStateId.data())) {
                root->setChildText(L"engineStateId", engineStateId);
                auxDoc.save();
            }
        }
    } catch (...) {
        logMessage(LogErr, L"Driver '%ls': its worker did not end in order", getName().data());
    }
    threadState.store(ThreadStopped);
}

int XCDriverVirtualEngine::queryDeviceId(const XCString& deviceUser, const XCString& devicePassword) {
    XCString body;
    const int status = httpGet(address, port, XCString("/device-id"), deviceUser, devicePassword, body);
    if (status != 200 || body.isEmpty())
        return IdentifyNoAnswer;
    XmlDocument identity;
    if (!parseExportHeader(identity, body) || identity.getRoot() == nullptr)
        return IdentifyUnreadable;
    XCWString device;
    identity.getRoot()->getChildText(device, L"device", L"");
    if (identity.getRoot()->findNode(L"device") == nullptr)
        return IdentifyUnreadable;
    return acceptsRemoteDevice(device) ? IdentifyOk : IdentifyOtherDevice;
}

XCWString XCDriverVirtualEngine::getRemoteVersion() const {
    CSyncLock hold(&versionMutex);
    hold.lock(CSyncObject::WAIT_FOREVER);
    return remoteVersion;
}

void XCDriverVirtualEngine::setRemoteVersion(const XCWString& version) {
    CSyncLock hold(&versionMutex);
    hold.lock(CSyncObject::WAIT_FOREVER);
    remoteVersion = version;
}

// ------------------------------------------------------------ remote session

bool XCDriverVirtualEngine::isRemoteServerAddress(const XCString& ip) const {
    return !address.isEmpty() && ip == address;
}

int XCDriverVirtualEngine::acknowledgeEvents(const XCHttpRequestHeader& head, const XCWString& eventId,
                                             XCString& words) {
    (void)head;
    words.assign("");
    if (getStatus() == STATUS_TIMEOUT)
        return kForwardUnanswered;
    XmlDocument body;
    body.createRoot(L"eventsAck")->setChildText(L"id", eventId);
    XCString text;
    body.toString(text, true);
    const int status =
        forwardOutcome(httpPutStatus(address, port, XCString("/services/events/acknowledge.xml"), user,
                                     password, text.data(), text.length(), words));
    if (!engineSuccess(status))
        logMessage(LogWarning, L"Driver '%ls': the remote server did not take the acknowledgement (%d)",
                   getName().data(), status);
    return status;
}

// ------------------------------------------------------------------- reach

bool XCDriverVirtualEngine::isAnsweringStatus(int status) {
    return status == STATUS_OK || status == STATUS_NOINIT || status == STATUS_DOWNLOAD_FILE;
}

XCWString XCDriverVirtualEngine::remoteServerLine() const {
    XCWString line(L"Driver '");
    line += getName();
    line += L"': the remote server ";
    XCWString where;
    where.assignFromNarrow(address.data());
    line += where;
    line += L":";
    line += XCWString(std::to_wstring(port).c_str());
    return line;
}

void XCDriverVirtualEngine::reportReach() {
    XCWString cause(L"remote server of ");
    cause += getName();
    XCWString line = remoteServerLine();
    const int status = getStatus();
    if (isAnsweringStatus(status)) {
        // Only an answer clears it: a driver still starting says nothing.
        if (status != STATUS_NOINIT && hasDataStop(cause)) {
            line += L" answers again";
            clearDataStop(cause, cause, line);
        }
        return;
    }
    if (status == STATUS_REFUSED) {
        // A cause of its own under the same scope: an answer ends both.
        XCWString refusal = cause;
        refusal += L": login refused";
        if (hasDataStop(refusal))
            return;
        clearDataStop(cause, cause, XCWString());
        line += L" refuses its login (";
        line += XCWString(std::to_wstring(refusedStatus.load()).c_str());
        line += L"): its devices show no values until the remote server takes it";
        raiseDataStop(refusal, cause, line);
        return;
    }
    line += L" is out of reach (";
    line += XCWString(std::to_wstring(status).c_str());
    line += L" ";
    XCWString name;
    name.assignFromNarrow(statusName(status));
    line += name;
    line += L"): its devices show no values";
    raiseDataStop(cause, cause, line);
}

// ------------------------------------------------------------- refresh step

void XCDriverVirtualEngine::refreshRemoteState() {
    // A demand is served by this step; a step that ends early on a failure
    // does not come again at once, so a server that is down is not asked
    // without pause.
    demandPending.store(false);
    struct RoundEnd {
        XCDriverVirtualEngine* driver;
        ~RoundEnd() { driver->notifyValuesRound(); }
    } roundEnd{this};
    if (!checkErrorLimit())
        return;
    // A server that refuses the login of its user areas may still take
    // the registrations, which its editing area asks: its events come in
    // while nothing else can be read.
    const bool answering = checkRemoteStatus();
    if (!answering && refusedStatus.load() == 0)
        return;
    registerListener();
    registerAuthorizationServer();
    if (!answering)
        return;
    // A command of unknown outcome is read back before anything else the
    // step asks: its device's values tell what holds now.
    if (!readBackUnknownOutcomes())
        return;
    // A step that ends on an exchange the remote server left unanswered
    // counts it as the status and values requests count theirs, so that a
    // server that hangs is out of reach after two unanswered exchanges,
    // whichever of the step's requests met the hang.
    if (!refreshStatusTree() || !checkRemoteConfiguration()) {
        if (lastCallWentUnanswered())
            ++errorCount;
        return;
    }
    // The devices are read once the remote server's rights are known (its
    // first status answer tells them; a change of them reads them again),
    // so that a start reads them once, not before and again after.
    if (devicesReloadNeeded && !remoteRightsId.isEmpty())
        refreshDevices();
    refreshSelectionTree();
    refreshReportsTree();
    refreshEventsInfo();

    bool passComplete = false;
    {
        CSyncLock lock(&driverMutex);
        if (!lockOrReport(lock, L"variable"))
            return;
        passComplete = pollCursor == remoteVariables.end();
    }
    // A whole pass ends with a download check; the step that ends it also
    // begins the next pass, so the values read go out at every step and
    // stay within their wanted window between two answers.
    if (passComplete) {
        {
            CSyncLock lock(&driverMutex);
            if (lockOrReport(lock, L"variable"))
                pollCursor = remoteVariables.begin();
        }
        XCDateTime now;
        now.setToNowUtc();
        setLastReadingTime(now);
    }
    if (!requestValues())
        return;
    if (passComplete)
        catchUpDownloads();
}

bool XCDriverVirtualEngine::requestValues() {
    RemoteVariableMap::iterator began;
    {
        CSyncLock lock(&driverMutex);
        if (!lockOrReport(lock, L"variable"))
            return false;
        began = pollCursor;
    }
    XCString path;
    if (!buildValuesRequest(path))
        return true;
    XmlDocument answer;
    const int status = getXml(path, &answer);
    if (status == 200) {
        if (getStatus() == STATUS_TIMEOUT)
            markChanged();
        setStatus(STATUS_OK);
        errorCount = 0;
        parseValuesAnswer(answer);
        // A request that stopped at its length limit leaves wanted values
        // of this pass: they go in the next step, without its pause.
        CSyncLock lock(&driverMutex);
        if (lockOrReport(lock, L"variable") && pollCursor != remoteVariables.end())
            demandPending.store(true);
        return true;
    }
    CSyncLock lock(&driverMutex);
    if (lockOrReport(lock, L"variable"))
        pollCursor = began;
    ++errorCount;
    return false;
}

bool XCDriverVirtualEngine::checkErrorLimit() {
    XCVSFlagSet flags = getSelectionFlags();
    XCVSVariable* engineEvents = findVariableByCode(0x5000000);
    if (errorCount < maxErrors) {
        if (engineEvents != nullptr)
            engineEvents->setEnabled(true);
        flags.set(23);
        setSelectionFlags(flags);
        return true;
    }
    {
        CSyncLock lock(&driverMutex);
        if (lockOrReport(lock, L"variable"))
            pollCursor = remoteVariables.begin();
    }
    errorCount = maxErrors - 1;
    nextDownloadIndex = 0;
    setStatus(STATUS_TIMEOUT);
    if (engineEvents != nullptr)
        engineEvents->setEnabled(false);
    flags.reset(23);
    setSelectionFlags(flags);
    return false;
}

bool XCDriverVirtualEngine::checkRemoteStatus() {
    // The status request is the driver's look at the remote server's
    // reach, as a line's poll is a device's: it goes every active period
    // whether or not a client reads, and after a failed request at the next
    // step, so a server that went away is out of reach within seconds
    // (its values no values) rather than at the next idle minute. Once out
    // of reach, the server is asked every active period.
    const uint32_t now = getTickCountMs();
    const bool retry = errorCount > 0 && getStatus() != STATUS_TIMEOUT;
    const uint32_t period = retry ? 0 : static_cast<uint32_t>(activeStatusPeriodMs());
    // A server that refused the login is asked nothing else until its
    // status is answered again.
    if (period >= now - lastStatusPollTick.load())
        return refusedStatus.load() == 0;
    lastStatusPollTick.store(now);
    XmlDocument answer;
    const int status = getXml(XCString("/services/system/status.xml"), &answer);
    const bool refused = status == 401 || status == 403;
    if (status != 200 && !refused) {
        ++errorCount;
        return false;
    }
    if (status == 200 && refusedStatus.exchange(0) != 0)
        readAgainAfterRefusal();
    // It answers: a request it left unanswered before tells it may have
    // restarted.
    if (remoteUnanswered.exchange(false))
        listenerDueNow = true;
    if (status == 200) {
        if (const XmlNode* root = answer.getRoot()) {
            const XCWString eventId = engineChildText(root, L"eventId");
            XCWString signature = engineChildText(root, L"deviceId");
            signature += L".";
            signature += eventId;
            signature += L".";
            signature += engineChildText(root, L"calculatedVariablesId");
            statusConfigSignature = signature;
            selectionInfoReloadNeeded = !(signature == remoteConfigSignature);
            if (selectionInfoReloadNeeded && automaticVars) {
                CSyncLock hold(&statusTreeMutex);
                hold.lock(CSyncObject::WAIT_FOREVER);
                statusTreeReloadNeeded = true;
                configCheckDue = true;
            }
            const XCWString reportId = engineChildText(root, L"reportId");
            if (!(reportId == remoteReportId)) {
                remoteReportId = reportId;
                reportsReloadNeeded = true;
            }
            if (!(eventId == remoteEventId)) {
                remoteEventId = eventId;
                eventsReloadNeeded = true;
            }
            // A restart between two status requests leaves no request
            // unanswered: the remote server's run id tells it.
            const XCWString startId = engineChildText(root, L"startId");
            if (!startId.isEmpty() && !(startId == remoteStartId)) {
                // A run id known for the first time after a registration
                // was sent may be of a run that began since (a restart
                // before the first status request, with nothing asked of
                // it while it was away): registered with again.
                if (!remoteStartId.isEmpty() || listenerState.load() != 0)
                    listenerDueNow = true;
                remoteStartId = startId;
            }
            // What the login may do on each device is the devices'
            // information: read again when the users or rights change, and
            // at least every few minutes for a server that tells neither.
            XCWString rights = engineChildText(root, L"authoritationId");
            rights += L".";
            rights += engineChildText(root, L"usersDataBaseId");
            XCDateTime now;
            now.setToNowUtc();
            if (!(rights == remoteRightsId) || !nextDevicesInfoRefresh.isValid() ||
                !(now < nextDevicesInfoRefresh)) {
                remoteRightsId = rights;
                devicesReloadNeeded = true;
                nextDevicesInfoRefresh = now + XCTimeSpan(0, 0, 0, kDevicesInfoRefreshSeconds, 0, 0);
            }
        }
    }
    // A refusal keeps the mirrored selection tree: the devices stay known,
    // told as refused, and are read anew once the login is taken again
    // (readAgainAfterRefusal).
    errorCount = 0;
    if (refused) {
        // A refusal is an answer, not a silence: the server is there, but
        // shows nothing to this login. Nothing more is asked of it until
        // it takes the login again (asked at every status period). A new
        // refusal tells that its users changed: the listener registration
        // is made again at once, with the login as the server now takes it
        // (its engine user's, where its user of that login went), so that
        // its deliveries go on.
        takeRefusal(status);
        return false;
    }
    setStatus(STATUS_OK);
    return true;
}

void XCDriverVirtualEngine::takeRefusal(int status) {
    if (refusedStatus.exchange(status) == 0) {
        listenerDueNow = true;
        // What the server answered before it refused may have changed since
        // and is read no more: shown as no value from the refusal's first
        // answer on, as it is once the server is out of reach, never as a
        // value that still holds.
        forgetMirroredValues();
    }
    setStatus(STATUS_REFUSED);
}

int XCDriverVirtualEngine::listenerRenewalSeconds() {
    return remoteListenerRenewalSeconds();
}

void XCDriverVirtualEngine::readAgainAfterRefusal() {
    // Its users or rights changed: what was refused (the configuration and
    // its variables, the trees, the devices' information, the reports and
    // events) is read as at a first start, whatever the stamps say, since
    // a change of users leaves them as they were.
    engineStateId = XCWString();
    remoteConfigSignature = XCWString();
    remoteReportId = XCWString();
    remoteEventId = XCWString();
    remoteRightsId = XCWString();
    configCheckDue = true;
    devicesReloadNeeded = true;
    {
        CSyncLock hold(&statusTreeMutex);
        hold.lock(CSyncObject::WAIT_FOREVER);
        statusTreeReloadNeeded = true;
        fullStatusTreeNeeded = true;
    }
    nextListenerRegistration.setToNowUtc();
    logMessage(LogNotice, L"Driver '%ls': the remote server takes its login again: read anew",
               getName().data());
}

int XCDriverVirtualEngine::listenerRetrySeconds(int failures) {
    const int renewal = listenerRenewalSeconds();
    int seconds = kListenerFirstRetrySeconds;
    for (int i = 0; i < failures && seconds < renewal; ++i)
        seconds *= 2;
    return seconds < renewal ? seconds : renewal;
}

void XCDriverVirtualEngine::registerListener() {
    XCDateTime now;
    now.setToNowUtc();
    // A remote server that left a request unanswered, or whose status
    // tells of another run, may have restarted and lost its listeners: it
    // is registered with again now that it answers (not at the next retry
    // of registrations that failed while it was away).
    if (listenerDueNow) {
        listenerDueNow = false;
        listenerFailures = 0;
        nextListenerRegistration = now;
    }
    if (!listenerEnabled || (nextListenerRegistration.isValid() && now < nextListenerRegistration))
        return;
    nextListenerRegistration = now + XCTimeSpan(0, 0, 0, listenerRenewalSeconds(), 0, 0);
    if (listenerAddress.isEmpty() || listenerPort <= 0)
        return;
    XmlDocument document;
    XmlNode* root = document.createRoot(L"listener");
    root->setChildText(L"driverId", getId());
    root->setChildText(L"driverName", getName());
    root->setChildTextUtf8(L"ip", listenerAddress);
    root->setChildInt(L"port", listenerPort);
    // Every registration, a renewal too, asks for the full lists: they
    // replace what this server holds of the remote server's events, so a
    // delivery lost on the way (or taken by no one) is repaired by the next
    // renewal at the latest.
    root->setChildText(L"all", L"T");
    root->setChildText(L"actived", listenerActived ? L"T" : L"F");
    root->setChildText(L"notified", listenerNotified ? L"T" : L"F");
    root->setChildText(L"clientActions", listenerClientActions ? L"T" : L"F");
    // The remote server proves every delivery with a key of this
    // registration, which never crosses the wire: made on both sides from
    // the Digest login the registration carries. A remote server that asks
    // no login is sent a fresh secret in a second registration, once the
    // first was taken without a challenge (what that leaves open is said
    // in the README).
    XCString key;
    int status = sendListenerRegistration(document, key);
    if (engineSuccess(status) && key.isEmpty()) {
        const XCString secret = makeSecretToken();
        root->setChildTextUtf8(L"credential", secret);
        status = sendListenerRegistration(document, key);
        if (key.isEmpty())
            key = EventsDeliveryProof::keyFromSecret(secret);
    }
    // Only a success registers; any other answer is a failed registration.
    // A failed one (the remote server busy, or still starting and unable to
    // reach us yet) is tried again within seconds, each time after twice
    // the pause before, up to the renewal period. The key of the last
    // registration taken stays until another is taken.
    const bool registered = engineSuccess(status);
    if (registered)
        takeEventsKey(key);
    // A server that signs our login in and refuses it its events (403) has
    // told us what we may see of them: nothing is kept. One that does not
    // take the login (401: a removed user, a changed password) has said
    // nothing of its events, as one that does not answer: what we hold of
    // them stays listed, and kept on the card, until its own full list
    // replaces it once the login is taken again.
    listenerRefused.store(status == 403);
    reportListenerRefusal(registered, status);
    if (registered) {
        listenerFailures = 0;
    } else {
        const int retrySeconds = listenerRetrySeconds(listenerFailures);
        if (listenerFailures < 30)
            ++listenerFailures;
        nextListenerRegistration = now + XCTimeSpan(0, 0, 0, retrySeconds, 0, 0);
        logMessage(LogWarning, L"Driver '%ls': the listener registration failed (%d); tried again in %d s",
                   getName().data(), status, retrySeconds);
    }
    const int state = registered ? 1 : 2;
    if (listenerState.load() == state)
        return;
    listenerState.store(state);
    XCWString format;
    getLanguageString(registered ? 35621 : 35622, format);
    XCWString remote, local;
    remote.assignFromNarrow(address.data());
    local.assignFromNarrow(listenerAddress.data());
    XCSafeFormat::Params params = {XCSafeFormat::Param::ofText(getName()),
                                   XCSafeFormat::Param::ofText(remote), XCSafeFormat::Param::ofInteger(port),
                                   XCSafeFormat::Param::ofText(local),
                                   XCSafeFormat::Param::ofInteger(listenerPort)};
    XCWString text = XCSafeFormat::format(format, params);
    if (text.length() > 256)
        text.assignLeft(text, 256);
    try {
        XCSystemEventsServer::instance().post(new SystemEventDriverListener(), text);
    } catch (const Domain::CoreExceptionNS::CoreException&) {
        logMessage(LogErr, L"Driver '%ls': listener event not recorded", getName().data());
    }
}

void XCDriverVirtualEngine::reportListenerRefusal(bool registered, int status) {
    // A server that answers and refuses the registration (a full table, a
    // login that may see no event, an address it does not take) sends this
    // server none of its events: said once, and once more when it takes a
    // registration again. One that does not answer is told by its reach.
    const bool refused = !registered && status >= 400 && status < 500;
    if (!registered && !refused)
        return;
    XCWString cause(L"events listener of ");
    cause += getName();
    tellDataStopState(listenerRefusal, registered ? 0 : status, cause, [&] {
        XCWString line = remoteServerLine();
        if (registered)
            return line += L" takes its events listener again";
        line += L" refuses its events listener (";
        line += XCWString(std::to_wstring(status).c_str());
        return line += L"): its events are not sent to this server";
    });
}

void XCDriverVirtualEngine::registerAuthorizationServer() {
    XCDateTime now;
    now.setToNowUtc();
    if (!authorizationEnabled || authorizationRegistered ||
        (nextAuthorizationRegistration.isValid() && now < nextAuthorizationRegistration))
        return;
    nextAuthorizationRegistration = now + XCTimeSpan(0, 0, 0, 30, 0, 0);
    if (authorizationAddress.isEmpty())
        return;
    const DriverApplicationHooks* hooks = driverApplicationHooks();
    XmlDocument document;
    XmlNode* root = document.createRoot(L"authorizationServer");
    root->setChildText(L"ip", authorizationAddress);
    root->setChildInt(L"port", authorizationPort);
    root->setChildText(L"user", hooks != nullptr ? hooks->systemUserName() : XCWString());
    root->setChildText(L"password", hooks != nullptr ? hooks->systemUserPassword() : XCWString());
    root->setChildText(L"name", getName());
    root->setChildText(L"id", getId());
    const int status = putXml(XCString("/services/auth/authorizationServer.xml"), &document);
    // A success registers; a refusal (4xx) would be refused again: it is
    // logged and not repeated. No answer or a server error is tried again.
    if (engineSuccess(status)) {
        authorizationRegistered = true;
    } else if (status >= 400 && status < 500) {
        logMessage(LogWarning,
                   L"Driver '%ls': the remote server refused the authorization-server registration (%d)",
                   getName().data(), status);
        authorizationRegistered = true;
    }
}
