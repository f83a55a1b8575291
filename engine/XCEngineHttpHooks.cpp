#include "engine/XCEngineHttpHooks.h"

#include "engine/DefaultXCFG.h"
#include "engine/XCEngineSupport.h"
#include "engine/XCSystemUsersSupport.h"
#include "engine/XCTelvaroGuids.h"
#include "foundation/codec/XCGuid.h"
#include "foundation/text/TextEncoding.h"
#include "engine/XCEngineLock.h"
#include "engine/XCSecurityManager.h"
#include "engine/XCSecurityUser.h"
#include "engine/XCTelvaroSetup.h"
#include "engine/readFileAsBase64.h"
#include "foundation/xml/XmlNode.h"

bool XCEngineHttpHooks::isEngineBusy() const {
    const XCEngineLock* lock = XCEngineLock::getInstance();
    return lock != nullptr && lock->isBusy();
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
    DefaultXCFG* application = DefaultXCFG::getInstance();
    const XmlNode* node =
        application == nullptr ? nullptr : application->findNode(L"preferences/startWebClient/path");
    return node == nullptr ? XCWString() : node->getText();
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
    return setup == nullptr ? 80 : setup->getHttpPort();
}

std::shared_ptr<const XCHttpRequestUser> XCEngineHttpHooks::authenticate(const XCHttpRequestHeader& head,
                                                                         const char* bodyDigest) const {
    return XCSecurityManager::getInstance().authenticate(head, bodyDigest);
}

bool XCEngineHttpHooks::isSecurityEnabled() const {
    return ::isSecurityEnabled();
}

bool XCEngineHttpHooks::authorizeRequest(int kind, const wchar_t* id, const XCHttpRequestHeader& head,
                                         XCHttpResponse& response, const char* bodyDigest) const {
    return ::authorizeRequest(kind, id, head, response, bodyDigest, false);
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
    return users == nullptr ? -1 : users->getMaxSystemUsers();
}

XCString XCEngineHttpHooks::getResourceGuid(int kind) const {
    const XCTelvaroGuids* guids = XCTelvaroGuids::getInstance();
    if (guids == nullptr)
        return XCString();
    wchar_t text[40];
    guids->getGuid(kind).toTextW(text, sizeof text / sizeof text[0]);
    XCString out;
    wideToUtf8(out, XCWString(text));
    return out;
}

bool XCEngineHttpHooks::copyApplicationNode(const wchar_t* name, XmlDocument& out) const {
    out.clear();
    const DefaultXCFG* application = DefaultXCFG::getInstance();
    if (application == nullptr || name == nullptr || application->getRoot() == nullptr)
        return false;
    const XmlNode* node = application->getRoot()->findNode(name);
    if (node == nullptr)
        return false;
    out.createRoot(name)->copyFrom(*node);
    return true;
}
