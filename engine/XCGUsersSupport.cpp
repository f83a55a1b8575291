#include "engine/XCGUsersSupport.h"

namespace {
XCGUsersSupport* g_instance = nullptr;
}

XCGUsersSupport::XCGUsersSupport() { g_instance = this; }

XCGUsersSupport::~XCGUsersSupport() {
    if (g_instance == this)
        g_instance = nullptr;
}

XCGUsersSupport* XCGUsersSupport::getInstance() { return g_instance; }
