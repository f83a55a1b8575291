#include "events/system/XCSystemEventsServer.h"

#include <memory>

#include "events/system/SystemEvent.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/logMessage.h"
#include "foundation/xml/XmlNode.h"

XCSystemEventsServer& XCSystemEventsServer::instance() {
    XCSystemEventsServer* server = getInstance();
    if (server == nullptr)
        throw Domain::CoreExceptionNS::CoreException(0);
    return *server;
}

void XCSystemEventsServer::post(SystemEvent* event, const XCWString& text) {
    if (event == nullptr)
        throw Domain::CoreExceptionNS::CoreException(0);
    std::unique_ptr<SystemEvent> owned(event);
    ++m_posts;
    logMessage(LogNotice, L"System event %ls %ls", owned->getName(), text.data());
}

void XCSystemEventsServer::loadPreferences(const XmlNode* node) {
    m_saving = node != nullptr && node->getText() == XCWString(L"T");
}
