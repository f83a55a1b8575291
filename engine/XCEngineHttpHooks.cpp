/*
 * Answers the HTTP layer's questions by asking the engine's singletons at the moment of the call
 * and copying the results into the HTTP layer's own types. Where a singleton can be absent, the
 * methods fall back to a neutral answer such as false, an empty text or a fixed number. Walks of
 * the application document made here hold its shared tree lock, and restartEvents takes that lock
 * exclusively to replace the document. reloadEngine and restartEvents first ask whether the
 * configuration files allow the work, then raise the engine's busy flag, do the work and lower the
 * flag.
 */
#include "engine/XCEngineHttpHooks.h"

#include <shared_mutex>

#include <list>
#include <string>

#include "engine/DefaultXCFG.h"
#include "engine/XCEngineSupport.h"
#include "engine/XCSystemUsersSupport.h"
#include "engine/ValueRecord.h"
#include "engine/XCTelvaroGuids.h"
#include "drivers/framework/XCCommSystem.h"
#include "foundation/codec/XCGuid.h"
#include "foundation/text/TextEncoding.h"
#include "engine/XCEngineLock.h"
#include "http/server/dispatchHttpRequest.h"
#include "engine/TheEngineSynchronizeApplicationsComparer.h"
#include "engine/XCEngineSynchronize.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/logMessage.h"
#include "foundation/xml/XmlDocument.h"
#include "engine/XCSecurityManager.h"
#include "engine/XCSecurityResource.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"
#include "http/wire/XCSocket.h"
#include "engine/XCSecurityUser.h"
#include "engine/XCTelvaroSetup.h"
#include "engine/readFileAsBase64.h"
#include "events/XCEventServer.h"
#include "foundation/xml/XmlNode.h"

bool XCEngineHttpHooks::isEngineBusy() const {
    const XCEngineLock* lock = XCEngineLock::getInstance();
    return lock != nullptr && lock->isBusy();
}

// Without a lock object the request is let in, and leaveRequest then does nothing, so the pair
// stays balanced in that case too.
bool XCEngineHttpHooks::enterRequest() const {
    XCEngineLock* lock = XCEngineLock::getInstance();
    return lock == nullptr || lock->enterRequest();
}

void XCEngineHttpHooks::leaveRequest() const {
    if (XCEngineLock* lock = XCEngineLock::getInstance())
        lock->leaveRequest();
}

bool XCEngineHttpHooks::isEngineLocked() const {
    const XCEngineLock* lock = XCEngineLock::getInstance();
    return lock != nullptr && lock->isLocked();
}

bool XCEngineHttpHooks::isEngineLockId(const char* text, size_t length) const {
    const XCEngineLock* lock = XCEngineLock::getInstance();
    return lock != nullptr && lock->isLockId(text, length);
}

XCWString XCEngineHttpHooks::getStartWebClientPath() const {
    return getApplicationText(L"preferences/startWebClient/path");
}

bool XCEngineHttpHooks::isRssActive() const {
    const XCTelvaroSetup* setup = XCTelvaroSetup::getInstance();
    return setup != nullptr && setup->isRssActive();
}

XCWString XCEngineHttpHooks::getRssUrl() const {
    const XCTelvaroSetup* setup = XCTelvaroSetup::getInstance();
    return setup == nullptr ? XCWString() : setup->getRssUrl();
}

int XCEngineHttpHooks::getHttpPort() const {
    const XCTelvaroSetup* setup = XCTelvaroSetup::getInstance();
    // The standard HTTP port is the answer while there is no setup object.
    return setup == nullptr ? 80 : setup->getHttpPort();
}

std::shared_ptr<const XCHttpRequestUser> XCEngineHttpHooks::authenticate(const XCHttpRequestHeader& head,
                                                                         const char* bodyDigest) const {
    return XCSecurityManager::getInstance().authenticate(head, bodyDigest);
}

bool XCEngineHttpHooks::isSecurityEnabled() const {
    // The leading :: picks the free function of the same name; without it the method would call
    // itself without end. authorizeRequest, checkResourceAccess, loadImageAsBase64 and
    // collectDeviceValues need it for the same reason.
    return ::isSecurityEnabled();
}

