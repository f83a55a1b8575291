/*
 * Keeps a pointer to the last server constructed, cleared only when that server is destroyed.
 */
#include "engine/XCReportServer.h"

namespace {
XCReportServer* g_instance = nullptr;
}

XCReportServer::XCReportServer() { g_instance = this; }

XCReportServer::~XCReportServer() {
    if (g_instance == this)
        g_instance = nullptr;
}

XCReportServer* XCReportServer::getInstance() { return g_instance; }
