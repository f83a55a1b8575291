#include "engine/EngineDriverApplicationHooks.h"

#include "engine/DefaultXCFG.h"
#include "engine/XCTelvaroGuids.h"
#include "events/XCDeviceEventServer.h"
#include "foundation/sys/logMessage.h"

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