bool XCEngineHttpHooks::authorizeRequest(int kind, const wchar_t* id, const XCHttpRequestHeader& head,
                                         XCHttpResponse& response, const char* bodyDigest) const {
    return ::authorizeRequest(kind, id, head, response, bodyDigest, false);
}

bool XCEngineHttpHooks::admitsBody(const XCHttpRequestHeader& head, XCHttpResponse& response,
                                   const char* bodyDigest) const {
    // Without an engine user the editing area is this host's without a
    // login: its clients have none to give. A server this one mirrors
    // proves each event delivery by itself (its head proof holds for the
    // key of the registration, with a count not yet taken), not by a login.
    // Every service still asks its rights (or that proof) before it reads
    // the body, and the proof of the body before it takes anything.
    if (XCEventServer::admitsProducerProof(head))
        return true;
    XCSecurityManager& manager = XCSecurityManager::getInstance();
    if (!manager.hasEditionUser()) {
        XCString peer;
        // A response without a socket, or a peer whose address cannot be read, does not count as
        // local: it falls through to the login check below.
        const XCSocket* socket = response.getSocket();
        if (socket != nullptr && socket->getPeerAddress(peer) && isLoopbackPeer(peer))
            return true;
    }
    return manager.admitBody(head, response, bodyDigest);
}

// Without an edition user, being a loopback peer stands in for the login, and a null socket or an
// unreadable address gives false. Once an edition user exists, where the peer sits no longer
// matters and the access check of the EDITION resource decides. A producer's proof, which
// admitsBody takes, has no say here.
bool XCEngineHttpHooks::holdsEditingLogin(const XCHttpRequestHeader& head, const XCSocket* socket,
                                          const char* bodyDigest) const {
    XCSecurityManager& manager = XCSecurityManager::getInstance();
    if (!manager.hasEditionUser()) {
        XCString peer;
        return socket != nullptr && socket->getPeerAddress(peer) && isLoopbackPeer(peer);
    }
    return manager.checkAccess(XCSecurityResource(XCSecurityResource::KindEdition, L"EDITION"), head,
                               bodyDigest);
}

// The same split as in holdsEditingLogin, but the question put to the manager takes no body
// digest, so it can be asked from the head alone. For a server without an edition user both
// methods give the same answer.
bool XCEngineHttpHooks::mayHoldEditingLogin(const XCHttpRequestHeader& head, const XCSocket* socket) const {
    XCSecurityManager& manager = XCSecurityManager::getInstance();
    if (!manager.hasEditionUser()) {
        XCString peer;
        return socket != nullptr && socket->getPeerAddress(peer) && isLoopbackPeer(peer);
    }
    return manager.mayAuthorize(XCSecurityResource(XCSecurityResource::KindEdition, L"EDITION"), head);
}

// The proofs admitsBody takes, told from the head alone; kept beside it so
// that both let in the same requests.
XCHttpServiceHooks::BodyAdmission XCEngineHttpHooks::bodyLoginOf(const XCHttpRequestHeader& head,
                                                                 const XCSocket& socket) const {
    // The order of the tests decides which part of the budget the body uses: first a login the
    // head may hold, then a producer's proof, then the cases admitted with neither. Only what
    // passes none of them is refused.
    XCSecurityManager& manager = XCSecurityManager::getInstance();
    // A login that covers the body ("auth-int") cannot be verified before
    // the body is read: anyone who knows a user name could send one, so its
    // body takes the part of the budget kept for bodies without a login.
    if (manager.mayHoldLogin(head))
        return head.getAuthorization().getQop() == XCHttpAuthorization::QopAuthInt ? BodyWithoutLogin
                                                                                   : BodyWithLogin;
    // This proof earns the same part of the budget as a login. It is reached only when the head
    // holds no possible login, so a request with both an "auth-int" login and a proof has already
    // been sorted as BodyWithoutLogin.
    if (XCEventServer::admitsProducerProof(head))
        return BodyWithLogin;
    // With the manager not enabled the body is let in whoever sends it, but nothing in the head
    // has proved anything, so it does not draw on the part kept for logins.
    if (!manager.isEnabled())
        return BodyWithoutLogin;
    // Reached only with the manager enabled. A local peer of a server without an edition user is
    // let in, as in admitsBody, in the part for bodies without a login.
    if (!manager.hasEditionUser()) {
        XCString peer;
        if (socket.getPeerAddress(peer) && isLoopbackPeer(peer))
            return BodyWithoutLogin;
    }
    return BodyRefused;
}

