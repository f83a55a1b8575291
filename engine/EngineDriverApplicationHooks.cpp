#include "engine/EngineDriverApplicationHooks.h"

#include <mutex>
#include <shared_mutex>

#include "engine/DefaultXCFG.h"
#include "engine/XCSecurityManager.h"
#include "engine/XCTelvaroGuids.h"
#include "engine/XCTelvaroSetup.h"
#include "engine/readFileAsBase64.h"
#include "events/XCDeviceEventServer.h"
#include "events/XCEventServer.h"
#include "events/XCEventSystem.h"
#include "foundation/sys/logMessage.h"
#include "foundation/xml/XmlNode.h"

EngineDriverApplicationHooks::EngineDriverApplicationHooks(DefaultXCFG& application, XCTelvaroGuids& guids)
    : application(application), guids(guids) {}

bool EngineDriverApplicationHooks::setDeviceDriverType(const XCWString& deviceId, const wchar_t* type) {
    if (type == nullptr || deviceId.isEmpty())
        return false;
    if (application.setDeviceChildText(deviceId, L"driver", type))
        return true;
    logMessage(LogErr, L"Device '%ls': its type '%ls' could not be written into the application",
               deviceId.data(), type);
    return false;
}

void EngineDriverApplicationHooks::renewDevicesTreeStamp() {
    guids.renewGuid(XCTelvaroGuids::DevicesTree, true);
}

void EngineDriverApplicationHooks::renewResourceStamp(int kind) {
    guids.renewGuid(kind, true);
}

bool EngineDriverApplicationHooks::setDeviceChildText(const XCWString& idOrName, const wchar_t* child,
                                                      const wchar_t* text) {
    if (child == nullptr || text == nullptr || idOrName.isEmpty())
        return false;
    if (application.setDeviceChildText(idOrName, child, text))
        return true;
    logMessage(LogErr, L"Device '%ls': its '%ls' could not be written into the application", idOrName.data(),
               child);
    return false;
}

void EngineDriverApplicationHooks::postDeviceEvent(const XCString& eventText) {
    if (XCDeviceEventServer* server = XCDeviceEventServer::getInstance())
        server->postEvent(eventText);
}

bool EngineDriverApplicationHooks::readPublicAddress(XCWString& address, XCWString& socket) const {
    std::shared_lock<std::shared_mutex> hold(application.treeMutex());
    const XmlNode* node = application.findNode(L"preferences/publicAddress");
    if (node == nullptr)
        return false;
    node->getChildText(address, L"address", L"");
    node->getChildText(socket, L"socket", L"0");
    return true;
}

XCWString EngineDriverApplicationHooks::anonymousPassword() const {
    return XCSecurityManager::getInstance().getAnonymousPassword();
}

XCWString EngineDriverApplicationHooks::systemUserName() const {
    const XCTelvaroSetup* setup = XCTelvaroSetup::getInstance();
    return setup != nullptr ? setup->getSystemUserName() : XCWString();
}

XCWString EngineDriverApplicationHooks::systemUserPassword() const {
    const XCTelvaroSetup* setup = XCTelvaroSetup::getInstance();
    return setup != nullptr ? setup->getSystemUserPassword() : XCWString();
}

int EngineDriverApplicationHooks::ownHttpPort() const {
    const XCTelvaroSetup* setup = XCTelvaroSetup::getInstance();
    return setup != nullptr ? setup->getHttpPort() : 0;
}

bool EngineDriverApplicationHooks::isOwnEventsGroup(const XCGuid& id) const {
    XCEventServer* server = XCEventServer::instance();
    bool found = false;
    if (server != nullptr)
        server->withEvents([&](const std::vector<XCEventDriver*>&) {
            found = server->eventSystem().findGroupByGuid(id) != nullptr;
        });
    return found;
}

bool EngineDriverApplicationHooks::isOwnEvent(const XCGuid& id) const {
    XCEventServer* server = XCEventServer::instance();
    bool found = false;
    if (server != nullptr)
        server->withEvents([&](const std::vector<XCEventDriver*>&) {
            found = server->eventSystem().findEventById(id) != nullptr;
        });
    return found;
}

bool EngineDriverApplicationHooks::loadImageAsBase64(XCString& out, const XCWString& fileName) const {
    return ::loadImageAsBase64(out, fileName);
}
