#include "events/XCSystemEventsServer.h"

#include <memory>

#include "events/SystemEvent.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/logMessage.h"
#include "foundation/xml/XmlNode.h"

namespace {
XCSystemEventsServer* g_instance = nullptr;
}

XCSystemEventsServer::XCSystemEventsServer() : m_saving(false), m_posts(0) { g_instance = this; }

XCSystemEventsServer::~XCSystemEventsServer() {
    if (g_instance == this)
        g_instance = nullptr;
}

XCSystemEventsServer& XCSystemEventsServer::instance() {
    if (g_instance == nullptr)
        throw Domain::CoreExceptionNS::CoreException(0);
    return *g_instance;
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