XCHttpServiceHooks::BodyAdmission XCEngineHttpHooks::admissionOfBody(const XCHttpRequestHeader& head,
                                                                     const XCSocket& socket) const {
    const XCHttpRoute route = routeOfRequestHead(head, &socket);
    // A refused route ends here, before the login is looked at, so not even a valid login gets
    // such a body read.
    if (route == RouteRefused)
        return BodyRefused;
    // The route can only soften a refusal, never lower a better answer. A head without login or
    // proof that is otherwise refused gives BodyWithoutLogin on RouteNone but BodyRefused on a
    // service's route, while BodyWithLogin stays as it is on both.
    const BodyAdmission login = bodyLoginOf(head, socket);
    // A body no service takes, or one sent with a service's list of
    // requests, is read and dropped, whoever sends it, within the part of
    // the budget kept for bodies without a login.
    if ((route == RouteNone || route == RouteHelp) && login == BodyRefused)
        return BodyWithoutLogin;
    return login;
}

bool XCEngineHttpHooks::checkResourceAccess(int kind, const wchar_t* id, const XCHttpRequestHeader& head,
                                            const char* bodyDigest) const {
    return ::checkResourceAccess(kind, id, head, bodyDigest);
}

bool XCEngineHttpHooks::loadImageAsBase64(XCString& out, const XCWString& fileName) const {
    return ::loadImageAsBase64(out, fileName);
}

int XCEngineHttpHooks::getMaxSystemUsers() const {
    const XCEngineSupport* engine = XCEngineSupport::getInstance();
    const XCSystemUsersSupport* users = engine == nullptr ? nullptr : engine->getSystemUsers();
    // Either missing object gives -1, which a caller can tell apart from a limit of 0.
    return users == nullptr ? -1 : users->getMaxSystemUsers();
}

XCString XCEngineHttpHooks::getResourceGuid(int kind) const {
    const XCTelvaroGuids* guids = XCTelvaroGuids::getInstance();
    if (guids == nullptr)
        return XCString();
    wchar_t text[40];
    // The size is passed in characters: sizeof text alone would count bytes, 80 or 160 depending
    // on the width of wchar_t. The usual GUID text is 36 characters, or 38 with braces, so 40
    // leaves room for the terminator.
    guids->getGuid(kind).toTextW(text, sizeof text / sizeof text[0]);
    XCString out;
    wideToUtf8(out, XCWString(text));
    return out;
}

XCString XCEngineHttpHooks::getEngineIdText() const {
    const XCTelvaroSetup* setup = XCTelvaroSetup::getInstance();
    if (setup == nullptr)
        return XCString();
    wchar_t text[40];
    setup->getSystemId().toTextW(text, sizeof text / sizeof text[0]);
    XCString out;
    wideToUtf8(out, XCWString(text));
    return out;
}

XCWString XCEngineHttpHooks::getProgramName() const {
    const XCTelvaroSetup* setup = XCTelvaroSetup::getInstance();
    return setup == nullptr ? XCWString() : setup->getProgramName();
}

XCWString XCEngineHttpHooks::getCompanyName() const {
    const XCTelvaroSetup* setup = XCTelvaroSetup::getInstance();
    return setup == nullptr ? XCWString() : setup->getCompanyName();
}

XCWString XCEngineHttpHooks::getCurrentLanguage() const {
    const XCTelvaroSetup* setup = XCTelvaroSetup::getInstance();
    return setup == nullptr ? XCWString() : setup->getCurrentLanguage();
}

XCWString XCEngineHttpHooks::getOlsonTimeZone() const {
    const XCTelvaroSetup* setup = XCTelvaroSetup::getInstance();
    return setup == nullptr ? XCWString() : setup->getTimeZoneName();
}

