/*
 * The last server constructed becomes the instance; destroying an earlier one leaves the pointer
 * unchanged.
 */
#include "engine/XCScadaServer.h"

namespace {
XCScadaServer* g_instance = nullptr;
}

XCScadaServer::XCScadaServer() { g_instance = this; }

XCScadaServer::~XCScadaServer() {
    if (g_instance == this)
        g_instance = nullptr;
}

XCScadaServer* XCScadaServer::getInstance() { return g_instance; }
