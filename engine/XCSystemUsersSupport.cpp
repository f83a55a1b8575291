#include "engine/XCSystemUsersSupport.h"

namespace {
XCSystemUsersSupport* g_instance = nullptr;
}

XCSystemUsersSupport::XCSystemUsersSupport() : m_maxSystemUsers(kNoLimit) { g_instance = this; }

XCSystemUsersSupport::~XCSystemUsersSupport() {
    if (g_instance == this)
        g_instance = nullptr;
}

XCSystemUsersSupport* XCSystemUsersSupport::getInstance() { return g_instance; }