XCWString XCEngineHttpHooks::getApplicationText(const wchar_t* path) const {
    const DefaultXCFG* application = DefaultXCFG::getInstance();
    // The mutex belongs to the document, so the pointer has to be tested before the lock can be
    // taken.
    if (application == nullptr || path == nullptr)
        return XCWString();
    // The text is copied while a reload cannot clear the tree under it.
    std::shared_lock<std::shared_mutex> lock(application->treeMutex());
    const XmlNode* node = application->findNode(path);
    return node == nullptr ? XCWString() : node->getText();
}

bool XCEngineHttpHooks::isParkingProduct() const {
    const XCTelvaroSetup* setup = XCTelvaroSetup::getInstance();
    return setup != nullptr && setup->isParkingProduct() != 0;
}

bool XCEngineHttpHooks::isResourceGuidAvailable(int kind) const {
    const XCTelvaroGuids* guids = XCTelvaroGuids::getInstance();
    return guids != nullptr && guids->isAvailable(kind);
}

XCWString XCEngineHttpHooks::getResourceKindName(int kind) const {
    const XCTelvaroGuids* guids = XCTelvaroGuids::getInstance();
    return guids == nullptr ? XCWString() : guids->getKindName(kind);
}

XCWString XCEngineHttpHooks::getImagesPath() const {
    const XCTelvaroSetup* setup = XCTelvaroSetup::getInstance();
    return setup == nullptr ? XCWString() : setup->getImagesPath();
}

XCWString XCEngineHttpHooks::getCfgPath() const {
    const XCTelvaroSetup* setup = XCTelvaroSetup::getInstance();
    return setup == nullptr ? XCWString() : setup->getCfgPath();
}

XCWString XCEngineHttpHooks::getDataPath() const {
    const XCTelvaroSetup* setup = XCTelvaroSetup::getInstance();
    return setup == nullptr ? XCWString() : setup->getDataPath();
}

bool XCEngineHttpHooks::stopEngine() const {
    XCEngineSupport* engine = XCEngineSupport::getInstance();
    if (engine == nullptr)
        return false;
    engine->stopEngine(false, true);
    // True means that an engine object was there and was asked to stop; the call's outcome is not
    // looked at.
    return true;
}

bool XCEngineHttpHooks::startEngine(bool reloadApplication) const {
    XCEngineSupport* engine = XCEngineSupport::getInstance();
    if (engine == nullptr)
        return false;
    // The application is loaded before the start, so that the engine starts on the document just
    // read.
    if (reloadApplication)
        engine->loadApplication();
    engine->startEngine(false);
    return true;
}

XCString XCEngineHttpHooks::reloadRefusal() const {
    XCEngineSupport* engine = XCEngineSupport::getInstance();
    return engine == nullptr ? XCString() : engine->reloadRefusal();
}

// files is a set of bits, such as kEventsConfigFile | kTimeTablesConfigFile in restartEvents. An
// empty answer means no reason to refuse, and it is also the answer when there is no engine
// object.
XCString XCEngineHttpHooks::configFileRefusal(unsigned files) const {
    XCEngineSupport* engine = XCEngineSupport::getInstance();
    return engine == nullptr ? XCString() : engine->configFileRefusal(files);
}

namespace {

// The files are checked once, here; a caller that shows the reason gets it.
bool refusedReload(const XCEngineSupport& engine, XCString* refusal) {
    const XCString reason = engine.reloadRefusal();
    // Written when nothing is refused too, so a reason left in the caller's text from an earlier
    // call is cleared.
    if (refusal != nullptr)
        *refusal = reason;
    return !reason.isEmpty();
}

} // namespace

