#include "events/XCEventServer.h"

namespace {
XCEventServer* g_instance = nullptr;
}

XCEventServer::XCEventServer() : m_started(false) { g_instance = this; }

XCEventServer::~XCEventServer() {
    if (g_instance == this)
        g_instance = nullptr;
}

XCEventServer* XCEventServer::getInstance() { return g_instance; }
