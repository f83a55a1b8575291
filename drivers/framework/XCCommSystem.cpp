#include "drivers/framework/XCCommSystem.h"

namespace {
XCCommSystem* g_instance = nullptr;
}

XCCommSystem::XCCommSystem() : m_started(false) { g_instance = this; }

XCCommSystem::~XCCommSystem() {
    if (g_instance == this)
        g_instance = nullptr;
}

XCCommSystem* XCCommSystem::getInstance() { return g_instance; }