bool XCEngineHttpHooks::reloadEngine(bool rereadEngineFile, XCString* refusal) const {
    XCEngineSupport* engine = XCEngineSupport::getInstance();
    XCEngineLock* lock = XCEngineLock::getInstance();
    // The order of the conditions matters: a refused reload ends before setBusy, so it never holds
    // off requests. If setBusy is the part that fails, the refusal has already been written as an
    // empty text, which tells that case from a refused file. The timeout is 60000 ms, one minute.
    if (engine == nullptr || lock == nullptr || refusedReload(*engine, refusal) ||
        !lock->setBusy(true, 60000))
        return false;
    engine->reload(rereadEngineFile, false);
    lock->setBusy(false, 0);
    return true;
}

bool XCEngineHttpHooks::restartEvents(bool rereadApplication, XCString* refusal) const {
    XCEngineSupport* engine = XCEngineSupport::getInstance();
    XCEngineLock* lock = XCEngineLock::getInstance();
    XCEventServer* events = XCEventServer::instance();
    XCTelvaroSetup* setup = XCTelvaroSetup::getInstance();
    // All four objects are tested before anything is changed, so a missing one leaves the running
    // events alone.
    if (engine == nullptr || lock == nullptr || events == nullptr || setup == nullptr)
        return false;
    // An application document that cannot be read would become an empty
    // one in memory, with its path, and the next save would write it over
    // the user's file: the document in force is kept and nothing stops.
    // So would an events file or time tables that cannot be read stand for
    // no event at all.
    {
        // The application file is asked about only when it will be read again; otherwise a broken
        // one does not keep the events from being restarted. The events and the time tables are
        // checked in both cases.
        const XCString reason = engine->configFileRefusal((rereadApplication ? kApplicationConfigFile : 0u) |
                                                          kEventsConfigFile | kTimeTablesConfigFile);
        if (refusal != nullptr)
            *refusal = reason;
        if (!reason.isEmpty())
            return false;
    }
    // Requests are held off while the application document and the events
    // are replaced.
    if (!lock->setBusy(true, 60000))
        return false;
    // From here on there is no early return. One added before the flag is lowered would leave the
    // engine busy and possibly the events stopped.
    events->stop();
    if (rereadApplication) {
        // Requests that began before the busy flag still copy from the
        // document under its shared lock; it is replaced only while none
        // does.
        std::unique_lock<std::shared_mutex> tree;
        // The lock object is declared outside this if so that it lives to the end of the block and
        // covers the whole replacement. Without a document object it stays empty and locks
        // nothing.
        if (const DefaultXCFG* application = DefaultXCFG::getInstance())
            tree = std::unique_lock<std::shared_mutex>(application->treeMutex());
        // With the tree lock held exclusively, nothing in this block may call getApplicationText
        // or readDeviceListeners: they take the same mutex shared, and std::shared_mutex must not
        // be locked again by the thread that owns it.
        engine->clearDefaultCfg();
        XCWString path = setup->getCfgPath();
        // The file name is appended without a separator, so the configuration path has to end in
        // one.
        path += L"default.xcfg";
        // An absent file leaves an empty document with the path and the
        // root "main" (a file broken since the check above is still not
        // saved over: the document's save checks it again).
        if (!engine->loadDefaultCfgFile(path)) {
            // The second clearing makes sure that the new root is not put beside anything a failed
            // load may have left.
            engine->clearDefaultCfg();
            engine->setDefaultCfgPath(path);
            engine->createDefaultCfgRoot(L"main");
        }
        // The node found lives in the tree, so the settings are taken from it while the lock still
        // keeps the tree in place.
        setup->loadSmtpSettings(engine->findDefaultCfgNode(L"preferences/smtp"));
    }
    // A file broken since the check keeps the events in force, which run
    // on.
    const bool loaded = events->load();
    // start() stands before loaded on purpose: the other way round, && would skip it after a
    // failed load and the events would stay stopped. With loaded false the old events start again
    // and the method still answers false.
    const bool started = events->start() && loaded;
    // The application's GUID is renewed even when the document was not read again or the events
    // failed to load, so whoever compares the texts of getResourceGuid sees a change after each
    // restart that got this far.
    if (XCTelvaroGuids* guids = XCTelvaroGuids::getInstance())
        guids->renewGuid(XCTelvaroGuids::Application, true);
    lock->setBusy(false, 0);
    return started;
}

