#include "events/XCDeviceEventServer.h"

namespace {
XCDeviceEventServer* g_instance = nullptr;
}

XCDeviceEventServer::XCDeviceEventServer() { g_instance = this; }

XCDeviceEventServer::~XCDeviceEventServer() {
    if (g_instance == this)
        g_instance = nullptr;
}

XCDeviceEventServer* XCDeviceEventServer::getInstance() { return g_instance; }