XCWString XCEngineHttpHooks::getProgramText(const char* key) const {
    const XCTelvaroSetup* setup = XCTelvaroSetup::getInstance();
    if (setup == nullptr || key == nullptr)
        return XCWString();
    // Building a std::string from a null pointer is undefined, hence the test above. Names are
    // compared exactly, case included, and an unknown one gives the same empty text as a missing
    // setup.
    const std::string name(key);
    if (name == "clientIcon")
        return setup->getClientIcon();
    if (name == "onlineHelpUrl")
        return setup->getOnlineHelpUrl();
    if (name == "updateServiceUrl")
        return setup->getUpdateServiceUrl();
    if (name == "companyUrl")
        return setup->getCompanyUrl();
    return XCWString();
}

bool XCEngineHttpHooks::copyApplicationNode(const wchar_t* name, XmlDocument& out) const {
    // Cleared before any test, so a false answer never leaves the content of an earlier call in
    // out.
    out.clear();
    const DefaultXCFG* application = DefaultXCFG::getInstance();
    return application != nullptr && name != nullptr && application->copyNode(name, out);
}

bool XCEngineHttpHooks::copyApplicationNodeWithoutVariables(const wchar_t* name, XmlDocument& out) const {
    out.clear();
    const DefaultXCFG* application = DefaultXCFG::getInstance();
    return application != nullptr && name != nullptr && application->copyNodeWithoutVariables(name, out);
}

namespace {

std::vector<XCHttpValueEntry> toHttpValueEntries(const ValueRecordList& records) {
    std::vector<XCHttpValueEntry> out;
    out.reserve(records.size());
    for (const ValueRecord& record : records) {
        XCHttpValueEntry entry;
        entry.name = record.name;
        entry.value = record.value;
        // The kind crosses as a plain number (0 value, 1 image, 2 text), so the receiving side has
        // to use the same numbering as ValueRecord::Kind.
        entry.kind = record.kind;
        out.push_back(entry);
    }
    return out;
}

} // namespace

std::vector<XCHttpValueEntry> XCEngineHttpHooks::collectDeviceValues(const std::vector<XCWString>& devices,
                                                                     bool recursive,
                                                                     XCWString* unlisted) const {
    // The flag called recursive here is skipOwnerCheck in the free function: true also gives
    // variables whose qualified name the driver does not own for the requested device name.
    return toHttpValueEntries(::collectDeviceValues(devices, recursive, unlisted));
}

std::vector<XCHttpValueEntry>
XCEngineHttpHooks::collectVariableValues(const std::vector<XCWString>& names) const {
    // Only first-level drivers go into the list, which serves names without a device part. With no
    // communication system it stays empty, so such names give no record.
    std::list<XCDriver*> drivers;
    XCCommSystem* comm = XCCommSystem::instance();
    if (comm != nullptr)
        for (auto it = comm->firstLevelDriversBegin(); it != comm->firstLevelDriversEnd(); ++it)
            drivers.push_back(*it);
    return toHttpValueEntries(collectNamedValues(names, drivers));
}

XCWString XCEngineHttpHooks::getTempPath() const {
    const XCTelvaroSetup* setup = XCTelvaroSetup::getInstance();
    return setup == nullptr ? XCWString() : setup->getTempPath();
}

bool XCEngineHttpHooks::copyApplicationDocument(XmlDocument& out) const {
    out.clear();
    const DefaultXCFG* application = DefaultXCFG::getInstance();
    // The empty path finds the root.
    return application != nullptr && application->copyNode(L"", out);
}

bool XCEngineHttpHooks::setEngineConfig(int port, const XCWString& user,
                                        const XCWString& passwordBase64) const {
    XCEngineSupport* engine = XCEngineSupport::getInstance();
    return engine != nullptr && engine->setEngineConfig(port, user, passwordBase64);
}

// Lets a caller hold the busy flag over several steps of its own. reloadEngine and restartEvents
// raise and lower the flag themselves; reloadEngineWhileBusy leaves it alone and is the reload to
// use in between.
bool XCEngineHttpHooks::setEngineBusy(bool busy, int timeoutMs) const {
    XCEngineLock* lock = XCEngineLock::getInstance();
    return lock != nullptr && lock->setBusy(busy, timeoutMs);
}

bool XCEngineHttpHooks::reloadEngineWhileBusy(XCString* refusal) const {
    XCEngineSupport* engine = XCEngineSupport::getInstance();
    if (engine == nullptr || refusedReload(*engine, refusal))
        return false;
    // The first argument asks for the engine file to be read again, which reloadEngine leaves to
    // its caller. The busy flag is neither raised nor lowered here, since it belongs to the
    // caller.
    engine->reload(true, false);
    return true;
}

bool XCEngineHttpHooks::takeEditingLock(XCString& lockId) const {
    XCEngineLock* lock = XCEngineLock::getInstance();
    if (lock == nullptr || !lock->lock())
        return false;
    // The id is read only after the lock has been won, so a failed attempt leaves the caller's
    // text untouched. It is the id that isEngineLockId is asked about later.
    lockId = lock->getLockId();
    return true;
}

bool XCEngineHttpHooks::releaseEditingLock() const {
    XCEngineLock* lock = XCEngineLock::getInstance();
    if (lock == nullptr)
        return false;
    lock->unlock();
    return true;
}

bool XCEngineHttpHooks::synchronizeApplication(XCHttpTaskProgress& progress, bool setupLines,
                                               XmlDocument& answer) const {
    // This false leaves answer as it was, whereas an import that ends in one of the exceptions
    // caught below adds an error line to it.
    if (XCEngineSupport::getInstance() == nullptr || XCTelvaroSetup::getInstance() == nullptr)
        return false;
    try {
        XmlDocument received;
        // A missing tree, on either side, is logged and does not end the import: it goes on with
        // an empty document in that place.
        if (!XCEngineSynchronize::loadReceivedTree(received))
            logMessage(LogAlert,
                       L"sendSynchronizeResponse: No tree data received from request (empty application).");
        XmlDocument application;
        if (!XCEngineSynchronize::loadEngineApplication(application))
            logMessage(LogAlert,
                       L"sendSynchronizeResponse: No default.xcfg (empty application) in the engine.");
        XCEngineSynchronize import(&TheEngineSynchronizeApplicationsComparer::instance());
        return import.synchronize(received, application, progress, setupLines, answer);
    } catch (const Domain::CoreExceptionNS::CoreException& e) {
        logMessage(LogErr, L"sendSynchronizeResponse: the import failed: %s",
                   e.getMessage() ? e.getMessage() : "");
    } catch (const std::exception& e) {
        logMessage(LogErr, L"sendSynchronizeResponse: the import failed: %s", e.what());
    }
    // Reached only through the two handlers above, since the try block itself returns. The details
    // go to the log and the answer gets a general sentence.
    XCEngineSynchronize::addError(answer, XCWString(L"The import failed; see the engine's log."));
    return false;
}

XCWString XCEngineHttpHooks::getTempImagesPath() const {
    const XCTelvaroSetup* setup = XCTelvaroSetup::getInstance();
    return setup == nullptr ? XCWString() : setup->getTempImagesPath();
}

bool XCEngineHttpHooks::isLocalVariant() const {
    const XCTelvaroSetup* setup = XCTelvaroSetup::getInstance();
    // The program code is tested for one bit, so other bits set in it do not change the answer.
    return setup != nullptr && (setup->getProgramCode() & XCTelvaroSetup::kLocalVariantBit) != 0;
}

namespace {

XCHttpDeviceListener toHttpListener(const XCTelvaroSetup::EventListener& in) {
    XCHttpDeviceListener out;
    out.name = in.name;
    out.id = in.id;
    out.ip = in.ip;
    out.socket = in.socket;
    out.uri = in.uri;
    out.user = in.user;
    out.password = in.password;
    out.flags = in.flags;
    return out;
}

} // namespace

bool XCEngineHttpHooks::readDeviceListeners(std::vector<XCHttpDeviceListener>& out) const {
    out.clear();
    const XCTelvaroSetup* setup = XCTelvaroSetup::getInstance();
    const DefaultXCFG* application = DefaultXCFG::getInstance();
    if (setup == nullptr || application == nullptr)
        return false;
    // Held until the method returns, because the children visited below belong to the tree and a
    // reload would otherwise free them during the walk.
    std::shared_lock<std::shared_mutex> lock(application->treeMutex());
    const XmlNode* listeners = application->findNode(L"preferences/deviceListeners");
    // An absent section gives false, while a section without children gives true and an empty
    // list, so a caller can tell the two apart.
    if (listeners == nullptr)
        return false;
    for (auto child = listeners->childrenBegin(); child != listeners->childrenEnd(); ++child) {
        XCTelvaroSetup::EventListener record;
        // A child that cannot be read as a listener is left out without ending the walk, so the
        // list may be shorter than the section.
        if (setup->readEventListener(*child, record))
            out.push_back(toHttpListener(record));
    }
    return true;
}

bool XCEngineHttpHooks::setDeviceListener(const XCHttpDeviceListener& listener) const {
    XCTelvaroSetup* setup = XCTelvaroSetup::getInstance();
    if (setup == nullptr)
        return false;
    // The reverse of toHttpListener, with the same eight fields. A new field has to be added in
    // both places, or it is lost when a listener is read, edited and set again.
    XCTelvaroSetup::EventListener record;
    record.name = listener.name;
    record.id = listener.id;
    record.ip = listener.ip;
    record.socket = listener.socket;
    record.uri = listener.uri;
    record.user = listener.user;
    record.password = listener.password;
    record.flags = listener.flags;
    return setup->setEventListener(record);
}

bool XCEngineHttpHooks::removeDeviceListener(const XCWString& id) const {
    XCTelvaroSetup* setup = XCTelvaroSetup::getInstance();
    if (setup == nullptr)
        return false;
    XmlDocument body;
    // The setup takes the removal as an XML node, so the id is wrapped in a small document: a root
    // "listener" with one child "id". The document has to outlive the call, which is given a node
    // inside it.
    body.createRoot(L"listener")->setChildText(L"id", id);
    return setup->removeDeviceListener(body.getRoot());
}

bool XCEngineHttpHooks::removeAllDeviceListeners() const {
    XCTelvaroSetup* setup = XCTelvaroSetup::getInstance();
    return setup != nullptr && setup->removeAllDeviceListeners();
}

bool XCEngineHttpHooks::getAuthorizationServer(XCHttpAuthorizationServer& out) const {
    // Set back to its defaults first, so that a false answer does not leave another server's
    // address or password in out.
    out = XCHttpAuthorizationServer();
    const XCTelvaroSetup* setup = XCTelvaroSetup::getInstance();
    if (setup == nullptr)
        return false;
    XCTelvaroSetup::AuthorizationServer server;
    setup->getAuthorizationServer(server);
    out.ip = server.ip;
    out.port = server.port;
    out.user = server.user;
    out.password = server.password;
    out.name = server.name;
    out.id = server.id;
    out.uri = server.uri;
    return true;
}

bool XCEngineHttpHooks::setAuthorizationServer(const XCHttpAuthorizationServer& in) const {
    XCTelvaroSetup* setup = XCTelvaroSetup::getInstance();
    if (setup == nullptr)
        return false;
    // The mirror of getAuthorizationServer, field for field. The whole record is passed on, so a
    // caller changing only the port should first read the present values; fields it leaves unset
    // go to the setup as their defaults.
    XCTelvaroSetup::AuthorizationServer server;
    server.ip = in.ip;
    server.port = in.port;
    server.user = in.user;
    server.password = in.password;
    server.name = in.name;
    server.id = in.id;
    server.uri = in.uri;
    return setup->setAuthorizationServer(server);
}

bool XCEngineHttpHooks::isAuthorizationServerRemote() const {
    const XCTelvaroSetup* setup = XCTelvaroSetup::getInstance();
    return setup != nullptr && setup->isAuthorizationServerRemote();
}

bool XCEngineHttpHooks::resetAuthorizationServer() const {
    XCTelvaroSetup* setup = XCTelvaroSetup::getInstance();
    return setup != nullptr && setup->resetAuthorizationServer();
}
